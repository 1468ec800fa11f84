/*
 * Builds the run details dialog: two captioned text boxes, with OK and Cancel below them, filled
 * from a RunDetails model that loads in the constructor. OK copies the user's comment box back
 * into the model before calling the model's Okay_Click, then accepts. Cancel only rejects, so the
 * model's Okay_Click never runs and the typed comments are dropped.
 */
#include "runfiles/ui/frmRunDetails.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmRunDetails::frmRunDetails(AppContext &ctx, int32_t runNumber, QWidget *owner)
    : QDialog(owner), m_model(ctx, runNumber)
{
    setObjectName(QStringLiteral("frmRunDetails"));
    setWindowTitle(QStringLiteral("Run Details"));
    // Makes a captioned group box holding one text box, and stores that box through the reference
    // so that the member pointers are set before the model's text is copied in below.
    auto frame = [this](const char *name, const char *caption, const char *boxName, QPlainTextEdit *&box) {
        auto *f = new QGroupBox(QString::fromLatin1(caption), this);
        f->setObjectName(QString::fromLatin1(name));
        box = new QPlainTextEdit(f);
        box->setObjectName(QString::fromLatin1(boxName));
        auto *l = new QVBoxLayout(f);
        l->addWidget(box);
        return f;
    };
    QGroupBox *details = frame("Frame1", "Auto-Generated Run Details", "RunDetailsBox", RunDetailsBox);
    QGroupBox *comments = frame("Frame2", "Enter Your Own Comments Here", "UserRunDetailsBox", UserRunDetailsBox);
    Okay = new QPushButton(QStringLiteral("OK"), this);
    Okay->setObjectName(QStringLiteral("Okay"));
    // OK is the dialog's default button, and autoDefault is off on both buttons, so giving Cancel
    // focus does not take the default role from OK.
    Okay->setDefault(true);
    Okay->setAutoDefault(false);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Okay);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(details);
    layout->addWidget(comments);
    layout->addLayout(buttons);
    resize(480, 420);

    // Form_Activate must run first because it fills the model's two strings that the next lines
    // copy into the boxes.
    m_model.Form_Activate();
    RunDetailsBox->setPlainText(m_model.RunDetailsBox);
    UserRunDetailsBox->setPlainText(m_model.UserRunDetailsBox);
    connect(Okay, &QPushButton::clicked, this, &frmRunDetails::Okay_Click);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRunDetails::Okay_Click()
{
    // The model's Okay_Click reads the model's field, not the widget, so the edited comments have
    // to be copied there first.
    m_model.UserRunDetailsBox = UserRunDetailsBox->toPlainText();
    m_model.Okay_Click();
    accept();
}
