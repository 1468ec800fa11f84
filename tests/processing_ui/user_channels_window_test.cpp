#include "core/ChannelTable.h"
#include "core/ConfigFiles.h"
#include "core/UserVarsFile.h"
#include "core/ui/ScreenTwips.h"
#include "processing/ui/frmUserChannels.h"
#include "support/TestApplication.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A left click on the grid's cell, at twips `x` from the grid's left edge,
// as the mouse sends it: the press picks the row, the release acts.
void clickGrid(QTableWidget *grid, int row, double x)
{
    QWidget *port = grid->viewport();
    const int y = grid->visualItemRect(grid->item(row, 0)).center().y();
    const QPoint at(port->mapFrom(grid, QPoint(twipsToPixelsX(grid, x), 0)).x(), y);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, port->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(port, &e);
    }
}

QStringList visibleItems(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

} // namespace

// With a run loaded, the user inserts a channel through the name column's
// menu, types its formula in the grid and confirms: the file, the key and
// the reprocess follow.
TEST(frmUserChannels, InsertTypeAFormulaAndOkWithARunLoaded)
{
    ensureApplication();
    TestContext t(Family::TK40);
    AppContext &ctx = t.ctx();
    {
        QFile f(ctx.paths.UserVarsCfgPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(userVarsBytes({{"Slip", "VAR_08-VAR_10", false}}));
    }
    SetAvailableVars(ctx);
    ctx.store.NumRuns = 1;
    int reprocessed = 0;
    ctx.hooks.ReprocessAllRuns = [&](AppContext &) { ++reprocessed; };

    frmUserChannels w(ctx);
    w.show();
    EXPECT_EQ(w.windowTitle(), "User Defined Variables");
    QTableWidget *grid = w.MsGridUserChannels;
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "Slip");
    EXPECT_EQ(grid->item(0, 1)->text(), "VAR_08-VAR_10");
    EXPECT_EQ(grid->columnWidth(0), twipsToPixelsX(grid, 2500));
    EXPECT_EQ(w.MSFlexGridConstants->rowCount(), 16);
    EXPECT_EQ(w.MSFlexGridConstants->item(6, 0)->text(), "CAR_1");
    EXPECT_EQ(w.MSFlexGridVarNames->item(0, 0)->text(), "VAR_01");
    EXPECT_EQ(w.MSFlexGridVarNames->item(w.MSFlexGridVarNames->rowCount() - 1, 1)->text(), "U:Slip");

    // The empty row's formula cell opens nothing; its name cell the menu
    // without Edit.
    clickGrid(grid, 1, 4000);
    EXPECT_TRUE(w.NumberEditTxtBox->isHidden());
    clickGrid(grid, 1, 2400);
    ASSERT_TRUE(w.MnuUserChannels->isVisible());
    EXPECT_EQ(visibleItems(w.MnuUserChannels), (QStringList{"Insert Channel", "Delete Channel"}));
    w.MnuUserChannels->close();

    // Insert above Slip.
    clickGrid(grid, 0, 100);
    EXPECT_EQ(visibleItems(w.MnuUserChannels), (QStringList{"Edit Channel Name", "Insert Channel", "Delete Channel"}));
    t.prompts().inputs = {QString("Double Speed")};
    w.MnuUserChannels->findChild<QAction *>("MnuInsertChannel")->trigger();
    w.MnuUserChannels->close();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 0)->text(), "Double Speed");
    EXPECT_EQ(grid->item(1, 0)->text(), "Slip");
    EXPECT_EQ(w.MSFlexGridVarNames->item(w.MSFlexGridVarNames->rowCount() - 2, 1)->text(), "U:Double Speed");

    // Its formula typed in the grid's editor.
    clickGrid(grid, 0, 4000);
    ASSERT_FALSE(w.NumberEditTxtBox->isHidden());
    EXPECT_EQ(w.NumberEditTxtBox->text(), "");
    w.NumberEditTxtBox->setText("VAR_08*2");
    EXPECT_EQ(grid->item(0, 1)->text(), "VAR_08*2");
    emit w.NumberEditTxtBox->returnPressed();
    EXPECT_TRUE(w.NumberEditTxtBox->isHidden());

    t.prompts().answers = {Answer::Ok};
    w.OkayBtn->click();
    EXPECT_FALSE(w.isVisible());
    const auto saved = parseUserVars(TempDir::read(ctx.paths.UserVarsCfgPath));
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].Name, "Double Speed");
    EXPECT_EQ(saved[0].Formula, "VAR_08*2");
    EXPECT_EQ(GetConfig(ctx, ctx.paths.AnalysisCfgPath, "U:Double Speed"), -1);
    EXPECT_EQ(ctx.vars.FindVar("U:Double Speed"), 100);
    EXPECT_EQ(reprocessed, 1);

    // Opened again, it shows what was saved; Cancel writes nothing.
    const QByteArray before = TempDir::read(ctx.paths.UserVarsCfgPath);
    frmUserChannels again(ctx);
    again.show();
    EXPECT_EQ(again.MsGridUserChannels->item(0, 1)->text(), "VAR_08*2");
    clickGrid(again.MsGridUserChannels, 0, 100);
    again.MnuUserChannels->findChild<QAction *>("MnuDeleteChannel")->trigger();
    EXPECT_EQ(again.MsGridUserChannels->rowCount(), 2);
    again.CancelBtn->click();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(TempDir::read(ctx.paths.UserVarsCfgPath), before);
}
