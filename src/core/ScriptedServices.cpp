/*
 * Records each prompt, progress call, clock read and help request as a tagged line or field, and
 * answers prompts from per-kind queues that a test or tool fills in advance. Each answering call
 * logs first, then takes and removes the front of its queue, falling back to a fixed result when
 * the queue is empty. The clock moves only when read or set, so waiting loops end on a known
 * schedule.
 */
#include "core/ScriptedServices.h"

void ScriptedPrompts::notice(const QString &text) { shown << QStringLiteral("notice: ") + text; }

void ScriptedPrompts::message(const QString &text) { shown << QStringLiteral("message: ") + text; }

Answer ScriptedPrompts::ask(const QString &text, const QString &, Buttons, Icon)
{
    shown << QStringLiteral("ask: ") + text;
    // An unscripted question gets defaultAnswer, which is No unless changed.
    if (answers.empty())
        return defaultAnswer;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompts::input(const QString &prompt, const QString &, const QString &)
{
    shown << QStringLiteral("input: ") + prompt;
    // Running out of inputs gives the same result as a queued nullopt.
    if (inputs.empty())
        return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

QStringList ScriptedPrompts::openFiles(const FileDialogSpec &dialog)
{
    shown << QStringLiteral("open: ") + dialog.title;
    if (openResults.empty())
        return {};
    QStringList v = openResults.front();
    openResults.pop_front();
    return v;
}

QString ScriptedPrompts::saveFile(const FileDialogSpec &dialog)
{
    shown << QStringLiteral("save: ") + dialog.title;
    // Every save dialog is kept, even when no file name was queued for it.
    saveDialogs.push_back(dialog);
    if (saveResults.empty())
        return {};
    // The name as typed; the dialog adds the default suffix.
    QString v = withDefaultSuffix(saveResults.front(), dialog.defaultSuffix);
    saveResults.pop_front();
    return v;
}

QString ScriptedPrompts::chooseFolder(const QString &title, const QString &)
{
    shown << QStringLiteral("folder: ") + title;
    if (folderResults.empty())
        return {};
    QString v = folderResults.front();
    folderResults.pop_front();
    return v;
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const QString &s : shown) {
        if (s.startsWith(QLatin1String("notice: ")))
            out << s.mid(8);
        else if (s.startsWith(QLatin1String("message: ")))
            out << s.mid(9);
    }
    return out;
}

void RecordingProgress::showPleaseWait(const QString &reason)
{
    events << QStringLiteral("wait: ") + reason;
    pleaseWait = reason;
    pleaseWaitShown = true;
}

void RecordingProgress::hidePleaseWait()
{
    events << QStringLiteral("unwait");
    pleaseWait.clear();
    pleaseWaitShown = false;
}

void RecordingProgress::showProgress() { events << QStringLiteral("show"); }

void RecordingProgress::setProgressText(const QString &wholeText)
{
    events << QStringLiteral("text: ") + wholeText;
    progressText = wholeText;
}

void RecordingProgress::hideProgress() { events << QStringLiteral("hide"); }

double FakeClock::monotonic() const
{
    // The clock interface reads time through a const method, yet each read must advance it.
    auto *self = const_cast<FakeClock *>(this);
    const double t = time;
    // With stepPerRead 0.5, successive reads give 0, 0.5, 1.0 and so on.
    self->time += stepPerRead;
    return t;
}

// Does not advance the clock; only monotonic() reads do.
double FakeClock::secondsSinceMidnight() const { return midnightOffset + time; }

bool RecordingHelp::show(const QString &helpFile, HelpPage page)
{
    // Each request is logged as the file plus the page tag, and the scripted result is returned
    // whatever was asked.
    opened << helpFile + (page == HelpPage::Index ? QStringLiteral("#index") : QStringLiteral("#contents"));
    return result;
}
