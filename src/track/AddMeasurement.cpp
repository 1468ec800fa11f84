/*
 * Supplies the add-measurement dialog's choice lists, and writes the chosen definition into the
 * MeasurementDefs entry of the column fixed at construction. The kind and channel lists come from
 * shared helpers; the marker list is built here from the track marker table.
 */
#include "track/AddMeasurement.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "track/GraphRequestDialogs.h"
#include "track/RegenMeasurementsTable.h"

namespace track {

AddMeasurementForm::AddMeasurementForm(AppContext &ctx, int32_t column) : m_ctx(ctx), m_column(column) {}

QStringList AddMeasurementForm::kinds() const { return measurementKinds(); }

QStringList AddMeasurementForm::channels() const { return activeChannelNames(m_ctx); }

QStringList AddMeasurementForm::markers() const
{
    QStringList names;
    // Slot 0 is never offered and empty slots are skipped: with slots 1 and 3 named, the list
    // holds two names, so a list position is not a slot number.
    for (int32_t m = 1; m <= 100; ++m)
        if (const QString &name = m_ctx.store.TrackMarkers[size_t(m)].Name; !name.isEmpty())
            names << name;
    return names;
}

bool AddMeasurementForm::endMarkerShown(const QString &kind) { return kind != kValueOf; }

void AddMeasurementForm::OkayButton_Click(const QString &kind, const QString &channel, const QString &startMarker,
                                          const QString &endMarker)
{
    trapErrors(m_ctx, "OkayButton_Click", [&] {
        // at() throws for a column outside MeasurementDefs; the throw happens inside trapErrors.
        MeasurementDef &d = m_ctx.store.MeasurementDefs.at(size_t(m_column));
        // The whole definition is replaced; for "Value of" the end marker is stored empty whatever
        // the user picked.
        d = MeasurementDef{kind, channel, startMarker, endMarkerShown(kind) ? endMarker : QString()};
    });
}

} // namespace track
