#pragma once

#include "comms/FakeTransport.h"
#include "reflash/HexLoader.h"
#include "reflash/MeterUpgrader.h"

#include "core/ScriptedServices.h"

#include <QStringList>
#include <vector>

// Every message box's text in order, whatever its title and icon.
inline QStringList said(const ScriptedPrompts &prompts)
{
    QStringList out;
    for (const QString &s : prompts.shown)
        if (s.startsWith(QLatin1String("message: ")) || s.startsWith(QLatin1String("ask: ")))
            out << s.mid(s.indexOf(QLatin1String(": ")) + 2);
    return out;
}

// The pause on the test's fake clock, keeping every pause asked for.
class RecordingPause : public reflash::PauseTimer {
public:
    explicit RecordingPause(FakeClock &clock) : m_clock(clock) {}
    std::vector<double> pauses;
    void pause(double seconds) override
    {
        pauses.push_back(seconds);
        m_clock.time += seconds;
    }

private:
    FakeClock &m_clock;
};

// The progress window and KmUpgrader's window: every caption in order.
class RecordingReflashView : public reflash::ReflashView, public reflash::KmUpgraderView {
public:
    QStringList captions;
    int maximum = -1;
    int value = -1;
    bool closeEnabled = true;
    bool upgradeEnabled = true;
    std::vector<bool> closeStates; // every change of CloseBtn
    void setProgressText(const QString &text) override { captions << text; }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressValue(int v) override { value = v; }
    void setCloseEnabled(bool e) override
    {
        closeEnabled = e;
        closeStates.push_back(e);
    }
    void setUpgradeEnabled(bool e) override { upgradeEnabled = e; }
};

// A loader behind the fake port: the entry answered, then each record line
// answered once its last character has come, from the answers given (the
// rest "."; the end-of-file record "S").
struct ScriptedLoader {
    QByteArray entry = "FM";
    QByteArray entryAnswer = "Y";  // empty: silence
    QByteArray versionAnswer;      // the answer to "V" (the KM60's second chance)
    QByteArray secondEntryAnswer;  // the answer to the entry after "V"
    std::vector<QByteArray> records;
    std::vector<QByteArray> answers; // per record line; missing: "." or "S"
    bool inLoader = false;
    bool versionSeen = false;
    QByteArray collected;
    size_t next = 0;

    void install(FakeTransport &port)
    {
        port.device = [this](FakeTransport &p, const QByteArray &bytes) {
            for (char c : bytes)
                take(p, c);
        };
    }
    void take(FakeTransport &p, char c)
    {
        collected.append(c);
        if (!inLoader) {
            if (c == 'V') {
                versionSeen = true;
                collected.clear();
                if (!versionAnswer.isEmpty())
                    p.deliver(versionAnswer, 0.01);
                return;
            }
            if (collected.endsWith(entry)) {
                collected.clear();
                const QByteArray a = versionSeen ? secondEntryAnswer : entryAnswer;
                if (!a.isEmpty())
                    p.deliver(a, 0.002);
                inLoader = a.startsWith('Y');
            }
            return;
        }
        if (next < records.size() && collected == records[next]) {
            QByteArray a = next < answers.size() ? answers[next] : QByteArray();
            if (a.isEmpty())
                a = records[next] == ":00000001FF" ? "S" : ".";
            if (a != "-")
                p.deliver(a, 0.002);
            collected.clear();
            ++next;
        }
    }
};
