#include "core/ErrorTrap.h"

#include "support/TestContext.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A procedure that reaches a partial result and then fails.
int failingProcedure(const AppContext &ctx)
{
    int result = 0;
    trapErrors(ctx, "FailingProcedure", [&] {
        result = 1;
        throw KvError(KvError::DivisionByZero, "Division by zero", "Analysis");
    });
    return result;
}

} // namespace

TEST(ErrorTrap, NormalBuildLeavesTheProcedureSilently)
{
    TestContext t;
    EXPECT_EQ(failingProcedure(t.ctx()), 1);
    EXPECT_TRUE(t.debugLog().isEmpty());
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST(ErrorTrap, DebugBuildWritesTheReportBlockAndLeaves)
{
    TestContext t;
    t.setDebug(true);
    EXPECT_EQ(failingProcedure(t.ctx()), 1);
    EXPECT_EQ(t.debugLog(), QByteArray("==============ERROR REPORT====================\r\n"
                                       "Error in FailingProcedure\r\n"
                                       "Error Description: Division by zero\r\n"
                                       "Error Number: 11\r\n"
                                       "Error Help Context: 0\r\n"
                                       "Error Last Dll: 0\r\n"
                                       "Error Source: Analysis\r\n"
                                       "==============ERROR REPORT====================\r\n"));
    EXPECT_TRUE(t.prompts().shown.isEmpty()) << "no message box follows a report";
}

TEST(ErrorTrap, DevelopmentModePassesTheFailureOnAndLogsNothing)
{
    TestContext t;
    t.setDebug(true);
    t.setInterp(true);
    EXPECT_THROW(failingProcedure(t.ctx()), KvError);
    t.ctx().DebugLog("anything");
    EXPECT_TRUE(t.debugLog().isEmpty());
}

TEST(ErrorTrap, StandardFailuresBecomeReportedErrors)
{
    TestContext t;
    t.setDebug(true);
    trapErrors(t.ctx(), "Indexing", [] { std::vector<int>().at(3); });
    EXPECT_TRUE(t.debugLog().contains("Error Number: 9\r\n"));
}

// A log that cannot be written (its folder missing, or a folder where the
// file should be) drops the lines: the procedure still leaves with what it
// had, nothing is made on disk and nobody is asked; once the log can be
// written again, the next line goes in whole.
TEST(DebugLog, UnwritableLogDropsTheLineAndTheProcedureGoesOn)
{
    for (const char *where : {"no-such-folder/Analysis.log", "a-folder"}) {
        SCOPED_TRACE(where);
        TestContext t;
        t.setDebug(true);
        const QString writable = t.ctx().paths.DebugLogPath;
        ASSERT_TRUE(QDir(t.root()).mkdir("a-folder"));
        const QStringList before = QDir(t.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        t.ctx().paths.DebugLogPath = t.root() + "/" + where;

        t.ctx().DebugLog("dropped");
        EXPECT_EQ(failingProcedure(t.ctx()), 1);
        EXPECT_EQ(QDir(t.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_TRUE(QDir(t.root() + "/a-folder").isEmpty());
        EXPECT_TRUE(t.prompts().shown.isEmpty());

        t.ctx().paths.DebugLogPath = writable;
        t.ctx().DebugLog("kept");
        EXPECT_EQ(t.debugLog(), QByteArray("kept\r\n"));
    }
}
