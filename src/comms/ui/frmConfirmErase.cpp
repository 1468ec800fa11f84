#include "comms/ui/frmConfirmErase.h"

#include "comms/SerialLink.h"
#include "core/AppContext.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

frmConfirmErase::frmConfirmErase(SerialLink &link, QWidget *owner)
    : QDialog(owner), m_ctx(link.ctx()), m_model(link)
{
    setObjectName(QStringLiteral("frmConfirmErase"));
    setWindowTitle(QStringLiteral("Confirm Erase"));

    Label1 = new QLabel(QStringLiteral("This will permanently erase all information held on the logger. Are you "
                                       "sure you wish to continue?"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(360);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setDefault(true); // an erase is never started by Enter alone
    Animation1 = new QProgressBar(this);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setRange(0, 0); // busy for as long as it shows
    Animation1->setTextVisible(false);
    Animation1->setMinimumWidth(360);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Animation1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &frmConfirmErase::OkButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmConfirmErase::reject);
    m_model.changed = [this] {
        showModel();
        // Laid out and painted now: the erase that follows only yields
        // between its polls of the port.
        this->layout()->activate();
        repaint();
    };
    showModel();
    m_ctx.windows.registerWindow(QStringLiteral("frmConfirmErase"), this);
}

frmConfirmErase::~frmConfirmErase() { m_ctx.windows.unregisterWindow(QStringLiteral("frmConfirmErase"), this); }

void frmConfirmErase::showModel()
{
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(OKButton),
                       static_cast<QWidget *>(CancelButton)})
        w->setVisible(m_model.QuestionVisible);
    Animation1->setVisible(m_model.AnimationVisible);
}

void frmConfirmErase::OkButton_Click()
{
    if (m_model.busy())
        return; // a second click while the first one connects
    EraseOutcome outcome = EraseOutcome::NoConnection;
    {
        // The close box and Escape reach the dialog while it waits for the device.
        AdmittedInput stop(m_ctx.events(), this);
        outcome = m_model.OkButton_Click();
    }
    done(outcome == EraseOutcome::Erased ? QDialog::Accepted : QDialog::Rejected);
}

void frmConfirmErase::reject()
{
    if (m_model.busy()) {
        m_model.StopRequested = true;
        return; // the erase ends and closes the dialog
    }
    QDialog::reject();
}

void frmConfirmErase::closeEvent(QCloseEvent *event)
{
    if (m_model.busy()) {
        m_model.StopRequested = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
