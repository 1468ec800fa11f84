#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class AppContext;

// The logic of the add-measurement dialog frmAddMeasurement: the choices it
// offers and the definition it writes. The measurement table shows the
// dialog for one column, the one current when it opened, and rebuilds the
// table when the dialog wrote it.
namespace track {

class AddMeasurementForm {
public:
    AddMeasurementForm(AppContext &ctx, int32_t column);

    // MeasMode: the kinds in the order of the table; MeasVar: the active
    // channels 1 to 201; StartNode and EndNode: the named markers 1 to 100
    // in slot order, the lap marker with its "#".
    QStringList kinds() const;
    QStringList channels() const;
    QStringList markers() const;
    // Whether "Until" and the end marker list show for the kind ("Value of"
    // needs no end marker).
    static bool endMarkerShown(const QString &kind);

    // OK: the column's definition; "Value of" keeps no end marker.
    void OkayButton_Click(const QString &kind, const QString &channel, const QString &startMarker,
                          const QString &endMarker);

    int32_t column() const { return m_column; }

private:
    AppContext &m_ctx;
    int32_t m_column;
};

} // namespace track
