#pragma once

#include "track/AddTrackMarker.h"

#include <QDialog>

class AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The marker-name dialog: names the marker line the user has just drawn on
// the track map. Its answer, "-1" or the slot now holding the name, is the
// NewMarkerText property; when the owner has a NewMarkerText property
// (declared, or set as a dynamic property before the dialog is shown), the
// answer is written there as well, as the track map window expects.
class frmAddTrackMarker : public QDialog, private track::AddTrackMarkerView {
    Q_OBJECT
    Q_PROPERTY(QString NewMarkerText READ NewMarkerText)
public:
    explicit frmAddTrackMarker(AppContext &ctx, QWidget *owner = nullptr);

    QString NewMarkerText() const { return m_newMarkerText; }
    // Shows the dialog modally, unless it closed itself while loading.
    int exec() override;
    void reject() override;

    QLabel *Label1 = nullptr;
    QLineEdit *MarkerNameText = nullptr;
    QCheckBox *UseAsLapCheck = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // AddTrackMarkerView
    QString markerNameText() const override;
    void setMarkerNameText(const QString &text) override;
    bool useAsLapChecked() const override;
    void setUseAsLapChecked(bool checked) override;
    void closeDialog() override;

    QString m_newMarkerText = QStringLiteral("-1");
    track::AddTrackMarker m_logic;
    bool m_closed = false;
};
