/*
 * Lays out the run manager as rows of labels and buttons, one row per run that the RunManager
 * model lists, each placed at fixed twip columns. The model drives the window back through the
 * RunManagerView callbacks. showRows rebuilds every row after element 0, HideManager and
 * ShowManager disable and restore the controls, closeManager ends the dialog, and the show methods
 * open the sub-dialogs modally. Element 0 is made in the constructor and is never destroyed. Each
 * button click calls the model's handler with its row's index, so the model alone decides what a
 * row means.
 */
#include "runfiles/ui/frmRunManager.h"

#include "core/AppContext.h"
#include "core/ui/ScreenTwips.h"
#include "runfiles/ui/frmRunDetails.h"
#include "runfiles/ui/frmSelectKm60Car.h"
#include "runfiles/ui/frmSetAmbientConditions.h"
#include "runfiles/ui/frmTrimRun.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Left and width of each column of a row, in twips (the design's element 0).
struct Column {
    int left;
    int width;
};
// Each column ends 60 twips before the next begins: Run Name spans 120 to 2020 and Car starts at
// 2080, and the same gap holds all the way to Change Vehicle.
constexpr Column kRunName{120, 1900};
constexpr Column kCarFileLabel{2080, 1900};
constexpr Column kRunLength{4040, 800};
constexpr Column kChangeRunName{4900, 1300};
constexpr Column kDeleteRunBtn{6260, 760};
constexpr Column kExportRun{7080, 1260};
constexpr Column kTrimRun{8400, 640};
constexpr Column kReProcessRun{9100, 860};
constexpr Column kSaveRunButton{10020, 940};
constexpr Column kReadRunDetails{11020, 1120};
constexpr Column kSetAmbient{12200, 1160};
constexpr Column kChangeCarFile{13420, 1360};
// The last column ends at 13420 + 1360 = 14780, which leaves a 120-twip right margin to match the
// 120-twip left margin.
constexpr int kWindowWidth = 14900;
constexpr int kLabelHeight = 255;
// Buttons are taller than labels, so the model gives each row a separate top for each.
constexpr int kButtonHeight = 375;
constexpr int kHeaderTop = 240;

} // namespace

// The model receives this window as its view before any widget exists, so it must not call back
// into the view until Form_Load below.
frmRunManager::frmRunManager(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx), m_model(ctx, *this)
{
    setObjectName(QStringLiteral("frmRunManager"));
    setWindowTitle(QStringLiteral("Run Manager"));
    // Setting the 8-point font on the dialog lets every child widget created afterwards inherit
    // it.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    // The headers may reach over the buttons' columns: nothing lies beside them.
    auto header = [this](const char *name, const char *caption, Column c) {
        auto *label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(name));
        // Each header is 600 twips wider than its column: "Length [s]" runs from 4040 to 4040 +
        // 800 + 600 = 5440.
        label->setGeometry(twipsToPixelsX(this, c.left), twipsToPixelsY(this, kHeaderTop),
                           twipsToPixelsX(this, c.width + 600), twipsToPixelsY(this, kLabelHeight));
    };
    header("Label1", "Run Name", kRunName);
    header("Label2", "Car", kCarFileLabel);
    header("Label3", "Length [s]", kRunLength);

    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(QStringLiteral("Close the run manager"));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    // showRows keeps element 0 and reads rows.front(), so element 0 must exist before Form_Load
    // can call back into the view.
    rows.push_back(makeRow(0));
    connectRow(rows.front(), 0);

    // The height and the Close button's top are read only after Form_Load, so they fit the rows
    // the model listed while loading.
    m_model.Form_Load();
    const int height = m_model.windowHeight();
    setFixedSize(twipsToPixelsX(this, kWindowWidth), twipsToPixelsY(this, height));
    // Centres the 1200-twip Close button: (14900 - 1200) / 2 = 6850 twips from the left.
    CloseButton->setGeometry(twipsToPixelsX(this, (kWindowWidth - 1200) / 2),
                             twipsToPixelsY(this, m_model.closeButtonTop()), twipsToPixelsX(this, 1200),
                             twipsToPixelsY(this, kButtonHeight));
}

int frmRunManager::exec()
{
    // closeManager can run during Form_Load, before exec, and done() at that point cannot stop a
    // later exec from showing the dialog, so this flag does.
    if (m_closed)
        return QDialog::Rejected;
    return QDialog::exec();
}

