#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// The logic of the marker-name dialog frmAddTrackMarker, which names a marker
// line that the user has just drawn across the track. The track map shows it
// modally and reads the answer from its NewMarkerText: "-1" for no marker,
// otherwise the slot now holding the new name (the track map then stores the
// line and its crossings in that slot). The window (track/ui) binds this to
// its controls; tests drive it through a fake view.
namespace track {

// What the logic asks of the dialog's window.
class AddTrackMarkerView {
public:
    virtual ~AddTrackMarkerView() = default;
    virtual QString markerNameText() const = 0; // MarkerNameText
    virtual void setMarkerNameText(const QString &text) = 0;
    virtual bool useAsLapChecked() const = 0;   // UseAsLapCheck
    virtual void setUseAsLapChecked(bool checked) = 0;
    virtual void closeDialog() = 0;
};

class AddTrackMarker {
public:
    // newMarkerText is the opener's NewMarkerText; the dialog writes its
    // answer there.
    AddTrackMarker(AppContext &ctx, AddTrackMarkerView &view, QString &newMarkerText);

    // Takes the lowest free slot and proposes "Marker <slot>", ticking the
    // lap marker box when there is no lap marker yet. With every slot taken
    // it tells the user, answers "-1" and closes.
    void Form_Load();
    // Whether a typed character reaches the name box: "#" is kept for the
    // lap marker (the window beeps when it is refused).
    static bool acceptsKey(QChar c) { return c != QLatin1Char('#'); }
    // The name box changed: a pasted "#" is taken out again.
    void MarkerNameText_Change();
    // Names the slot, unless the name is empty or already taken (the user is
    // told and the dialog stays open); makes it the lap marker when ticked.
    void cmdOK_Click();
    void cmdCancel_Click();

    int32_t slot() const { return m_slot; }

private:
    AppContext &m_ctx;
    AddTrackMarkerView &m_view;
    QString &m_newMarkerText;
    int32_t m_slot = 0; // the slot being named
};

} // namespace track
