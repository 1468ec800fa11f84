#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class QObject;

// Everything that reaches the user or the operating system goes through these
// interfaces: the Qt implementations serve the program, scripted fakes serve
// the tests and the command-line tools, so logic runs without a window.

enum class Answer { Ok, Yes, No, Cancel };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Icon { None, Information, Question, Warning, Critical };

struct FileDialogSpec {
    QString title;
    QString folder;      // folder the dialog starts in
    QString filter;      // e.g. "Run Files (*.run)"
    QString fileName;    // proposed name (save dialogs)
    QString defaultSuffix; // save dialogs add it to a name typed without one, e.g. "run"
    bool multiSelect = false;
    bool confirmOverwrite = true; // save dialogs: false when the caller asks its own question
};

// The name a save dialog gives back for a typed name: with the default
// suffix added when the name has none ("lap" -> "lap.run", "lap.old" stays).
inline QString withDefaultSuffix(const QString &name, const QString &suffix)
{
    if (name.isEmpty() || suffix.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + suffix;
}

class Prompts {
public:
    virtual ~Prompts() = default;
    // The program's own notice window (frmKvMsgBox): one text and OK.
    virtual void notice(const QString &text) = 0;
    // The standard message box with the program's title and an OK button.
    virtual void message(const QString &text) = 0;
    // The standard message box asking a question.
    virtual Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString &prompt, const QString &title,
                                         const QString &defaultText) = 0;
    // File dialogs: full paths; empty when cancelled.
    virtual QStringList openFiles(const FileDialogSpec &dialog) = 0;
    virtual QString saveFile(const FileDialogSpec &dialog) = 0;
    virtual QString chooseFolder(const QString &title, const QString &start) = 0;
};

// The please-wait window and the processing progress window. The texts are
// composed by the core; the display only shows them.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void showPleaseWait(const QString &reason) = 0;
    virtual void hidePleaseWait() = 0;
    virtual void showProgress() = 0;
    virtual void setProgressText(const QString &wholeText) = 0;
    virtual void hideProgress() = 0;
    // How the next progress window shows: with its busy animation, and kept
    // above the other windows. Called before showProgress().
    virtual void setProgressStyle(bool animated, bool topMost) { (void)animated; (void)topMost; }
    // The caption of the progress window's frame.
    virtual void setProgressCaption(const QString &caption) { (void)caption; }
};

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a monotonic clock, for pauses and stopwatches.
    virtual double monotonic() const = 0;
    // Seconds since midnight, local time (the figure the debug log shows).
    virtual double secondsSinceMidnight() const = 0;
    virtual QDateTime now() const = 0;
};

struct MemoryStatus {
    int64_t totalPhysical = 0;
    int64_t availablePhysical = 0;
    int64_t totalVirtual = 0;
    int64_t availableVirtual = 0;
};

struct OsVersionInfo {
    int platformCode = -1; // 0 Win32s, 1 Windows 95/98, 2 NT; other: none of these
    QString platformName;  // name used when the code is none of the above
    int major = 0;
    int minor = 0;
    QString build;
};

// A mounted volume (what the folder chooser calls a drive).
struct VolumeInfo {
    QString rootPath; // where it is mounted, e.g. "/" or "/media/card"
    QString name;     // its label, empty when it has none
    bool ready = false; // valid and ready for use, as the system reports
};

class SystemQueries {
public:
    virtual ~SystemQueries() = default;
    virtual MemoryStatus memory() const = 0;
    // nullopt when the version cannot be read.
    virtual std::optional<OsVersionInfo> osVersion() const = 0;
    virtual int processorType() const = 0;        // 386, 486, 586, 4000, 21064 or other
    virtual QString processorName() const = 0;   // description when the type is unknown
    // Standard-time bias in minutes: local time = GMT - bias.
    virtual int timeZoneBiasMinutes() const = 0;
    // The mounted volumes, in the system's order.
    virtual std::vector<VolumeInfo> volumes() const { return {}; }
};

// Lets other work run during long operations. Implementations deliver
// timers and paint events but never user input, so nothing the user does can
// start a second operation on a half-built store. The one exception is the
// control that stops the operation (a download's Abort): while it is
// admitted, its own input is delivered at every yield, and other input is
// still held back.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void yield() = 0;
    // Yields, then gives the processor up for at most the given milliseconds
    // (for waits on the clock, so they do not spin).
    virtual void idle(int milliseconds) { (void)milliseconds; yield(); }
    // Lets the user's input to this object (a button) through the yields,
    // until it is withdrawn. Admissions nest; withdrawing one never admitted
    // does nothing.
    virtual void admitInput(QObject *target) { (void)target; }
    virtual void withdrawInput(QObject *target) { (void)target; }
};

// Admits input to one object for as long as it lives.
class AdmittedInput {
public:
    AdmittedInput(EventPump &pump, QObject *target) : m_pump(pump), m_target(target) { m_pump.admitInput(m_target); }
    ~AdmittedInput() { m_pump.withdrawInput(m_target); }
    AdmittedInput(const AdmittedInput &) = delete;
    AdmittedInput &operator=(const AdmittedInput &) = delete;

private:
    EventPump &m_pump;
    QObject *m_target;
};

enum class HelpPage { Contents, Index };

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual bool show(const QString &helpFile, HelpPage page) = 0;
};

// The set a program or test hands to its application context (not owned).
struct Services {
    Prompts *prompts = nullptr;
    ProgressDisplay *progress = nullptr;
    Clock *clock = nullptr;
    SystemQueries *system = nullptr;
    EventPump *events = nullptr;
    HelpViewer *help = nullptr;
};
