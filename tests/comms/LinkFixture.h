#pragma once

#include "FakeTransport.h"
#include "comms/SerialLink.h"
#include "core/ConfigFiles.h"
#include "core/RunStore.h"
#include "support/TestContext.h"

#include <map>

// A test's link: a fresh context of the family, a fake port behind the
// key CommPortName, and a clock that moves a little on every reading so
// that pauses end.
struct LinkFixture {
    explicit LinkFixture(Family family = Family::TK40)
        : tc(family), port(tc.services().clock),
          link(tc.ctx(), port, [] { return PortTable({PortEntry{0, QStringLiteral("/dev/ttyFAKE0"), {}, false}}); })
    {
        tc.services().clock.stepPerRead = 0.0005;
        setConfig("CommPortName", QStringLiteral("/dev/ttyFAKE0"));
        ClearCurrentRun(ctx(), true);
    }

    AppContext &ctx() { return tc.ctx(); }
    FakeClock &clock() { return tc.services().clock; }
    QStringList notices() { return tc.prompts().texts(); }
    void setConfig(const char *key, const QString &value)
    {
        SetConfigString(ctx(), ctx().paths.AnalysisCfgPath, QString::fromLatin1(key), value);
    }
    // The device answers a write equal to a key with the next of its
    // replies (the last repeats), after the delay.
    void answer(std::map<QByteArray, std::vector<QByteArray>> table, double delay = 0.002)
    {
        auto served = std::make_shared<std::map<QByteArray, size_t>>();
        port.device = [table = std::move(table), served, delay](FakeTransport &t, const QByteArray &w) {
            const auto it = table.find(w);
            if (it == table.end() || it->second.empty())
                return;
            size_t &i = (*served)[w];
            t.deliver(it->second[std::min(i, it->second.size() - 1)], delay);
            ++i;
        };
    }
    // The writes as one list of texts, for traces of commands.
    QList<QByteArray> writeList() const { return QList<QByteArray>(port.writes.begin(), port.writes.end()); }

    TestContext tc;
    FakeTransport port;
    SerialLink link;
};
