/*
 * Tests the quoted, comma-separated config reader and writers. GetConfig and GetConfigString read
 * the first occurrence of a case-sensitive key, and SetConfig moves a number to the end and drops
 * duplicates. SetConfigString replaces a text in place or appends it, and RemoveUserVarsFromConfig
 * drops the U: keys. Each test gets a fresh TestContext through the fixture, and lines builds file
 * text with CRLF line ends as the writers emit it. Other cases cover locale-independent numbers,
 * permission guards, refused texts, missing files, the run's car override, byte-for-byte kept
 * pairs, number round-trips, and Windows-1252 versus UTF-8 text.
 */
#include "core/ConfigFiles.h"

#include "support/TestContext.h"

#include <QFile>
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Every entry gets CRLF, the last one included, matching what the writers produce.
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
    // A quoted value may hold a comma and an unquoted pair is trimmed. The first Mass wins over
    // the later one, and mass is a separate key.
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
    // B appears twice; afterwards the file holds a single B, moved to the end with the new value.
    put(cfg(), lines({"\"A\",\"1\"", "\"B\",\"2\"", "\"C\",\"3\"", "\"B\",\"4\""}));
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "B", 0.25f));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\"", "\"C\",\"3\"", "\"B\",\"0.25\""}));
}

TEST_F(ConfigFilesTest, SetConfigStringReplacesEveryOccurrenceInPlaceOrAppends)
{
    // SetConfigString keeps both B lines and rewrites each one where it stands.
    put(cfg(), lines({"\"A\",\"1\"", "\"B\",\"2\"", "\"C\",\"3\"", "\"B\",\"4\""}));
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "B", "x y"));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\"", "\"B\",\"x y\"", "\"C\",\"3\"", "\"B\",\"x y\""}));
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "D", "new"));
    EXPECT_TRUE(text(cfg()).endsWith("\"D\",\"new\"\r\n"));
}

TEST_F(ConfigFilesTest, EmptyKeyDropsOnlyThatPair)
{
    // Any rewrite loses the pair with the empty key, even though the key being set is unrelated.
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
    // All 1000 pairs survive: K500 is moved to the end rather than added a second time.
    ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "K500", -1));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K999"), 999);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K0"), 0);
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), cfg(), "K500"), -1);
    EXPECT_EQ(parseConfigText(text(cfg())).size(), 1000u);
}

TEST_F(ConfigFilesTest, NumbersAreWrittenWithAPointUnderADecimalCommaLocale)
{
    // Both the Qt default locale and the C locale use a decimal comma while writing and are
    // restored before the checks. The file must still hold a point and no exponent, so 1e-5 is
    // written as 0.00001.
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
    // A read-only analysis file blocks writes to the car file as well.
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
    // A quote, CR or LF in a value or key is refused, and the file is left unchanged.
    EXPECT_FALSE(SetConfigString(t.ctx(), cfg(), "B", "say \"hi\""));
    EXPECT_FALSE(SetConfigString(t.ctx(), cfg(), "B", "two\r\nlines"));
    EXPECT_FALSE(SetConfig(t.ctx(), cfg(), "B\"", 1));
    EXPECT_EQ(text(cfg()), lines({"\"A\",\"1\""}));
}

TEST_F(ConfigFilesTest, MissingFileIsReportedOnceAndCreatedEmpty)
{
    const QString missing = t.ctx().paths.configurationFolder() + "/TK40_Other.cfg";
    // The first read of a missing file shows a notice and creates the file empty. The second read
    // finds that file, so only one notice is shown.
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), missing, "A"), 0);
    EXPECT_TRUE(QFile::exists(missing));
    EXPECT_FLOAT_EQ(GetConfig(t.ctx(), missing, "A"), 0);
    ASSERT_EQ(t.prompts().shown.size(), 1);
    EXPECT_EQ(t.prompts().shown[0], "notice: A system file cannot be found\r\n" + missing);

    const QString missing2 = t.ctx().paths.configurationFolder() + "/TK40_Other2.cfg";
    EXPECT_EQ(GetConfigString(t.ctx(), missing2, "A"), QString());
    // GetConfigString's notice has no CRLF between the text and the path, unlike GetConfig's.
    EXPECT_EQ(t.prompts().shown.last(), "notice: A system file cannot be found" + missing2);
}

