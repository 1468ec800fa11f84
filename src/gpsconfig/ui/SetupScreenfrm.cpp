/*
 * Builds the NMEA set-up window's controls and passes each user action to the NmeaSetup object it
 * owns, which calls back through the NmeaSetupView overrides to disable, enable and refresh those
 * controls. Form_Load fills the baud and rate lists before the setup's own load runs, so the lists
 * exist when the receiver's rates are shown in them. While the controls are enabled, Timer1 fires
 * every kLiveViewMs and copies the setup's received text into the read-only box, with its line
 * ends turned into plain newlines. A close is refused while the setup is busy; otherwise the timer
 * stops, the owner's callback runs and the widget deletes itself.
 */
#include "gpsconfig/ui/SetupScreenfrm.h"

#include "core/Services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace gpsconfig {

namespace {

// The live view's refresh period in milliseconds, used for the timer's interval and again whenever
// EnableControls restarts it.
constexpr int kLiveViewMs = 100;

} // namespace

QString liveViewDisplayText(const QString &received)
{
    QString text = received;
    // CR LF pairs must be replaced before lone CRs; the other order would turn "a\r\nb" into
    // "a\n\nb", which shows a blank line in between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

SetupScreenfrm::SetupScreenfrm(Nav5CommsRoutines &comms, Prompts &prompts, EventPump &events,
                               std::function<void()> onClosed, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_events(events), m_setup(comms, prompts, *this), m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("SetupScreenfrm"));
    setWindowTitle(QStringLiteral("NMEA Setup"));
    // An accepted close also destroys the widget, so a QPointer held to it, such as the program's,
    // becomes null.
    setAttribute(Qt::WA_DeleteOnClose);

    CommunicationsFrame = new QGroupBox(QStringLiteral("Communications"), this);
    CommunicationsFrame->setObjectName(QStringLiteral("CommunicationsFrame"));
    Label1 = new QLabel(QStringLiteral("Output Baud Rate"), CommunicationsFrame);
    Label1->setObjectName(QStringLiteral("Label1"));
    OutputBaud = new QComboBox(CommunicationsFrame);
    OutputBaud->setObjectName(QStringLiteral("OutputBaud"));
    OutputBaud->setEditable(true);
    // A typed rate is taken as it stands, on Enter; nothing completes it or
    // adds it to the list.
    OutputBaud->setInsertPolicy(QComboBox::NoInsert);
    OutputBaud->setCompleter(nullptr);
    auto *communications = new QHBoxLayout(CommunicationsFrame);
    communications->addWidget(Label1);
    communications->addWidget(OutputBaud, 1);
    // activated fires only on a user's pick, not when Form_Load fills the list or sets the index,
    // so loading the window sends no baud change.
    connect(OutputBaud, &QComboBox::activated, this,
            [this](int index) { m_setup.OutputBaud_Click(OutputBaud->itemText(index)); });
    // Enter passes the edit's text, which may be a rate that is not in the list.
    connect(OutputBaud->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { m_setup.OutputBaud_Click(OutputBaud->currentText()); });

    MessagesFrame = new QGroupBox(QStringLiteral("Messages"), this);
    MessagesFrame->setObjectName(QStringLiteral("MessagesFrame"));
    auto *messages = new QGridLayout(MessagesFrame);
    // One grid row per sentence, with the rate box in column 0 and its description in column 1;
    // the lambda captures k so the setup learns which sentence changed, and choice is the picked
    // index into RateChoices.
    for (int k = 0; k < NmeaSetup::kSentences; ++k) {
        QComboBox *rate = new QComboBox(MessagesFrame);
        rate->setObjectName(QStringLiteral("UpdateRate_%1").arg(k));
        rate->setEditable(false);
        QLabel *description = new QLabel(NmeaSetup::MessageDescriptions()[k], MessagesFrame);
        description->setObjectName(QStringLiteral("MessageDescTxt_%1").arg(k));
        messages->addWidget(rate, k, 0);
        messages->addWidget(description, k, 1);
        connect(rate, &QComboBox::activated, this, [this, k](int choice) { m_setup.UpdateRate_Click(k, choice); });
        UpdateRate[size_t(k)] = rate;
        MessageDescTxt[size_t(k)] = description;
    }

    ReflashBtn = new QPushButton(QStringLiteral("Save Setup"), this);
    ReflashBtn->setObjectName(QStringLiteral("ReflashBtn"));
    ReflashBtn->setAutoDefault(false);
    QFont bold = ReflashBtn->font();
    bold.setBold(true);
    ReflashBtn->setFont(bold);
    ReflashBtn->setMinimumHeight(48);
    connect(ReflashBtn, &QPushButton::clicked, this, [this] { m_setup.ReflashBtn_Click(); });

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSizeF(9.75);
    Text1->setFont(courier);
    // Tall enough for 15 lines of the fixed-pitch font plus a fixed 30 pixels.
    Text1->setFixedHeight(QFontMetrics(courier).lineSpacing() * 15 + 30);

    // The timer is created stopped; only EnableControls starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kLiveViewMs);
    connect(Timer1, &QTimer::timeout, this, &SetupScreenfrm::Timer1_Timer);

    auto *frames = new QVBoxLayout;
    frames->addWidget(CommunicationsFrame);
    frames->addWidget(MessagesFrame);
    auto *save = new QVBoxLayout;
    save->addWidget(ReflashBtn);
    save->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(frames, 1);
    top->addLayout(save);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Text1);
    // With SetFixedSize the window always takes the layout's size hint, so it cannot be resized,
    // and the live box's minimum width below sets the window's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Text1->setMinimumWidth(560);
}