frmRunManager::Row frmRunManager::makeRow(int32_t k)
{
    // Labels start hidden and carry their row index in the "Index" property; ShowManager decides
    // whether they appear.
    auto label = [this, k](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setProperty("Index", k);
        l->setVisible(false);
        return l;
    };
    auto button = [this, k](const char *name, const char *caption, const char *tip) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Index", k);
        // An empty tip means no tooltip: Set Ambient gets none.
        if (*tip)
            b->setToolTip(QString::fromLatin1(tip));
        b->setVisible(false);
        return b;
    };
    // The controls are created in this fixed order.
    Row r;
    r.CarFileLabel = label("CarFileLabel");
    r.RunLength = label("RunLength");
    r.ChangeCarFile =
        button("ChangeCarFile", "Change Vehicle", "Change the options file associated with this run");
    r.SetAmbient = button("SetAmbient", "Set Ambient", "");
    r.TrimRun = button("TrimRun", "Trim", "Trim the data from this run");
    r.DeleteRunBtn = button("DeleteRunBtn", "Delete", "Delete the run from memory");
    r.ReadRunDetails = button("ReadRunDetails", "View Details", "View the details of this run");
    r.ReProcessRun = button("ReProcessRun", "Process", "Process the raw run data into real data");
    r.ExportRun = button("ExportRun", "Export To .csv", "Export the run data to a .CSV file for loading into Excel");
    r.ChangeRunName = button("ChangeRunName", "Set Run Name", "Change the name of this run");
    r.RunName = label("RunName");
    r.SaveRunButton = button("SaveRunButton", "Save Raw", "Save the raw data from this run to disk");
    return r;
}

void frmRunManager::connectRow(const Row &row, int32_t k)
{
    // Each lambda captures the model by reference and k by value, so every button reports its own
    // row's index; the connection ends when either the button or this dialog is destroyed.
    RunManager &m = m_model;
    connect(row.ChangeRunName, &QPushButton::clicked, this, [&m, k] { m.ChangeRunName_Click(k); });
    connect(row.DeleteRunBtn, &QPushButton::clicked, this, [&m, k] { m.DeleteRunBtn_Click(k); });
    connect(row.ExportRun, &QPushButton::clicked, this, [&m, k] { m.ExportRun_Click(k); });
    connect(row.TrimRun, &QPushButton::clicked, this, [&m, k] { m.TrimRun_Click(k); });
    connect(row.ReProcessRun, &QPushButton::clicked, this, [&m, k] { m.ReProcessRun_Click(k); });
    connect(row.SaveRunButton, &QPushButton::clicked, this, [&m, k] { m.SaveRunButton_Click(k); });
    connect(row.ReadRunDetails, &QPushButton::clicked, this, [&m, k] { m.ReadRunDetails_Click(k); });
    connect(row.SetAmbient, &QPushButton::clicked, this, [&m, k] { m.SetAmbient_Click(k); });
    connect(row.ChangeCarFile, &QPushButton::clicked, this, [&m, k] { m.ChangeCarFile_Click(k); });
}

QList<QWidget *> frmRunManager::controlsOf(const Row &row) const
{
    // Lists all twelve controls of a row, so that hiding, deleting and enabling cover each of
    // them.
    return {row.RunName,        row.CarFileLabel, row.RunLength,     row.ChangeRunName,
            row.DeleteRunBtn,   row.ExportRun,    row.TrimRun,       row.ReProcessRun,
            row.SaveRunButton,  row.ReadRunDetails, row.SetAmbient,  row.ChangeCarFile};
}

void frmRunManager::destroyRow(Row &row)
{
    // Later: the button being clicked may be one of them.
    for (QWidget *w : controlsOf(row)) {
        // The control is hidden at once because deleteLater only removes it once control returns
        // to the event loop.
        w->hide();
        w->deleteLater();
    }
    // Resets every pointer to null so the row keeps no pointer to a widget that is about to be
    // deleted.
    row = Row{};
}

