#pragma once

#include "LinkFixture.h"
#include "TestLogger.h"
#include "comms/AdaptiveDownload.h"
#include "comms/RunDirectory.h"

// A view that records what the download showed and presses Abort when told.
struct RecordingView : DownloadView {
    QStringList captions;
    QStringList progress;
    int polls = 0;
    int abortAtPoll = -1; // Abort is seen from this poll on (1-based); -1 never

    void setCaption(const QString &caption) override { captions << caption; }
    void setProgressText(const QString &text) override { progress << text; }
    bool abortRequested() override { return abortAtPoll > 0 && ++polls >= abortAtPoll; }
};

// A link with a TestLogger behind it.
struct DownloadFixture : LinkFixture {
    explicit DownloadFixture(std::vector<QByteArray> runs, int packetSize = 0) : LinkFixture(Family::TK40)
    {
        logger.runs = std::move(runs);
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

    TestLogger logger;
    RecordingView view;
};
