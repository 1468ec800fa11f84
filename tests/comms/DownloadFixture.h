#pragma once

#include "LinkFixture.h"
#include "TestLogger.h"
#include "comms/AdaptiveDownload.h"
#include "comms/RunDirectory.h"

#include <memory>

// A view that records what the download showed and presses Abort when told:
// at a poll between packets, or at any moment (pressed, e.g. from the
// pump's yields in the middle of a wait).
struct RecordingView : DownloadView {
    QStringList captions;
    QStringList progress;
    int polls = 0;
    int abortAtPoll = -1; // Abort is seen from this poll on (1-based); -1 never
    bool pressed = false;

    void setCaption(const QString &caption) override { captions << caption; }
    void setProgressText(const QString &text) override { progress << text; }
    bool abortRequested() override { return pressed || (abortAtPoll > 0 && ++polls >= abortAtPoll); }
    bool abortPending() const override { return pressed; }
};

// A link with a TestLogger behind it (a meter in the KM60 build).
struct DownloadFixture : LinkFixture {
    explicit DownloadFixture(std::vector<QByteArray> runs, int packetSize = 0, Family family = Family::TK40)
        : LinkFixture(family)
    {
        logger.runs = std::move(runs);
        logger.meter = family == Family::KM60;
        logger.attach(port);
        if (packetSize > 0)
            SetConfig(ctx(), ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount"), float(packetSize));
    }
    // The run at a directory position as the directory gives it.
    DirectoryRun entry(int position) const
    {
        const int length = int(logger.runs[size_t(position - 1)].size() / 8);
        return DirectoryRun{position, position - 1, 0, 0, length, {}};
    }
    DownloadResult download(int position = 1) { return AdaptiveDownloadRun(link, entry(position), view); }
    // The records of run r in the store: its RawHeader, then its rows.
    QByteArray stored(int32_t r)
    {
        const RunRecord &run = ctx().store.run(r);
        QByteArray b(reinterpret_cast<const char *>(run.RawHeader.data()), 8);
        for (int32_t i = run.RawStart; i <= run.RawEnd; ++i)
            b += QByteArray(reinterpret_cast<const char *>(ctx().store.RawData.record(i)), 8);
        return b;
    }
    float packetCount() { return GetConfig(ctx(), ctx().paths.AnalysisCfgPath, QStringLiteral("PacketCount")); }
    // Presses Abort `after` seconds into the wait for the packet with this
    // number (from 0, resends counted); the time of the press.
    void pressAbortInWait(int packet, double after, bool &pressedFlag, double &pressedAt)
    {
        auto waitFrom = std::make_shared<double>(-1);
        tc.services().events.onYield = [this, packet, after, waitFrom, &pressedFlag, &pressedAt] {
            if (*waitFrom < 0 && logger.packetsSent > packet)
                *waitFrom = clock().time;
            if (*waitFrom >= 0 && !pressedFlag && clock().time - *waitFrom >= after) {
                pressedFlag = true;
                pressedAt = clock().time;
            }
        };
    }
    // Notes the time at which the host first writes "A" (aWrittenAt, -1
    // until it does).
    void watchForA()
    {
        auto device = port.device;
        port.device = [this, device](FakeTransport &t, const QByteArray &w) {
            if (w == "A" && m_aAt < 0)
                m_aAt = t.now();
            device(t, w);
        };
    }
    double aWrittenAt() const { return m_aAt; }

    TestLogger logger;
    RecordingView view;

private:
    double m_aAt = -1;
};
