/*
 * Runs a full download from the KM60 build's main window against a simulated meter holding two
 * summary run files and one continuous run. The menu action opens the download window modally. A
 * timer callback picks every run once the list is ready. After the window returns, the test checks
 * the store and the summary explorer that opened.
 */
#include "comms/ui/frmDownloadControl.h"
#include "comms_devsim/DevsimLink.h"
#include "core/ConfigFiles.h"
#include "core/ui/QtServices.h"
#include "core/ui/frmMain.h"
#include "processing/ProcessDriver.h"
#include "results/ui/SummaryWindows.h"
#include "results/ui/frmKm60SummaryData.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

// The KM60 build's Meter > Download Data against the simulated meter: the
// user picks two summary runs and a continuous one; the continuous run is
// processed into the store and the summary results explorer opens with the
// two summary runs in its tree.
TEST(frmDownloadControl, MeterDownloadOpensTheExplorerWithTheSummaryRuns)
{
    ensureApplication();
    QtEventPump pump;
    devsim::Options o;
    o.kind = devsim::Kind::KM60Meter;
    o.runFiles << QStringLiteral(VELMORA_EXAMPLES "/km60_quarter_mile_imperial.run")
               << QStringLiteral(VELMORA_EXAMPLES "/km60_over_distance_metric.run");
    o.runs.push_back(deviceRun(400));
    DevsimLink d(o, Family::KM60, &pump);
    ASSERT_FALSE(d.path.isEmpty()) << d.sim.errorString().toStdString();
    // The processing hooks are installed on the context so that the downloaded continuous run is
    // processed, which the Length check below relies on.
    installProcessingHooks(*d.ctx);
    // The meter's vehicle 0, which a downloaded run is processed with.
    SetConfig(*d.ctx, d.ctx->paths.CarCfgPath, QStringLiteral("Car0Mass"), 1200);

    MainWindowParts parts;
    parts.windows["frmDownloadControl"] = [&d](AppContext &, QWidget *owner) -> QWidget * {
        return new frmDownloadControl(*d.link, owner);
    };
    installSummaryWindows(*d.ctx, parts);
    frmMain main(*d.ctx, std::move(parts));
    main.load();
    main.show();
    QAction *download = main.item("mnuLoggerDownload");
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isEnabled());
    EXPECT_EQ(main.item("mnuLogger")->text(), QStringLiteral("Meter"));

    QStringList listed;
    std::function<void()> pick = [&] {
        auto *w = qobject_cast<frmDownloadControl *>(QApplication::activeModalWidget());
        // Re-queues itself every 20 ms until the modal download window lists all three runs and
        // Download is enabled. It is queued before the trigger, so it runs inside the window's
        // event loop.
        if (!w || w->RunListBox->count() < 3 || !w->DownloadBtn->isEnabled()) {
            QTimer::singleShot(20, pick);
            return;
        }
        for (int i = 0; i < w->RunListBox->count(); ++i) {
            listed << w->RunListBox->item(i)->text();
            w->RunListBox->item(i)->setSelected(true);
        }
        w->DownloadBtn->click();
    };
    QTimer::singleShot(0, pick);
    // A 60 s guard closes whatever modal window is still open, so a stalled download cannot keep
    // trigger from returning.
    QTimer::singleShot(60000, &main, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close(); // never left hanging
    });
    // The modal window runs inside this call, so the checks below see the finished download.
    download->trigger();

    EXPECT_EQ(listed, (QStringList{"Run: 1 'Quarter Mile' Run ", "Run: 2 'Time Over Distance' Run ",
                                   "Run: 3  Continuous Run, 400 samples"}));
    EXPECT_TRUE(d.notices().isEmpty()) << d.notices().join('\n').toStdString();
    EXPECT_EQ(d.ctx->store.NumRuns, 1);
    EXPECT_GT(d.ctx->store.run(1).Length, 0) << "processed";
    EXPECT_EQ(d.ctx->store.SummaryRunList.size(), 3u);

    auto *explorer = dynamic_cast<frmKm60SummaryData *>(d.ctx->windows.loaded(QStringLiteral("frmKm60SummaryData")));
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->isVisible());
    ASSERT_EQ(explorer->RunTree->topLevelItemCount(), 3);
    EXPECT_EQ(explorer->RunTree->topLevelItem(0)->text(0), QStringLiteral("Quarter Mile (1)"));
    EXPECT_EQ(explorer->RunTree->topLevelItem(2)->text(0), QStringLiteral("Over Distance (1)"));
    EXPECT_EQ(d.ctx->windows.loaded(QStringLiteral("frmDownloadControl")), nullptr) << "the window has closed";

    // Closing the MDI subwindows and handling the resulting events lets the explorer go before
    // main and the simulated link are destroyed.
    main.mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
}
