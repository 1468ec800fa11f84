/*
 * Builds the serial port dialog: an editable list of the entries that CommSetup supplies, with Ok
 * and Cancel. The model loads during construction, and the list preselects the model's chosen
 * index. Ok is enabled only while the model says the current text can be stored. The window
 * registers with the context's registry on construction and unregisters in the destructor.
 */
#include "comms/ui/frmCommSetup.h"

#include "core/AppContext.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCommSetup::frmCommSetup(AppContext &ctx, PortTable ports, QWidget *owner)
    : QDialog(owner), m_ctx(ctx), m_setup(ctx, std::move(ports))
{
    setObjectName(QStringLiteral("frmCommSetup"));
    setWindowTitle(QStringLiteral("Detecting Ports"));

    SelectPort = new QComboBox(this);
    SelectPort->setObjectName(QStringLiteral("SelectPort"));
    SelectPort->setEditable(true);
    // Typed text stays in the edit box and is never added to the list, so the list holds only the
    // model's entries.
    SelectPort->setInsertPolicy(QComboBox::NoInsert);
    SelectPort->setMinimumContentsLength(36);
    SelectPort->lineEdit()->setPlaceholderText(QStringLiteral("or type a device path, e.g. /dev/pts/3"));
    OpenPort = new QPushButton(QStringLiteral("Ok"), this);
    OpenPort->setObjectName(QStringLiteral("OpenPort"));
    OpenPort->setToolTip(QStringLiteral("Connect To The Logger"));
    OpenPort->setDefault(true);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OpenPort);
    buttons->addWidget(Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Serial port:"), this));
    layout->addWidget(SelectPort);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OpenPort, &QPushButton::clicked, this, &frmCommSetup::OpenPort_Click);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every keystroke or selection checks Ok again against the text now in the box.
    connect(SelectPort, &QComboBox::currentTextChanged, this, &frmCommSetup::updateOk);

    // The load: nothing is opened to find the ports, so it is quick.
    m_setup.load();
    SelectPort->addItems(m_setup.entries());
    SelectPort->setCurrentIndex(m_setup.selected());
    // With nothing preselected, the edit box is emptied so that the placeholder shows.
    if (m_setup.selected() < 0)
        SelectPort->setEditText(QString());
    updateOk();
    // The title changes from "Detecting Ports" only once the list is filled.
    setWindowTitle(QStringLiteral("Open Serial Port"));
    ctx.windows.registerWindow(QStringLiteral("frmCommSetup"), this);
}

frmCommSetup::~frmCommSetup() { m_ctx.windows.unregisterWindow(QStringLiteral("frmCommSetup"), this); }

void frmCommSetup::updateOk() { OpenPort->setEnabled(m_setup.canStore(SelectPort->currentText())); }

void frmCommSetup::OpenPort_Click()
{
    // The model gets both the index and the text, so a typed path can be told apart from a listed
    // entry. If store refuses, the dialog stays open.
    if (m_setup.store(SelectPort->currentIndex(), SelectPort->currentText()))
        accept();
}
