/*
 * Tests readKvFlashCommandLine, which reads angle-bracket tags (the target, FACTORY, S:, F:, P:)
 * into a KvFlashCommandLine. It also tests CanOpenFile, which decides whether a named hex file
 * counts. Tag names match in any case, while the values keep theirs.
 */
#include "reflash/KvFlashStart.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace reflash;

// KW60 wins only when no other target tag is present, and an unknown tag such as <TK4> leaves the
// target empty.
TEST(KvFlashCommandLine, TargetTagsInOrderOfPrecedenceAnyCase)
{
    const struct {
        const char *line;
        std::optional<TargetDevice> target;
    } cases[] = {
        {"<KW60> <tk40>", TargetDevice::TK40},
        {"<kw60><Tk7>", TargetDevice::TK7},
        {"x<km60>y <KW60>", TargetDevice::KM60},
        {"<kw60>", TargetDevice::KW60},
        {"<TK4> <F:a.hex>", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readKvFlashCommandLine(QString::fromLatin1(c.line)).target, c.target) << c.line;
}

TEST(KvFlashCommandLine, DelayScaleOnlyInFactoryMode)
{
    const struct {
        const char *line;
        bool factory;
        float scale;
    } cases[] = {
        {"<TK40><FACTORY><S:75>", true, 1},
        {"<TK40><factory><s:0.05>", true, 0.1f},
        {"<TK40><FACTORY><S: 2.5 >", true, 2.5f},
        {"<TK40><FACTORY><S:50>", true, 50},
        {"<TK40><FACTORY><S:abc>", true, 0.1f},
        {"<TK40><FACTORY>", true, 1},
        {"<TK40><S:2.5>", false, 1},
        {"<TK40><FACTORY><S:2.5", true, 1}, // no ">": ignored
    };
    for (const auto &c : cases) {
        const KvFlashCommandLine r = readKvFlashCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(r.FactoryMode, c.factory) << c.line;
        EXPECT_FLOAT_EQ(r.DelayScale, c.scale) << c.line;
    }
}

TEST(KvFlashCommandLine, FileAndPortTags)
{
    KvFlashCommandLine r = readKvFlashCommandLine(QStringLiteral("<tk40> <f:/tmp/My Code.HEX> <p:3>"));
    EXPECT_TRUE(r.fileNamed);
    // A file tag without its closing ">" leaves fileNamed false.
    EXPECT_EQ(r.HexFilePath, QStringLiteral("/tmp/My Code.HEX")); // the path keeps its case
    EXPECT_EQ(r.PortSetting, QStringLiteral("3"));
    r = readKvFlashCommandLine(QStringLiteral("<TK40> <P:/dev/pts/4> <F:x.hex"));
    EXPECT_FALSE(r.fileNamed);
    // A port tag holding a path gives "0", and no port tag at all gives "-1".
    EXPECT_EQ(r.PortSetting, QStringLiteral("0")); // a number, never a path
    EXPECT_EQ(readKvFlashCommandLine(QStringLiteral("<TK40>")).PortSetting, QStringLiteral("-1"));
}

// Only a regular file that can be read counts: a folder, a FIFO or a missing
// file is as if none had been named.
TEST(KvFlashCommandLine, CanOpenFileOnlyForReadableRegularFiles)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("a.hex"), ":00000001FF\n");
    const QString fifo = dir.file(QStringLiteral("pipe.hex"));
    // mkfifo makes a named pipe with mode 0600, and the test stops here if it cannot.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(CanOpenFile(file));
    EXPECT_FALSE(CanOpenFile(dir.path()));
    EXPECT_FALSE(CanOpenFile(fifo));
    EXPECT_FALSE(CanOpenFile(dir.file(QStringLiteral("missing.hex"))));
    // An empty path is refused as well.
    EXPECT_FALSE(CanOpenFile(QString()));
}
