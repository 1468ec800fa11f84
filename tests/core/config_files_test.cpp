#include "core/ConfigFiles.h"

#include "support/TestContext.h"

#include <QFile>
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace {

QByteArray lines(std::initializer_list<const char *> ls)
{
    QByteArray out;
    for (const char *l : ls)
        out += QByteArray(l) + "\r\n";
    return out;
}

class ConfigFilesTest : public ::testing::Test {
protected:
    TestContext t;
    QString cfg() { return t.ctx().paths.AnalysisCfgPath; }
    QString car() { return t.ctx().paths.CarCfgPath; }
    void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray text(const QString &path) { return TempDir::read(path); }
};

} // namespace

TEST_F(ConfigFilesTest, ReadsFirstOccurrenceQuotedOrNotAndCaseSensitive)
{
    put(cfg(), lines({"\"RunPath\",\"C:\\runs, old\"", "Mass , 750.5", "\"Mass\",\"1\"", "\"mass\",\"2\""}));
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "RunPath"), QStringLiteral("C:\\runs, old"));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "Mass"), 750.5f);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "mass"), 2.0f);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "Missing"), 0.0f);
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "Missing"), QString());
    EXPECT_TRUE(t.prompts().shown.isEmpty());
}

TEST_F(ConfigFilesTest, SetConfigMovesTheKeyToTheEndAndDropsDuplicates)
{
    put(cfg(), lines({"\"A\",\"1\"", "\"B\",\"2\"", "\"C\",\"3\"", "\"B\",\"4\""}));
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "B", 0.25f));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\"", "\"C\",\"3\"", "\"B\",\"0.25\""}));
}

TEST_F(ConfigFilesTest, SetConfigStringReplacesEveryOccurrenceInPlaceOrAppends)
{
    put(cfg(), lines({"\"A\",\"1\"", "\"B\",\"2\"", "\"C\",\"3\"", "\"B\",\"4\""}));
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "B", "x y"));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\"", "\"B\",\"x y\"", "\"C\",\"3\"", "\"B\",\"x y\""}));
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "D", "new"));
    EXPECT_TRUE(text(cfg()).endsWith("\"D\",\"new\"\r\n"));
}

TEST_F(ConfigFilesTest, EmptyKeyDropsOnlyThatPair)
{
    put(cfg(), lines({"\"A\",\"1\"", "\"\",\"lost\"", "\"C\",\"3\""}));
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "Z", 1));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\"", "\"C\",\"3\"", "\"Z\",\"1\""}));
}

TEST_F(ConfigFilesTest, ThousandKeysSurviveARewrite)
{
    QByteArray many;
    for (int i = 0; i < 1000; ++i)
        many += "\"K" + QByteArray::number(i) + "\",\"" + QByteArray::number(i) + "\"\r\n";
    put(cfg(), many);
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "K500", -1));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K999"), 999);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K0"), 0);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K500"), -1);
    EXPECT_EQ(parseConfigText(text(cfg())).size(), 1000u);
}

TEST_F(ConfigFilesTest, NumbersAreWrittenWithAPointUnderADecimalCommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "Quarter", 0.25f));
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "Tiny", 1e-5f));
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(text(cfg()), lines({"\"Quarter\",\"0.25\"", "\"Tiny\",\"0.00001\""}));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "Quarter"), 0.25f);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "Tiny"), 1e-5f);
}

TEST_F(ConfigFilesTest, WritersNeedAReadableWriteableAnalysisFile)
{
    put(car(), lines({"\"Mass\",\"700\""}));
    QFile(cfg()).setPermissions(QFileDevice::ReadOwner);
    EXPECT_FALSE(SetConfig(t.ctx(), car(), "Mass", 900));
    EXPECT_FALSE(SetConfigString(t.ctx(), car(), "Mass", "900"));
    EXPECT_EQ(text(car()), lines({"\"Mass\",\"700\""}));

    QFile(cfg()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(cfg());
    EXPECT_FALSE(SetConfig(t.ctx(), car(), "Mass", 900));
    EXPECT_FALSE(QFile::exists(cfg())) << "the guard must not create the analysis file";
}

TEST_F(ConfigFilesTest, RefusesKeysAndValuesThatCannotBeReadBack)
{
    put(cfg(), lines({"\"A\",\"1\""}));
    EXPECT_FALSE(SetConfigString(t.ctx(), cfg(), "B", "say \"hi\""));
    EXPECT_FALSE(SetConfigString(t.ctx(), cfg(), "B", "two\r\nlines"));
    EXPECT_FALSE(SetConfig(t.ctx(), cfg(), "B\"", 1));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\""}));
}

