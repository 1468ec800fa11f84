#pragma once

#include "core/Services.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

// Scripted stand-ins for the interactive services: they record what the user
// would have seen and answer from a script. Tests use them, and so do the
// command-line tools, which prompt nobody.

class ScriptedPrompts : public Prompts {
public:
    // Every prompt as "notice: text", "message: text", "ask: text", "input: prompt",
    // "open: title", "save: title", "folder: title".
    QStringList shown;

    std::deque<Answer> answers;          // for ask(); default below when empty
    Answer defaultAnswer = Answer::No;
    std::deque<std::optional<QString>> inputs;
    std::deque<QStringList> openResults; // empty list = cancelled
    std::deque<QString> saveResults;
    std::vector<FileDialogSpec> saveDialogs; // every save dialog shown, in order
    std::deque<QString> folderResults;

    void notice(const QString &text) override;
    void message(const QString &text) override;
    Answer ask(const QString &text, const QString &title, Buttons buttons, Icon icon) override;
    std::optional<QString> input(const QString &prompt, const QString &title,
                                 const QString &defaultText) override;
    QStringList openFiles(const FileDialogSpec &dialog) override;
    QString saveFile(const FileDialogSpec &dialog) override;
    QString chooseFolder(const QString &title, const QString &start) override;

    // The texts of the notices and messages only, in order.
    QStringList texts() const;
};

class RecordingProgress : public ProgressDisplay {
public:
    QStringList events; // "wait: reason", "unwait", "show", "text: ...", "hide"
    QString pleaseWait; // reason shown now, empty when hidden
    bool pleaseWaitShown = false;
    QString progressText;
    QString progressCaption;
    bool animated = false; // style of the last progress window
    bool topMost = false;

    void showPleaseWait(const QString &reason) override;
    void hidePleaseWait() override;
    void showProgress() override;
    void setProgressText(const QString &wholeText) override;
    void hideProgress() override;
    void setProgressStyle(bool animate, bool keepOnTop) override { animated = animate; topMost = keepOnTop; }
    void setProgressCaption(const QString &caption) override { progressCaption = caption; }
};

// A clock that stands still unless moved; each monotonic() read can advance
// it by a step so that waiting loops end.
class FakeClock : public Clock {
public:
    double time = 0;        // monotonic seconds
    double midnightOffset = 36000; // secondsSinceMidnight() = offset + time
    double stepPerRead = 0;
    QDateTime fixedNow = QDateTime(QDate(2026, 1, 1), QTime(10, 0));

    double monotonic() const override;
    double secondsSinceMidnight() const override;
    QDateTime now() const override { return fixedNow; }
};

class FakeSystem : public SystemQueries {
public:
    MemoryStatus mem{8LL << 30, 4LL << 30, 16LL << 30, 12LL << 30};
    std::optional<OsVersionInfo> version = OsVersionInfo{2, {}, 10, 0, QStringLiteral("19045")};
    int cpuType = 586;
    QString cpuName = QStringLiteral("Test CPU");
    int biasMinutes = 0;
    std::vector<VolumeInfo> volumeList;

    MemoryStatus memory() const override { return mem; }
    std::optional<OsVersionInfo> osVersion() const override { return version; }
    int processorType() const override { return cpuType; }
    QString processorName() const override { return cpuName; }
    int timeZoneBiasMinutes() const override { return biasMinutes; }
    std::vector<VolumeInfo> volumes() const override { return volumeList; }
};

class CountingEventPump : public EventPump {
public:
    int yields = 0;
    int idles = 0;
    // Runs at every yield, as the events a real pump would deliver.
    std::function<void()> onYield;
    void yield() override
    {
        ++yields;
        if (onYield)
            onYield();
    }
    void idle(int) override { ++idles; ++yields; }
};

class RecordingHelp : public HelpViewer {
public:
    QStringList opened;
    bool result = true;
    bool show(const QString &helpFile, HelpPage page) override;
};

// A complete set of scripted services owned in one place.
struct ScriptedServices {
    ScriptedPrompts prompts;
    RecordingProgress progress;
    FakeClock clock;
    FakeSystem system;
    CountingEventPump events;
    RecordingHelp help;

    Services services() { return {&prompts, &progress, &clock, &system, &events, &help}; }
};
