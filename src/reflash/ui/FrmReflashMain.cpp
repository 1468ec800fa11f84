/*
 * Provides the two KvFlash windows. FrmReflashMain is a fixed-size progress window with a bold
 * caption and a bar, fed through the ReflashView setters. It refuses to close while m_uploading is
 * set. frmSelectSerialPort lists port entries and leaves the choice in PortSetting as a whole
 * number, or "-1" after a cancel.
 */
#include "reflash/ui/FrmReflashMain.h"

#include "common/SupportFunctions.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace reflash {

FrmReflashMain::FrmReflashMain(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmReflashMain"));
    setWindowTitle(QStringLiteral("Velmora Ltd"));
    // Qt deletes the window once it has closed, so it must not be used after a close that was
    // accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    ProgressText = new QLabel(QStringLiteral("Reflashing..."), this);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    QFont bold = ProgressText->font();
    bold.setBold(true);
    ProgressText->setFont(bold);
    ProgressText->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // The range 0 to 100 only holds until setProgressMaximum sets the record count.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgressText);
    layout->addWidget(ProgressBar1);
    setFixedSize(380, 110);
}

void FrmReflashMain::setProgressText(const QString &text) { ProgressText->setText(text); }

// A file with no records would give the range 0 to 0, which Qt shows as a busy bar; the maximum is
// kept at 1 or more.
void FrmReflashMain::setProgressMaximum(int maximum) { ProgressBar1->setMaximum(std::max(maximum, 1)); }

void FrmReflashMain::setProgressValue(int value) { ProgressBar1->setValue(value); }

void FrmReflashMain::closeEvent(QCloseEvent *event)
{
    // An ignored close leaves the window open, so an upload cannot lose its view mid-transfer.
    if (m_uploading)
        event->ignore();
    else
        event->accept();
}

frmSelectSerialPort::frmSelectSerialPort(const QStringList &entries, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelectSerialPort"));
    setWindowTitle(QStringLiteral("Select Serial Port"));
    SelectPort = new QListWidget(this);
    SelectPort->setObjectName(QStringLiteral("SelectPort"));
    SelectPort->addItems(entries);
    // The first entry is preselected so that OK with no click still chooses a port; an empty list
    // has no current row.
    SelectPort->setCurrentRow(entries.isEmpty() ? -1 : 0);
    OkayBtn = new QPushButton(QStringLiteral("OK"), this);
    OkayBtn->setObjectName(QStringLiteral("OkayBtn"));
    OkayBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OkayBtn, &QPushButton::clicked, this, &frmSelectSerialPort::OkayBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        // Cancel leaves the same "-1" that run reads as no port chosen.
        PortSetting = QStringLiteral("-1");
        reject();
    });
    // A double-click acts as OK on the clicked, now current, item.
    connect(SelectPort, &QListWidget::itemDoubleClicked, this, &frmSelectSerialPort::OkayBtn_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkayBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SelectPort);
    layout->addLayout(buttons);
    resize(260, 220);
}

void frmSelectSerialPort::OkayBtn_Click()
{
    const QListWidgetItem *item = SelectPort->currentItem();
    // With no current item, empty text is converted.
    const float number = kv::TextToSingle(item ? item->text() : QString());
    // Truncation toward zero keeps a whole number, so 3.7 leaves "3".
    PortSetting = QString::number(std::trunc(number));
    accept();
}

} // namespace reflash
