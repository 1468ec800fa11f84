/*
 * Carries the program's prompts, its event pump and its help viewer over Qt. Each Qt dialog here
 * is a local parented to promptOwner() and run through execInFront, whose result decides the
 * answer. The pump's InputGate is an application-wide event filter, installed while any object is
 * admitted. A yield with no live admitted object pumps everything except user input; with one, it
 * pumps all events while the gate drops user input meant for any other object. Each withdrawInput
 * takes back one admission.
 */
#include "core/ui/QtServices.h"

#include "core/ui/TopMost.h"
#include "core/ui/frmKvMsgBox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

QString programTitle() { return QGuiApplication::applicationDisplayName(); }

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// An open modal dialog comes first, so a prompt raised from it is parented to it. The main window
// counts only when it is visible, and the active window, which may be null, is the last resort.
QWidget *promptOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain") && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

void QtPrompts::notice(const QString &text) { frmKvMsgBox::NormOkOnly(promptOwner(), text); }

void QtPrompts::message(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok, promptOwner());
    execInFront(box);
}

Answer QtPrompts::ask(const QString &text, const QString &title, Buttons buttons, Icon icon)
{
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: shown = QMessageBox::Ok; break;
    case Buttons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case Buttons::OkCancel: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(toQt(icon), title.isEmpty() ? programTitle() : title, text, shown, promptOwner());
    switch (execInFront(box)) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closed without a button (Escape or the close box): the answer that
    // changes nothing.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::YesNoCancel:
    case Buttons::OkCancel: break;
    }
    return Answer::Cancel;
}

std::optional<QString> QtPrompts::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog box(promptOwner());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // Cancel gives nullopt, while accepting an empty field gives an empty string, so callers can
    // tell the two apart.
    if (execInFront(box) != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QStringList QtPrompts::openFiles(const FileDialogSpec &dialog)
{
    QFileDialog box(promptOwner(), dialog.title, dialog.folder, dialog.filter);
    box.setFileMode(dialog.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (execInFront(box) != QDialog::Accepted)
        return {};
    return dialog.multiSelect ? box.selectedFiles() : box.selectedFiles().mid(0, 1);
}

QString QtPrompts::saveFile(const FileDialogSpec &dialog)
{
    // The start path joins folder and file name: "/data" and "run1" give "/data/run1". An empty
    // folder leaves just "run1", and an empty file name leaves just the folder.
    QString start = dialog.folder;
    if (!dialog.fileName.isEmpty())
        start = start.isEmpty() ? dialog.fileName : start + QLatin1Char('/') + dialog.fileName;
    // The dialog itself adds the suffix, so that its question before an
    // existing file is replaced names the file that will be written.
    QFileDialog box(promptOwner(), dialog.title, start, dialog.filter);
    box.setObjectName(QStringLiteral("SaveDialog"));
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setDefaultSuffix(dialog.defaultSuffix);
    box.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirmOverwrite);
    if (execInFront(box) != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    // The chosen path goes through withDefaultSuffix with the same suffix before it is returned;
    // cancelling, or making no selection, gives an empty string.
    return withDefaultSuffix(box.selectedFiles().constFirst(), dialog.defaultSuffix);
}

QString QtPrompts::chooseFolder(const QString &title, const QString &start)
{
    QFileDialog box(promptOwner(), title, start);
    box.setFileMode(QFileDialog::Directory);
    box.setOption(QFileDialog::ShowDirsOnly, true);
    if (execInFront(box) != QDialog::Accepted || box.selectedFiles().isEmpty())
        return {};
    return box.selectedFiles().constFirst();
}

// The application's event filter while input is admitted: during a yield it
// drops the user's input to everything but the admitted objects.
class QtEventPump::InputGate : public QObject {
public:
    // An object may be admitted more than once, and then needs a withdrawal for each admission. An
    // entry turns null when its object is deleted.
    std::vector<QPointer<QObject>> admitted; // one entry per admission
    // A counter rather than a flag, so a yield made during another yield's event processing keeps
    // filtering on until the outer one ends.
    int pumping = 0;                         // yields under way

    bool open() const
    {
        return std::any_of(admitted.begin(), admitted.end(), [](const QPointer<QObject> &o) { return !o.isNull(); });
    }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // Outside a yield, every event passes. Inside one, events that are not user input pass,
        // and so do events to QWindow objects, because the window must receive input first to
        // route it to its widgets.
        if (pumping == 0 || !fromTheUser(*event) || receiver->isWindowType())
            return false;
        // Input passes when its receiver, or any ancestor of it, is an admitted object.
        for (const QPointer<QObject> &target : admitted)
            for (QObject *o = receiver; o; o = o->parent())
                if (o == target)
                    return false;
        // A question or menu opened on top runs a loop of its own: its input is its own.
        QWidget *top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        // A popup or modal window that holds no admitted widget runs its own loop, so its input
        // passes; one that holds an admitted widget falls through to the drop below.
        if (top && !hostsAdmitted(top))
            return false;
        // Close events start out accepted; ignoring this one marks the close as refused to whoever
        // sent it, so the window stays open.
        if (event->type() == QEvent::Close)
            event->ignore(); // refused, not merely unseen
        return true;
    }

private:
    static bool fromTheUser(const QEvent &event)
    {
        switch (event.type()) {
        case QEvent::Shortcut: // sent by the shortcut map, never marked spontaneous
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Close: // the close box; a close by the program is not spontaneous
            // The listed events count as user input only when they are spontaneous, that is, sent
            // by the window system, so input the program sends to itself passes.
            return event.spontaneous();
        default:
            return false;
        }
    }

    bool hostsAdmitted(const QWidget *window) const
    {
        for (const QPointer<QObject> &target : admitted) {
            const auto *w = qobject_cast<const QWidget *>(target.data());
            if (w && w->window() == window)
                return true;
        }
        return false;
    }
};

QtEventPump::QtEventPump() : m_gate(std::make_unique<InputGate>()) {}

QtEventPump::~QtEventPump()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(m_gate.get());
}

void QtEventPump::yield()
{
    // With no live admitted object, user input stays queued for the event loop instead of being
    // dropped.
    if (!m_gate->open()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Woken, the loop takes up the input held back here as soon as the
        // operation ends (see the class comment).
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance())
            loop->wakeUp();
        return;
    }
    ++m_gate->pumping;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --m_gate->pumping;
}

void QtEventPump::admitInput(QObject *target)
{
    if (!target)
        return;
    if (m_gate->admitted.empty())
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(m_gate.get());
    m_gate->admitted.emplace_back(target);
}

void QtEventPump::withdrawInput(QObject *target)
{
    auto &list = m_gate->admitted;
    // One matching entry is removed per call: admitting b twice and withdrawing it once leaves b
    // admitted.
    const auto it =
        std::find_if(list.begin(), list.end(), [target](const QPointer<QObject> &o) { return o.data() == target; });
    if (it != list.end())
        list.erase(it);
    // Objects deleted while admitted leave empty entries behind.
    list.erase(std::remove_if(list.begin(), list.end(), [](const QPointer<QObject> &o) { return o.isNull(); }),
               list.end());
    if (list.empty())
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(m_gate.get());
}

void QtEventPump::idle(int milliseconds)
{
    yield();
    // The sleep blocks the thread with no event processing; zero or a negative count only yields.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool DesktopHelpViewer::show(const QString &helpFile, HelpPage)
{
    // The page is ignored; the result is whether the desktop accepted the file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}