// Stops the live view before the widget's members are destroyed.
SetupScreenfrm::~SetupScreenfrm() { Timer1->stop(); }

void SetupScreenfrm::Form_Load()
{
    OutputBaud->clear();
    OutputBaud->addItems(NmeaSetup::BaudEntries());
    // Preselects the "115200" entry; when the list lacks it, indexOf gives -1 and no entry is
    // selected.
    OutputBaud->setCurrentIndex(int(NmeaSetup::BaudEntries().indexOf(QStringLiteral("115200"))));
    for (QComboBox *rate : UpdateRate) {
        rate->clear();
        rate->addItems(NmeaSetup::RateChoices());
    }
    // Runs last because the setup reads the receiver's rates and shows them through
    // ShowUpdateRate, which selects entries in the lists just filled.
    m_setup.Form_Load();
}

void SetupScreenfrm::ShowUpdateRate(int32_t k, int32_t choice)
{
    // A sentence number outside 0 to kSentences - 1 is ignored; choice is passed to the box as
    // given.
    if (k >= 0 && k < NmeaSetup::kSentences)
        UpdateRate[size_t(k)]->setCurrentIndex(choice);
}

void SetupScreenfrm::setControlsEnabled(bool enabled)
{
    // The window is off while its controls change, so no input reaches a
    // control half way.
    setEnabled(false);
    // Every child control, including each row of both arrays; enabling also makes each visible,
    // while disabling leaves visibility as it is.
    std::vector<QWidget *> controls{CommunicationsFrame, Label1, OutputBaud, MessagesFrame, ReflashBtn, Text1};
    controls.insert(controls.end(), UpdateRate.begin(), UpdateRate.end());
    controls.insert(controls.end(), MessageDescTxt.begin(), MessageDescTxt.end());
    for (QWidget *w : controls) {
        w->setEnabled(enabled);
        if (enabled)
            w->setVisible(true);
    }
    setEnabled(true);
}

void SetupScreenfrm::DisableControls()
{
    // The timer stops so no live refresh runs during the command; the box is cleared, repainted at
    // once and events are yielded, so the disabled state shows before the command blocks.
    setControlsEnabled(false);
    Timer1->stop();
    Text1->clear();
    repaint();
    m_events.yield();
}

void SetupScreenfrm::EnableControls()
{
    setControlsEnabled(true);
    // The live view restarts at its normal period, with the box cleared so that only text received
    // from now on is shown.
    Timer1->start(kLiveViewMs);
    Text1->clear();
    repaint();
    m_events.yield();
}

// Replaces the whole text on each tick, so the box always equals the setup's current live text.
void SetupScreenfrm::showLiveText() { Text1->setPlainText(liveViewDisplayText(m_setup.liveText())); }

void SetupScreenfrm::Timer1_Timer()
{
    // The setup reads new output first, then the box shows it; the yield and the box's repaint let
    // the text appear before the next tick.
    m_setup.Timer1_Timer();
    showLiveText();
    m_events.yield();
    Text1->repaint();
}

void SetupScreenfrm::closeEvent(QCloseEvent *event)
{
    // A close in the middle of a command would take the port from under it.
    if (m_setup.busy()) {
        // Ignoring the event keeps the window open, and the callback does not run.
        event->ignore();
        return;
    }
    // The timer stops before the callback, which in the program closes the port, so no tick reads
    // from a closed port; an empty callback is skipped.
    Timer1->stop();
    event->accept();
    if (m_onClosed)
        m_onClosed();
}

} // namespace gpsconfig
