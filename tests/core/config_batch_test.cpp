/*
 * Checks that SetConfigs applies a whole list of settings in one rewrite and gives the same bytes
 * as calling SetConfigString or SetConfig for each entry in turn. It also checks that SetConfigs
 * writes nothing while the analysis file is read-only. kStart holds a duplicated key and an empty
 * key, and afterSingleSetters builds the reference file in its own TestContext.
 */
#include "core/ConfigFiles.h"

#include "support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The start file has A twice, a pair with an empty key, and a Formula text between them.
const QByteArray kStart =
    "\"A\",\"1\"\r\n\"Formula\",\"VAR_38*2\"\r\n\"B\",\"2\"\r\n\"\",\"x\"\r\n\"A\",\"3\"\r\n\"C\",\"4\"\r\n";

// The batch used below: numbers move, texts stay, a key set twice, a key that
// cannot be read back.
const std::vector<ConfigSetting> kBatch = {
    {"B", 7.5f},
    {"Formula", QStringLiteral("VAR_39")},
    {"New", QStringLiteral("text")},
    {"A", 0.25f},
    {"B", -1.0f},
    {"Bad\"Key", 1.0f},
    {"D", 0.0f},
};

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray afterSingleSetters()
{
    TestContext t;
    const QString file = t.ctx().paths.CarCfgPath;
    put(file, kStart);
    for (const ConfigSetting &s : kBatch) {
        // std::get_if sends QString values to the text setter and every other value to the number
        // setter.
        if (const QString *text = std::get_if<QString>(&s.value))
            SetConfigString(t.ctx(), file, s.key, *text);
        else
            SetConfig(t.ctx(), file, s.key, std::get<float>(s.value));
    }
    return TempDir::read(file);
}

} // namespace

TEST(SetConfigs, OneRewriteGivesWhatTheSingleSettersGiveOneAfterAnother)
{
    TestContext t;
    const QString file = t.ctx().paths.CarCfgPath;
    put(file, kStart);
    EXPECT_TRUE(SetConfigs(t.ctx(), file, kBatch));
    const QByteArray batch = TempDir::read(file);
    EXPECT_EQ(batch, afterSingleSetters());
    // In the result, the empty-key pair and the second A are gone and Formula keeps its place. The
    // numbers move to the end in the order they were last set, with B once at -1; New is appended,
    // and Bad"Key never appears.
    EXPECT_EQ(batch, "\"Formula\",\"VAR_39\"\r\n\"C\",\"4\"\r\n\"New\",\"text\"\r\n\"A\",\"0.25\"\r\n"
                     "\"B\",\"-1\"\r\n\"D\",\"0\"\r\n");
}

TEST(SetConfigs, WritesNothingWhileTheAnalysisFileIsReadOnly)
{
    TestContext t;
    const QString file = t.ctx().paths.CarCfgPath;
    SetConfig(t.ctx(), file, "A", 1);
    const QByteArray before = TempDir::read(file);
    // Only the analysis file is made read-only, yet the write to the car file is refused.
    QFile(t.ctx().paths.AnalysisCfgPath).setPermissions(QFileDevice::ReadOwner);
    EXPECT_FALSE(SetConfigs(t.ctx(), file, {{"A", 2.0f}, {"B", 3.0f}}));
    EXPECT_EQ(TempDir::read(file), before);
}