TEST_F(ConfigFilesTest, MissingFileIsReportedOnceAndCreatedEmpty)
{
    const QString missing = t.ctx().paths.configurationFolder() + "/TK40_Other.cfg";
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), missing, "A"), 0);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), missing, "A"), 0);
    ASSERT_EQ(t.prompts().shown.size(), 1);
    EXPECT_EQ(t.prompts().shown[0], "notice: A system file cannot be found\r\n" + missing);

    const QString missing2 = t.ctx().paths.configurationFolder() + "/TK40_Other2.cfg";
    EXPECT_EQ(GetConfigString(t.ctx(), missing2, "A"), QString());
    EXPECT_EQ(t.prompts().shown.last(), "notice: A system file cannot be found" + missing2);
}

TEST_F(ConfigFilesTest, RemoveUserVarsKeepsEverythingElse)
{
    put(cfg(), lines({"\"U:Ratio\",\"-1\"", "\"Speed [kph]\",\"-1\"", "\"U:Other\",\"0\"", "\"RunPath\",\"x\""}));
    t.setDebug(true);
    RemoveUserVarsFromConfig(t.ctx());
    EXPECT_EQ(text(cfg()), lines({"\"Speed [kph]\",\"-1\"", "\"RunPath\",\"x\""}));
    EXPECT_TRUE(t.debugLog().contains("U:Ratioremoved from the config file\r\n"));
}

TEST_F(ConfigFilesTest, GetConfigStringLogsWhatItRead)
{
    put(cfg(), lines({"\"RunPath\",\"/data\""}));
    t.setDebug(true);
    GetConfigString(t.ctx(), cfg(), "RunPath");
    GetConfigString(t.ctx(), cfg(), "Nope");
    const QByteArray log = t.debugLog();
    EXPECT_TRUE(log.contains("Get config string from: " + cfg().toUtf8() + " : RunPath=/data\r\n"));
    EXPECT_TRUE(log.contains("Can't find Nope in the config file!\r\n"));
}

TEST_F(ConfigFilesTest, ReadersFollowTheRunsCarFileWritersNever)
{
    put(car(), lines({"\"Mass\",\"750\"", "\"Name\",\"build\""}));
    const QString runCar = t.write("cars/run.car", lines({"\"Mass\",\"900\"", "\"Name\",\"run\""}));
    t.ctx().CarCfgOverride = runCar;
    EXPECT_EQ(GetConfig(t.ctx(), car(), "Mass"), 900.0f);
    EXPECT_EQ(GetConfigString(t.ctx(), car(), "Name"), "run");
    EXPECT_EQ(GetConfig(t.ctx(), cfg(), "Mass"), 0.0f) << "other files are read as named";
    ASSERT_TRUE(SetConfig(t.ctx(), car(), "Mass", 1000));
    EXPECT_EQ(text(runCar), lines({"\"Mass\",\"900\"", "\"Name\",\"run\""}));
    EXPECT_EQ(text(car()), lines({"\"Name\",\"build\"", "\"Mass\",\"1000\""}));

    // A car file that has gone is not created again; the build's file is read.
    QFile::remove(runCar);
    EXPECT_EQ(GetConfig(t.ctx(), car(), "Mass"), 1000.0f);
    EXPECT_FALSE(QFile::exists(runCar));
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    t.ctx().CarCfgOverride.clear();
    EXPECT_EQ(GetConfigString(t.ctx(), car(), "Name"), "build");
}
