/*
 * Tests the file helpers against a temporary folder from TestContext. FileExists trims the
 * caller's path, rewrites it in place and accepts folders; FileReadable and FileWriteable probe
 * access without creating anything; ExtractFileName cuts a bare name from a path. In debug mode, a
 * missing file leaves a line in the debug log.
 */
#include "core/FileChecks.h"

#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(FileChecks, FileExistsCleansTheCallersPath)
{
    TestContext t;
    const QString file = t.write("a.run", "x");
    // Spaces and quotes around the path are stripped, and the cleaned path is written back into
    // the argument, so the test passes a variable rather than a constant.
    QString quoted = "  \"" + file + "\"  ";
    EXPECT_TRUE(FileExists(t.ctx(), quoted));
    EXPECT_EQ(quoted, file);

    // Everything from the first NUL character on is dropped too, and the shortened path is written
    // back.
    QString withNul = file + QChar(0) + "garbage";
    EXPECT_TRUE(FileExists(t.ctx(), withNul));
    EXPECT_EQ(withNul, file);

    QString folder = t.root();
    EXPECT_TRUE(FileExists(t.ctx(), folder)) << "folders count";
    // Stripping the spaces and quotes leaves an empty path, which is not found.
    QString empty = "  \"\" ";
    EXPECT_FALSE(FileExists(t.ctx(), empty));
}

TEST(FileChecks, MissingFileIsLoggedInDebugMode)
{
    TestContext t;
    t.setDebug(true);
    EXPECT_FALSE(FileExists(t.ctx(), QStringLiteral("/no/such/file")));
    EXPECT_TRUE(t.debugLog().contains("/no/such/file cannot be found, sorry!\r\n"));
}

TEST(FileChecks, ReadableAndWriteable)
{
    TestContext t;
    const QString file = t.write("a.cfg", "x");
    EXPECT_TRUE(FileReadable(t.ctx(), file));
    EXPECT_TRUE(FileWriteable(t.ctx(), file));

    QFile(file).setPermissions(QFileDevice::ReadOwner);
    EXPECT_TRUE(FileReadable(t.ctx(), file));
    EXPECT_FALSE(FileWriteable(t.ctx(), file)) << "read-only";

    // A save killed after the test must not leave an empty file behind.
    const QString fresh = t.root() + "/new.cfg";
    // new.cfg does not exist yet, so it cannot be read, but the folder allows it to be created.
    EXPECT_FALSE(FileReadable(t.ctx(), fresh));
    EXPECT_TRUE(FileWriteable(t.ctx(), fresh));
    EXPECT_FALSE(QFile::exists(fresh)) << "the test creates nothing";

    EXPECT_FALSE(FileReadable(t.ctx(), t.root())) << "a folder does not open for reading";
    EXPECT_FALSE(FileWriteable(t.ctx(), t.root() + "/missing-folder/x.cfg"));
}

TEST(ExtractFileName, CutsTheLastComponentBeforeItsFirstDot)
{
    // Both separators count. A name with no separator is returned whole, dots included. After a
    // separator, only the text before the first dot is kept. An empty path gives No Name, but a
    // trailing separator gives an empty name.
    const struct { const char *in; const char *out; } cases[] = {
        {"", "No Name"},
        {"run.one.run", "run.one.run"},
        {"C:\\data\\run.one.run", "run"},
        {"/home/me/runs/lap 3.run", "lap 3"},
        {"/x/Configuration/TK40_Analysis.cfg", "TK40_Analysis"},
        {"mixed\\sep/name", "name"},
        {"/folder/", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExtractFileName(c.in), QString(c.out)) << c.in;
}
