/*
 * Runs the marker-name dialog against the shared track marker table. Form_Load reserves a slot by
 * looking up the empty name, and cmdOK_Click writes the new name into that slot. Before each of
 * these paths closes the dialog it writes the answer through m_newMarkerText: the slot number, or
 * "-1". A "#" is kept out of every name the user enters.
 */
#include "track/AddTrackMarker.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Lookups.h"
#include "core/Notices.h"
#include "track/SectorsAndLaps.h"

namespace track {

namespace {
const QString kNoMarker = QStringLiteral("-1");
}

AddTrackMarker::AddTrackMarker(AppContext &ctx, AddTrackMarkerView &view, QString &newMarkerText)
    : m_ctx(ctx), m_view(view), m_newMarkerText(newMarkerText)
{
}

void AddTrackMarker::Form_Load()
{
    trapErrors(m_ctx, "Form_Load", [&] {
        // Looking up the empty name finds a free slot; a result of 0 means every slot is taken.
        m_slot = FindTrackMarkerIndex(m_ctx, QString());
        if (m_slot == 0) {
            NormOkOnly(m_ctx, QStringLiteral("The maximum number of track markers has been exceeded"));
            m_newMarkerText = kNoMarker;
            m_view.closeDialog();
            return;
        }
        m_view.setMarkerNameText(QStringLiteral("Marker ") + QString::number(m_slot));
        m_view.setUseAsLapChecked(CheckForLapMarker(m_ctx) == -1);
    });
}

void AddTrackMarker::MarkerNameText_Change()
{
    const QString text = m_view.markerNameText();
    if (text.contains(QLatin1Char('#')))
        m_view.setMarkerNameText(QString(text).remove(QLatin1Char('#')));
}

void AddTrackMarker::cmdOK_Click()
{
    trapErrors(m_ctx, "cmdOK_Click", [&] {
        if (m_slot < 1) { // no slot was free at loading
            cmdCancel_Click();
            return;
        }
        // The "#" is stripped again here in case the text reached the box without
        // MarkerNameText_Change.
        const QString name = m_view.markerNameText().remove(QLatin1Char('#'));
        if (name.isEmpty()) {
            // An empty name would leave the slot free and the line unstored.
            NormOkOnly(m_ctx, QStringLiteral("Track markers must have a name"));
            return;
        }
        for (int32_t i = 1; i <= 100; ++i) {
            // Names are compared with "#" removed from both sides, so an existing lap marker
            // "Turn1#" blocks "Turn1". The reserved slot is still empty and so cannot match.
            if (QString(m_ctx.store.TrackMarkers[static_cast<size_t>(i)].Name).remove(QLatin1Char('#')) == name) {
                NormOkOnly(m_ctx, QStringLiteral("Track markers must have a unique name"));
                return;
            }
        }
        m_ctx.store.TrackMarkers.at(static_cast<size_t>(m_slot)).Name = name;
        // The answer is set before SetLapMarker and before closing, and only after the name is
        // stored.
        m_newMarkerText = QString::number(m_slot);
        if (m_view.useAsLapChecked())
            SetLapMarker(m_ctx, m_slot);
        m_view.closeDialog();
    });
}

void AddTrackMarker::cmdCancel_Click()
{
    m_newMarkerText = kNoMarker;
    m_view.closeDialog();
}

} // namespace track