TEST_F(ConfigFilesTest, RemoveUserVarsKeepsEverythingElse)
{
    put(cfg(), lines({"\"U:Ratio\",\"-1\"", "\"Speed [kph]\",\"-1\"", "\"U:Other\",\"0\"", "\"RunPath\",\"x\""}));
    t.setDebug(true);
    RemoveUserVarsFromConfig(t.ctx());
    EXPECT_EQ(text(cfg()), lines({"\"Speed [kph]\",\"-1\"", "\"RunPath\",\"x\""}));
    // The debug line joins the key and the text with no space between them.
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
    // The override sends reads of the car path to the run's car file, while writes still go to the
    // build's car file.
    t.ctx().CarCfgOverride = runCar;
    EXPECT_EQ(GetConfig(t.ctx(), car(), "Mass"), 900.0f);
    EXPECT_EQ(GetConfigString(t.ctx(), car(), "Name"), "run");
    EXPECT_EQ(GetConfig(t.ctx(), cfg(), "Mass"), 0.0f) << "other files are read as named";
    ASSERT_TRUE(SetConfig(t.ctx(), car(), "Mass", 1000));
    EXPECT_EQ(text(runCar), lines({"\"Mass\",\"900\"", "\"Name\",\"run\""}));
    EXPECT_EQ(text(car()), lines({"\"Name\",\"build\"", "\"Mass\",\"1000\""}));

    // A car file that has gone is not created again; the build's file is read.
    QFile::remove(runCar);
    // With the override's file gone, reads fall back to the build's car file, which holds the 1000
    // written earlier.
    EXPECT_EQ(GetConfig(t.ctx(), car(), "Mass"), 1000.0f);
    EXPECT_FALSE(QFile::exists(runCar));
    EXPECT_TRUE(t.prompts().shown.isEmpty());

    t.ctx().CarCfgOverride.clear();
    EXPECT_EQ(GetConfigString(t.ctx(), car(), "Name"), "build");
}

// A rewrite writes every pair it does not change back as it was read. Here
// an unquoted key holding a quote, then a key with no value at the end: both
// would be renamed or merged if written back in the quoted form.
TEST_F(ConfigFilesTest, RewriteKeepsUnchangedPairsByteForByte)
{
    // The file ends with a key that has no value.
    put(cfg(), "e\"\re\ne");
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "e"), QString());
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "x", "1"));
    // Each kept pair gets a CRLF ending, and the key with no value is written with an empty quoted
    // value; both read back as before.
    EXPECT_EQ(text(cfg()), "e\"\re\r\ne,\"\"\r\n\"x\",\"1\"\r\n");
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "e"), QString());
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "e\""), "e");
}

TEST_F(ConfigFilesTest, OddPairsReadTheSameAfterEveryWriter)
{
    // Each entry is one pair as some writer left it; the last two are cut
    // short by the end of the file (its quote never closed, or no value).
    const QList<QByteArray> odd = {
        "A\"B , plain",         "\"Q\"junk,\"v\"junk", "\"Split\"\r\n\"lines\"", "k,v,k2,v2",
        "\"comma, inside\",\"x\"", "\"blanks\" , \"around\" ", "Blank, ,", "\"VT\",\x0b",
    };
    const QList<QByteArray> ends = {"\"open,\"never closed", "Lonely"};
    for (const QByteArray &end : ends) {
        QByteArray file = odd.join("\r\n") + "\r\n" + end;
        put(cfg(), file);
        // before is parsed from the same bytes, so after must hold exactly those pairs plus New
        // and Num, whatever oddities the parser met.
        const std::vector<ConfigPair> before = parseConfigText(file);
        ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "New", "1"));
        ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "Num", 2));
        RemoveUserVarsFromConfig(t.ctx());
        std::vector<ConfigPair> after = parseConfigText(text(cfg()));
        ASSERT_EQ(after.size(), before.size() + 2) << end.constData();
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].key, before[i].key) << end.constData();
            EXPECT_EQ(after[i].value, before[i].value) << end.constData();
        }
        // Two pairs on one line come back on a line each.
        const QByteArray kept = file.replace("k,v,k2", "k,v\r\nk2");
        EXPECT_TRUE(text(cfg()).startsWith(kept)) << end.constData();
        EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "New"), "1") << end.constData();
    }
}

