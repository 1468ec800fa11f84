/*
 * Builds the marker-name dialog and passes its typing, edits and button clicks to
 * track::AddTrackMarker, which drives the dialog back through the AddTrackMarkerView methods
 * below. The logic is built holding m_newMarkerText, so the answer it writes there is what
 * closeDialog copies to the owner and uses to pick the result code. Form_Load runs before any
 * signal is connected and can already close the dialog; m_closed then makes exec return Rejected
 * without showing anything, and lets reject go straight to QDialog.
 */
#include "track/ui/frmAddTrackMarker.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_newMarkerText is declared before m_logic, so it already holds "-1" when the logic is
// constructed with it.
frmAddTrackMarker::frmAddTrackMarker(AppContext &ctx, QWidget *owner)
    : QDialog(owner), m_logic(ctx, *this, m_newMarkerText)
{
    setObjectName(QStringLiteral("frmAddTrackMarker"));
    setWindowTitle(QStringLiteral("Enter details forthe new marker"));
    Label1 = new QLabel(QStringLiteral("Enter a unique name for the new track marker:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MarkerNameText = new QLineEdit(this);
    MarkerNameText->setObjectName(QStringLiteral("MarkerNameText"));
    // Keys typed into the name box are screened in eventFilter before the line edit sees them.
    MarkerNameText->installEventFilter(this);
    UseAsLapCheck = new QCheckBox(QStringLiteral("Use this marker as the lap marker"), this);
    UseAsLapCheck->setObjectName(QStringLiteral("UseAsLapCheck"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The default button makes Enter in the name box act as OK.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(MarkerNameText);
    layout->addWidget(UseAsLapCheck);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Loading runs before the textChanged connection, so a name set while loading does not fire
    // MarkerNameText_Change.
    m_logic.Form_Load();
    connect(MarkerNameText, &QLineEdit::textChanged, this, [this] { m_logic.MarkerNameText_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { m_logic.cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_logic.cmdCancel_Click(); });
}

// The close box and Escape answer as Cancel does.
void frmAddTrackMarker::reject()
{
    // Until closeDialog has set m_closed, Escape and the close box go through the Cancel logic;
    // after that the base reject is used, so the Cancel logic is not entered again.
    if (m_closed)
        QDialog::reject();
    else
        m_logic.cmdCancel_Click();
}

int frmAddTrackMarker::exec()
{
    // A dialog closed while loading has already called done(); showing it modally would bring it
    // up again with no answer left to give.
    if (m_closed)
        return QDialog::Rejected;
    return QDialog::exec();
}

bool frmAddTrackMarker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MarkerNameText && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Only the first character of the key's text is checked; keys with no text, such as arrows
        // or Backspace, always pass. A refused key beeps and is swallowed.
        if (!text.isEmpty() && !track::AddTrackMarker::acceptsKey(text.front())) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString frmAddTrackMarker::markerNameText() const { return MarkerNameText->text(); }

void frmAddTrackMarker::setMarkerNameText(const QString &text) { MarkerNameText->setText(text); }

bool frmAddTrackMarker::useAsLapChecked() const { return UseAsLapCheck->isChecked(); }

void frmAddTrackMarker::setUseAsLapChecked(bool checked) { UseAsLapCheck->setChecked(checked); }

void frmAddTrackMarker::closeDialog()
{
    // Set before done(), so any reject or exec that follows sees the dialog as closed.
    m_closed = true;
    // The opener's NewMarkerText, declared or set as a dynamic property.
    if (QWidget *owner = parentWidget(); owner && owner->property("NewMarkerText").isValid())
        owner->setProperty("NewMarkerText", m_newMarkerText);
    // "-1" is the answer when no slot holds a new name, so it gives Rejected; any other answer
    // gives Accepted.
    done(m_newMarkerText == QLatin1String("-1") ? QDialog::Rejected : QDialog::Accepted);
}
