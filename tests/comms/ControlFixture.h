#pragma once

#include "DownloadFixture.h"
#include "comms/DownloadControl.h"
#include "runfiles/RunFileFormat.h"

#include <QDir>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

struct FakeWindow : DownloadWindow {
    QStringList events;
    int32_t mode = 0;     // the options dialog's answer
    int abortAtPoll = -1; // as RecordingView
    int polls = 0;
    bool pressed = false; // Abort pressed, seen at once

    void setCaption(const QString &caption) override { events << QStringLiteral("caption: ") + caption; }
    void setProgressText(const QString &) override {}
    bool abortRequested() override { return pressed || (abortAtPoll > 0 && ++polls >= abortAtPoll); }
    bool abortPending() const override { return pressed; }
    void showDownloading() override { events << QStringLiteral("downloading"); }
    int32_t askDownloadMode() override
    {
        events << QStringLiteral("options");
        return mode;
    }
    void hideWindow() override { events << QStringLiteral("hidden"); }
};

// The download window's logic over a TestLogger holding runs of the given
// lengths (a meter's runs of these types in the KM60 build), with the run
// folder in the test's tree.
struct ControlFixture : DownloadFixture {
    explicit ControlFixture(std::vector<int> lengths, Family family = Family::TK40, std::vector<int> types = {})
        : DownloadFixture(runsOf(lengths), 16, family), control(link, window)
    {
        logger.types = std::move(types);
        runFolder = tc.root() + QStringLiteral("/runs");
        QDir().mkpath(runFolder);
        setConfig("RunPath", runFolder);
        // Processing writes a run's notes afresh, as the decoders do.
        ctx().hooks.ConvertRawToRunData = [this](AppContext &c, int32_t run) {
            processed.push_back(run);
            c.store.run(run).Notes = QStringLiteral("Data was downloaded from device number 300. ");
        };
        EXPECT_TRUE(control.loadDirectory());
        port.writes.clear();
    }
    static std::vector<QByteArray> runsOf(const std::vector<int> &lengths)
    {
        std::vector<QByteArray> runs;
        for (size_t i = 0; i < lengths.size(); ++i)
            runs.push_back(patternRecords(lengths[i], int(i) + 1));
        return runs;
    }
    // Pretends that n runs of 10 records are in memory already.
    void loadRuns(int32_t n)
    {
        RunStore &s = ctx().store;
        ASSERT_TRUE(s.RawData.resize(10 * n));
        for (int32_t r = 1; r <= n; ++r) {
            s.NumRuns = r;
            s.run(r).RawStart = 10 * (r - 1);
            s.run(r).RawEnd = 10 * r - 1;
            ASSERT_TRUE(AllocateRunArray(ctx(), r));
        }
    }
    // The run file the device's records make.
    QByteArray runFile(int position) const
    {
        const QByteArray &records = logger.runs[size_t(position - 1)];
        std::array<uint8_t, 8> header{};
        std::memcpy(header.data(), records.constData(), 8);
        return runfile::encodeRecordRun(runfile::TK40Raw, header,
                                        reinterpret_cast<const uint8_t *>(records.constData()) + 8,
                                        int32_t(records.size() / 8 - 1));
    }
    QStringList savedFiles() const { return QDir(runFolder).entryList(QDir::Files, QDir::Name); }
    QStringList shown() { return tc.prompts().shown; }

    FakeWindow window;
    DownloadControl control;
    QString runFolder;
    std::vector<int32_t> processed;
};

