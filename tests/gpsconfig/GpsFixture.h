#pragma once

#include "FakeLink.h"
#include "Receiver.h" // tools/devsim
#include "gpsconfig/Nav5CommsRoutines.h"

#include <QStringList>
#include <memory>

// The status bar's first panel as the operations fill it.
struct RecordingStatus : StatusSink {
    QStringList events; // "show: text", "clear"
    QString shown;      // what the panel holds now
    void ShowStatus(const QString &text) override
    {
        events << QStringLiteral("show: ") + text;
        shown = text;
    }
    void ClearStatus() override
    {
        events << QStringLiteral("clear");
        shown.clear();
    }
};

// The GPS tool's operations over a fake line on the fake clock, the line's
// one port numbered 1; a receiver behind it when one is attached.
struct GpsFixture {
    GpsFixture()
    {
        comms.ports = PortTable({PortEntry{0, QString::fromLatin1(FakeLink::kPort), QStringLiteral("GPS")}});
        comms.SelectedPort = 1;
        comms.setStatusSink(&status);
    }
    // The simulated receiver (the one devsim serves) behind the line.
    devsim::Receiver &attach(devsim::ReceiverOptions options = {})
    {
        receiver = std::make_unique<devsim::Receiver>(options);
        link.device = receiver.get();
        return *receiver;
    }
    // A receiver whose four ports are at `baud`, quiet unless told otherwise.
    static devsim::ReceiverOptions receiverAt(int baud, bool output = false)
    {
        devsim::ReceiverOptions o;
        o.config.portBaud = {baud, baud, baud, baud};
        o.output = output;
        return o;
    }
    devsim::Receiver &attachAt(int baud, bool output = false) { return attach(receiverAt(baud, output)); }
    // The host's port open at `baud`, as an earlier ConnectAtBaud leaves it.
    void openAt(int baud)
    {
        link.setLineRate(baud);
        link.open(QString::fromLatin1(FakeLink::kPort));
    }

    FakeClock clock;
    ClockPump events{clock};
    ScriptedPrompts prompts;
    RecordingProgress progress;
    FakeSystem system;
    FakeLink link{clock};
    Nav5CommsRoutines comms{link, Services{&prompts, &progress, &clock, &system, &events, nullptr}};
    RecordingStatus status;
    std::unique_ptr<devsim::Receiver> receiver;
};
