/*
 * Builds the logger set-up dialog and mirrors its controls to a SetUpLogger model. It has no
 * handle wrapper and no change callback: takeFields runs only before OK, and showFields runs at
 * construction and after the load. exec loads the model first and returns Rejected without showing
 * the dialog when the load fails. OK writes through the model and accepts only on success. The
 * dialog is disabled around each blocking model call, and Cancel and the close box are refused
 * while the model is busy.
 */
#include "comms/ui/frmSetUpLogger.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The button pointers are passed by reference so the caller's members are set. Both buttons share
// the frame as parent, so each channel's 5v/12v pair is exclusive on its own.
QGroupBox *spanFrame(const char *name, const char *caption, QRadioButton *&fiveVolts, QRadioButton *&twelveVolts,
                     const char *fiveName, const char *twelveName, QWidget *parent)
{
    auto *frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QString::fromLatin1(name));
    fiveVolts = new QRadioButton(QStringLiteral("Maximum 5v"), frame);
    fiveVolts->setObjectName(QString::fromLatin1(fiveName));
    twelveVolts = new QRadioButton(QStringLiteral("Maximum 12v"), frame);
    twelveVolts->setObjectName(QString::fromLatin1(twelveName));
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(fiveVolts);
    layout->addWidget(twelveVolts);
    return frame;
}

// Every text box here gets the same narrow maximum width, so the short values line up.
QLineEdit *textBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaximumWidth(90);
    return box;
}

} // namespace

frmSetUpLogger::frmSetUpLogger(SerialLink &link, QWidget *owner)
    : QDialog(owner), m_ctx(link.ctx()), m_model(link)
{
    setObjectName(QStringLiteral("frmSetUpLogger"));
    setWindowTitle(QStringLiteral("Set Up Logger"));

    // The object names given to each frame and button match the member names they are stored in.
    Frame1 = spanFrame("Frame1", "Analogue Channel 1", Anal15vFSD, Anal112vFSD, "Anal15vFSD", "Anal112vFSD", this);
    Frame2 = spanFrame("Frame2", "Analogue Channel 2", Anal25vFSD, Anal212vFSD, "Anal25vFSD", "Anal212vFSD", this);

    Frame4 = new QGroupBox(QStringLiteral("Digital Input"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    DigitalLowerThres = textBox("DigitalLowerThres", Frame4);
    DigitalUpperThres = textBox("DigitalUpperThres", Frame4);
    auto *thresholds = new QFormLayout(Frame4);
    thresholds->addRow(QStringLiteral("Lower Threshold (0-12) [V]"), DigitalLowerThres);
    thresholds->addRow(QStringLiteral("Upper Threshold (0-12) [V]"), DigitalUpperThres);

    AutoStartFrm = new QGroupBox(QStringLiteral("Logger Auto Start"), this);
    AutoStartFrm->setObjectName(QStringLiteral("AutoStartFrm"));
    AutoStartChkBox = new QCheckBox(QStringLiteral("Enable Auto Start"), AutoStartFrm);
    AutoStartChkBox->setObjectName(QStringLiteral("AutoStartChkBox"));
    StartAccelTxtBox = textBox("StartAccelTxtBox", AutoStartFrm);
    AutoStartTextLbl = new QLabel(QStringLiteral("Trigger Acceleration (0.1 - 0.5)  [g]"), AutoStartFrm);
    AutoStartTextLbl->setObjectName(QStringLiteral("AutoStartTextLbl"));
    auto *autoStart = new QGridLayout(AutoStartFrm);
    autoStart->addWidget(AutoStartChkBox, 0, 0, 1, 2);
    autoStart->addWidget(AutoStartTextLbl, 1, 0);
    autoStart->addWidget(StartAccelTxtBox, 1, 1);

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    // As the default button, OK is triggered by Enter in any text box.
    OK->setDefault(true);
    Exit = new QPushButton(QStringLiteral("Cancel"), this);
    Exit->setObjectName(QStringLiteral("Exit"));

    auto *grid = new QGridLayout;
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addWidget(Frame4, 1, 0);
    grid->addWidget(AutoStartFrm, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OK);
    buttons->addWidget(Exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(OK, &QPushButton::clicked, this, &frmSetUpLogger::OK_Click);
    connect(Exit, &QPushButton::clicked, this, &frmSetUpLogger::reject);
    showFields();
    m_ctx.windows.registerWindow(QStringLiteral("frmSetUpLogger"), this);
}

frmSetUpLogger::~frmSetUpLogger() { m_ctx.windows.unregisterWindow(QStringLiteral("frmSetUpLogger"), this); }

void frmSetUpLogger::takeFields()
{
    SetUpLogger &m = m_model;
    // Only the 5v button of each pair is stored; false means 12v, the mapping showFields uses.
    m.Anal15vFSD = Anal15vFSD->isChecked();
    m.Anal25vFSD = Anal25vFSD->isChecked();
    m.DigitalLowerThres = DigitalLowerThres->text();
    m.DigitalUpperThres = DigitalUpperThres->text();
    m.AutoStartChkBox = AutoStartChkBox->isChecked();
    m.StartAccelTxtBox = StartAccelTxtBox->text();
}

void frmSetUpLogger::showFields()
{
    const SetUpLogger &m = m_model;
    (m.Anal15vFSD ? Anal15vFSD : Anal112vFSD)->setChecked(true);
    (m.Anal25vFSD ? Anal25vFSD : Anal212vFSD)->setChecked(true);
    // setText is called unguarded because the text boxes have no signal connections to feed back
    // into.
    DigitalLowerThres->setText(m.DigitalLowerThres);
    DigitalUpperThres->setText(m.DigitalUpperThres);
    // When auto start is off in the model, the whole group is greyed, but the check box and
    // trigger text still show the model's values.
    for (QWidget *w : {static_cast<QWidget *>(AutoStartFrm), static_cast<QWidget *>(AutoStartChkBox),
                       static_cast<QWidget *>(AutoStartTextLbl), static_cast<QWidget *>(StartAccelTxtBox)})
        w->setEnabled(m.AutoStartEnabled);
    AutoStartChkBox->setChecked(m.AutoStartChkBox);
    StartAccelTxtBox->setText(m.StartAccelTxtBox);
}

bool frmSetUpLogger::Form_load()
{
    // The dialog is disabled while the model reads the logger, so its controls cannot be used
    // until the read returns.
    setEnabled(false);
    const bool loaded = m_model.Form_load();
    showFields();
    setEnabled(true);
    return loaded;
}

int frmSetUpLogger::exec()
{
    // The logger is read before the dialog shows; without a connection it never shows.
    if (!Form_load()) {
        // setResult keeps result() in agreement with the code returned, even though the dialog
        // never ran.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmSetUpLogger::OK_Click()
{
    // The edits are written into the model before the controls are disabled, and the dialog
    // accepts only when OK_Click returns true.
    takeFields();
    setEnabled(false);
    const bool close = m_model.OK_Click();
    setEnabled(true);
    if (close)
        accept();
}

void frmSetUpLogger::reject()
{
    // Returning while busy keeps Cancel and Escape from closing the dialog while OK talks to the
    // logger.
    if (m_model.busy())
        return;
    QDialog::reject();
}

void frmSetUpLogger::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the close box is used during a logger
    // exchange.
    if (m_model.busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