// Numbers past 20 characters without exponent form used to be cut when read.
TEST_F(ConfigFilesTest, EveryNumberWrittenReadsBack)
{
    // The largest and smallest float magnitudes, the smallest denormal included, must each be
    // written without an exponent and read back exactly.
    const float values[] = {1e20f, 1e-19f, -1e-19f, 3.402823e38f, 1.175494e-38f, 1.401298e-45f, 123456.7f, 0.1f};
    for (float v : values) {
        ASSERT_TRUE(SetConfig(t.ctx(), cfg(), "V", v));
        EXPECT_FALSE(text(cfg()).contains('e')) << v;
        EXPECT_EQ(GetConfig(t.ctx(), cfg(), "V"), v) << v;
    }
    // A value beyond the single's range is a failure of the read: 0.
    put(cfg(), "\"Big\",\"" + QByteArray(40, '9') + "\"\r\n");
    EXPECT_EQ(GetConfig(t.ctx(), cfg(), "Big"), 0.0f);
}

// A folder named in Polish is kept in UTF-8; Windows-1252 files read as before.
TEST_F(ConfigFilesTest, TextsWindows1252CannotHoldAreWrittenInUtf8)
{
    // A character that Windows-1252 cannot hold makes that value UTF-8. The é in the second path
    // is written as the single byte E9.
    const QString polish = QStringLiteral("/home/\u0141ukasz/przejazdy");
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "RunPath", polish));
    ASSERT_TRUE(SetConfigString(t.ctx(), cfg(), "CarPath", QStringLiteral("/home/caf\u00e9")));
    EXPECT_EQ(text(cfg()), "\"RunPath\",\"" + polish.toUtf8() + "\"\r\n\"CarPath\",\"/home/caf\xe9\"\r\n");
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "RunPath"), polish);
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "CarPath"), QStringLiteral("/home/caf\u00e9"));

    // Windows-1252 bytes that happen to be valid UTF-8 for text the set holds
    // ("Ã©" would be "é") still read as Windows-1252.
    put(cfg(), "\"A\",\"\xc3\xa9\"\r\n\"B\",\"\x80 \xe9\"\r\n");
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "A"), QStringLiteral("\u00c3\u00a9"));
    EXPECT_EQ(GetConfigString(t.ctx(), cfg(), "B"), QStringLiteral("\u20ac \u00e9"));
}

// Every writer checks the file it writes, not only the analysis file, so a
// privileged process does not replace a read-only file.
TEST_F(ConfigFilesTest, WritersLeaveAReadOnlyFileAlone)
{
    put(car(), lines({"\"Mass\",\"700\""}));
    // Only the car file is read-only here; the analysis file stays writable.
    QFile(car()).setPermissions(QFileDevice::ReadOwner);
    EXPECT_FALSE(SetConfig(t.ctx(), car(), "Mass", 900));
    EXPECT_FALSE(SetConfigString(t.ctx(), car(), "Mass", "900"));
    EXPECT_EQ(text(car()), lines({"\"Mass\",\"700\""}));

    put(cfg(), lines({"\"U:Ratio\",\"-1\""}));
    QFile(cfg()).setPermissions(QFileDevice::ReadOwner);
    // The removal pass leaves the U: key in a read-only analysis file.
    RemoveUserVarsFromConfig(t.ctx());
    EXPECT_EQ(text(cfg()), lines({"\"U:Ratio\",\"-1\""}));
}