void frmRunManager::placeRow(const Row &row, const RunManagerRow &place)
{
    auto put = [this](QWidget *w, Column c, int top, int height) {
        w->setGeometry(twipsToPixelsX(this, c.left), twipsToPixelsY(this, top), twipsToPixelsX(this, c.width),
                       twipsToPixelsY(this, height));
    };
    // The three labels sit at the row's labelTop with label height; the nine buttons sit at
    // buttonTop with button height.
    put(row.RunName, kRunName, place.labelTop, kLabelHeight);
    put(row.CarFileLabel, kCarFileLabel, place.labelTop, kLabelHeight);
    put(row.RunLength, kRunLength, place.labelTop, kLabelHeight);
    put(row.ChangeRunName, kChangeRunName, place.buttonTop, kButtonHeight);
    put(row.DeleteRunBtn, kDeleteRunBtn, place.buttonTop, kButtonHeight);
    put(row.ExportRun, kExportRun, place.buttonTop, kButtonHeight);
    put(row.TrimRun, kTrimRun, place.buttonTop, kButtonHeight);
    put(row.ReProcessRun, kReProcessRun, place.buttonTop, kButtonHeight);
    put(row.SaveRunButton, kSaveRunButton, place.buttonTop, kButtonHeight);
    put(row.ReadRunDetails, kReadRunDetails, place.buttonTop, kButtonHeight);
    put(row.SetAmbient, kSetAmbient, place.buttonTop, kButtonHeight);
    put(row.ChangeCarFile, kChangeCarFile, place.buttonTop, kButtonHeight);
    // Only the labels carry per-run text; the button captions are the same on every row.
    row.RunName->setText(place.RunName);
    row.CarFileLabel->setText(place.CarFileLabel);
    row.RunLength->setText(place.RunLength);
}

void frmRunManager::showRows()
{
    // Example: with three runs listed, rows shrinks to element 0, elements 1 and 2 are created and
    // connected, then all three are placed. New rows stay hidden until ShowManager.
    while (rows.size() > 1) {
        destroyRow(rows.back());
        rows.pop_back();
    }
    const std::vector<RunManagerRow> &listed = m_model.rows();
    for (size_t k = 1; k < listed.size(); ++k) {
        rows.push_back(makeRow(int32_t(k)));
        connectRow(rows.back(), int32_t(k));
    }
    // The loop above has made rows at least as long as listed, so rows[k] is in range.
    for (size_t k = 0; k < listed.size(); ++k)
        placeRow(rows[k], listed[k]);
    // Element 0 belongs to the design; without a run it stays hidden.
    if (listed.empty())
        for (QWidget *w : controlsOf(rows.front()))
            w->setVisible(false);
}

void frmRunManager::HideManager()
{
    // The dialog is disabled around the loop and enabled afterwards, which leaves every direct
    // child disabled: row controls, headers and Close alike.
    setEnabled(false);
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(false);
    setEnabled(true);
}

void frmRunManager::ShowManager()
{
    setEnabled(false);
    // Row controls are re-enabled, but only rows the model lists become visible; with no run
    // listed, element 0 is hidden.
    const size_t listed = m_model.rows().size();
    for (size_t k = 0; k < rows.size(); ++k)
        for (QWidget *w : controlsOf(rows[k])) {
            w->setEnabled(true);
            w->setVisible(k < listed);
        }
    // This also re-enables the headers and Close, which HideManager disabled with the rows.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        w->setEnabled(true);
    setEnabled(true);
}

void frmRunManager::closeManager()
{
    // The flag is set before done() so that exec, if it has not run yet, returns Rejected instead
    // of showing the dialog.
    m_closed = true;
    done(QDialog::Rejected);
}

void frmRunManager::showTrimRun(int32_t run)
{
    // Each sub-dialog lives on the stack with this dialog as owner, and exec blocks until the user
    // closes it.
    frmTrimRun dialog(m_ctx, run, this);
    dialog.exec();
}

void frmRunManager::showRunDetails(int32_t run)
{
    frmRunDetails dialog(m_ctx, run, this);
    dialog.exec();
}

void frmRunManager::showSetAmbientConditions(int32_t run)
{
    frmSetAmbientConditions dialog(m_ctx, run, this);
    dialog.exec();
}

void frmRunManager::showSelectKm60Car()
{
    // SelectedVehicle is passed by reference, so the vehicle the dialog picks lands in the model's
    // field.
    frmSelectKm60Car dialog(m_ctx, m_model.SelectedVehicle, this);
    dialog.exec();
}
