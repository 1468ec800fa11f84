#include "common/CsvWriter.h"
#include "common/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <charconv>
#include <stdexcept>
#include <vector>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using kv::CsvWriter;
using kv::NumberForm;

QByteArray written(float v, const NumberForm &form)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter csv(buffer);
    csv.number(v, form);
    EXPECT_TRUE(csv.finish());
    return buffer.data();
}

} // namespace

// The values at the edges of a single: the shortest form is what runtool's
// CSV has always held (std::to_chars), the general form what a text export
// of 7 significant digits with another decimal separator needs.
TEST(CsvWriter, WritesNumbersInTheFormAsked)
{
    const NumberForm shortest;
    const NumberForm general{NumberForm::General, 7, ','};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float v;
        const char *shortest, *general;
    } cases[] = {
        {1e-45f, "1e-45", "1,401298e-45"}, // the smallest subnormal
        {std::numeric_limits<float>::min(), "1.1754944e-38", "1,175494e-38"},
        {std::numeric_limits<float>::max(), "3.4028235e+38", "3,402823e+38"},
        {-0.0f, "-0", "-0"},
        {nan, "nan", "nan"},
        {-nan, "-nan", "-nan"},
        {std::numeric_limits<float>::infinity(), "inf", "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
        {0.1f, "0.1", "0,1"},
        {-1.5f, "-1.5", "-1,5"},
        {2.0f, "2", "2"},
        {16777216.0f, "16777216", "1,677722e+07"},
        {123456790.0f, "123456792", "1,234568e+08"},
        {1e20f, "1e+20", "1e+20"},
        {1e-4f, "1e-04", "0,0001"},
        {1234567.0f, "1234567", "1234567"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(written(c.v, shortest), c.shortest) << c.shortest;
        EXPECT_EQ(written(c.v, general), c.general) << c.shortest;
    }

    // Rows of columns: a value that repeats its column's last comes from the
    // writer's memory of that text, which must hold the same bytes, the
    // columns keeping theirs apart; rows wider than the buffer included.
    for (const size_t width : {size_t(4), size_t(3000)}) {
        std::vector<std::vector<float>> columns(width, std::vector<float>(200));
        uint32_t x = 1;
        for (auto &column : columns)
            for (float &v : column) {
                x = x * 1664525u + 1013904223u;
                v = x % 3 == 0 ? cases[(x >> 8) % std::size(cases)].v : float(int(x >> 29)) / 64.0f;
            }
        std::vector<const float *> data;
        for (const auto &column : columns)
            data.push_back(column.data());
        QBuffer again;
        again.open(QIODevice::WriteOnly);
        CsvWriter rows(again);
        QByteArray expected;
        for (int64_t row = 0; row < 200; ++row) {
            for (const float *column : data) {
                char text[32];
                expected += ',';
                expected.append(text, std::to_chars(text, text + sizeof text, column[row]).ptr - text);
            }
            expected += '\n';
            rows.shortestFields(data, row);
            rows.text('\n');
        }
        ASSERT_TRUE(rows.finish());
        EXPECT_TRUE(again.data() == expected) << width;
    }

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter csv(buffer);
    csv.number(90503.0, {NumberForm::Fixed, 2, ','});
    csv.text(',');
    csv.number(1e300, {NumberForm::Fixed, 2});
    csv.text(',');
    csv.integer(-9223372036854775807LL - 1);
    ASSERT_TRUE(csv.finish());
    EXPECT_EQ(buffer.data().left(11), "90503,00,10");
    EXPECT_EQ(buffer.data().size(), 9 + 301 + 3 + 1 + 20);
    EXPECT_TRUE(buffer.data().endsWith(".00,-9223372036854775808"));
}

// What goes in comes out in order whatever falls on the buffer's edges:
// short fields, numbers, and texts longer than the buffer itself.
TEST(CsvWriter, BytesDoNotDependOnTheBufferSize)
{
    auto make = [](int64_t bufferBytes) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CsvWriter csv(buffer, bufferBytes);
        const QByteArray longText(5000, 'x');
        for (int row = 0; row < 3000; ++row) {
            csv.integer(row);
            csv.text(",\"a name\",");
            csv.number(float(row) / 7.0f);
            if (row % 500 == 0)
                csv.text(longText);
            csv.text("\r\n");
        }
        EXPECT_TRUE(csv.finish());
        return buffer.data();
    };
    const QByteArray small = make(0); // the smallest buffer the writer takes
    EXPECT_GT(small.size(), CsvWriter::kDefaultBufferBytes);
    EXPECT_EQ(small, make(CsvWriter::kDefaultBufferBytes));
    EXPECT_EQ(small, make(1 << 24));
    EXPECT_TRUE(small.startsWith("0,\"a name\",0xxxxx"));
    EXPECT_TRUE(small.endsWith("2999,\"a name\",428.42856\r\n"));
}

// A device that takes nothing (a full disk) fails the writing, at the
// first buffer or at the end, and the writer keeps the reason.
TEST(CsvWriter, FailingDeviceIsReportedNotTakenForSuccess)
{
    for (int rows : {10, 100000}) {
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        CsvWriter csv(full);
        for (int row = 0; row < rows; ++row) {
            csv.number(float(row));
            csv.text('\n');
        }
        EXPECT_FALSE(csv.finish()) << rows;
        EXPECT_FALSE(csv.errorString().isEmpty());
    }

    // A stream of the C library holds its own buffer until the flush.
    FILE *stream = std::fopen("/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    QFile file;
    ASSERT_TRUE(file.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle));
    CsvWriter csv(file);
    csv.text("one line\n");
    EXPECT_FALSE(csv.finish());
    file.close();
    std::fclose(stream);
}

TEST(StreamedFile, ReplacesAFileOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(kv::writeFileWhole(path, "old").ok);
    {
        kv::StreamedFile file(path);
        ASSERT_TRUE(file.open().ok);
        file.device().write("new, not committed");
    }
    QByteArray bytes;
    kv::readFileWhole(path, bytes);
    EXPECT_EQ(bytes, "old");

    kv::StreamedFile file(path);
    ASSERT_TRUE(file.open().ok);
    file.device().write("new");
    ASSERT_TRUE(file.commit().ok);
    kv::readFileWhole(path, bytes);
    EXPECT_EQ(bytes, "new");

    kv::StreamedFile nowhere(dir.filePath(QStringLiteral("missing/out.csv")));
    EXPECT_FALSE(nowhere.open().ok);
}

// A named pipe at `name`, opened for reading without waiting for a writer.
static void openPipe(const QByteArray &name, int &reader)
{
    ASSERT_EQ(mkfifo(name.constData(), 0600), 0);
    reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
}

// A temporary file renamed over a pipe or a device would put an ordinary
// file in its place: such a target is written in place and stays what it is.
TEST(StreamedFile, WritesAPipeInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    const QByteArray name = QFile::encodeName(path);
    int reader = -1;
    ASSERT_NO_FATAL_FAILURE(openPipe(name, reader));
    kv::StreamedFile file(path);
    ASSERT_TRUE(file.open().ok);
    EXPECT_EQ(file.device().write("through the pipe"), 16);
    EXPECT_TRUE(file.commit().ok);
    char got[32] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 16);
    ::close(reader);
    EXPECT_STREQ(got, "through the pipe");
    struct stat st {};
    ASSERT_EQ(lstat(name.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 1)
        << "no temporary file is left beside it";
}

// The print statement's form: a blank before a number that is not
// negative, the minus sign in its place otherwise, and a blank after.
TEST(CsvWriter, PrintFormPutsABlankEitherSideOfTheNumber)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter csv(buffer);
    for (float v : {2.0f, -1.5f, 0.0f, -0.0f, 12345678.0f, -1e-5f}) {
        csv.number(v, {NumberForm::Single, 0, ',', true});
        csv.text(',');
    }
    ASSERT_TRUE(csv.finish());
    EXPECT_EQ(buffer.data(), " 2 ,-1,5 , 0 , 0 , 1,234568E+07 ,-1E-05 ,");
}

namespace {

// Takes `room` bytes, then refuses every write (a disk that fills). A
// write that does not fit is refused whole, or with `partly` as a disk does
// it: what fits is taken and counted, and only the next write fails.
class FillingDevice : public QIODevice {
public:
    explicit FillingDevice(int64_t room, bool partly = false) : m_room(room), m_partly(partly)
    {
        open(WriteOnly | Unbuffered);
    }
    QByteArray taken;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 n) override
    {
        if (taken.size() + n > m_room) {
            if (m_partly && taken.size() < m_room)
                n = m_room - taken.size();
            else {
                setErrorString(QStringLiteral("No space left on device"));
                return -1;
            }
        }
        taken.append(data, n);
        return n;
    }

private:
    int64_t m_room;
    bool m_partly;
};

// Row i: its number and a value of its own, about 40 bytes.
void rowsOf(CsvWriter &out, int64_t first, int64_t end)
{
    for (int64_t i = first; i < end; ++i) {
        out.integer(i);
        out.text(',');
        out.number(float(i) / 7.0f);
        out.text(",text\n");
    }
}

} // namespace

// Rows made on several threads come out as one thread writes them, whatever
// the number of blocks: none, a part of one, one exactly, one row past it,
// many; and where rows run longer than the caller said, which only costs
// memory. The header already in the writer stays first.
TEST(CsvWriterRows, ComeInTheirOrderWhateverTheBlocks)
{
    const struct {
        int64_t rows, rowBytes;
    } cases[] = {
        {0, 40}, {1, 40}, {1000, 40}, {65536, 4}, {65537, 4}, {300000, 40}, {300000, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        QBuffer one, many;
        one.open(QIODevice::WriteOnly);
        many.open(QIODevice::WriteOnly);
        CsvWriter sequential(one), threaded(many);
        sequential.text("Row,Value,Text\n");
        threaded.text("Row,Value,Text\n");
        rowsOf(sequential, 0, c.rows);
        kv::writeRows(threaded, c.rows, c.rowBytes, rowsOf);
        ASSERT_TRUE(sequential.finish());
        ASSERT_TRUE(threaded.finish());
        EXPECT_TRUE(one.data() == many.data()) << one.data().size() << " bytes against " << many.data().size();
    }
}

// A write that fails part way stops the rows: the failure is kept for
// finish(), and the blocks after it are not made. A row that throws stops
// them too, and the exception reaches the caller.
TEST(CsvWriterRows, FailureStopsTheRows)
{
    constexpr int64_t kRows = 2000000; // about 50 MB of text
    std::atomic<int64_t> made{0};
    auto counted = [&](CsvWriter &out, int64_t first, int64_t end) {
        made += end - first;
        rowsOf(out, first, end);
    };
    FillingDevice full(4 << 20);
    CsvWriter csv(full);
    kv::writeRows(csv, kRows, 40, counted);
    EXPECT_TRUE(csv.failed());
    EXPECT_FALSE(csv.finish());
    EXPECT_EQ(csv.errorString(), QStringLiteral("No space left on device"));
    EXPECT_LT(made.load(), kRows / 4) << "rows kept being made after the write failed";
    EXPECT_TRUE(full.taken.startsWith("0,0,text\n1,0.14285715,text\n"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter thrown(buffer);
    EXPECT_THROW(kv::writeRows(thrown, kRows, 40,
                               [](CsvWriter &out, int64_t first, int64_t end) {
                                   if (first <= 123456 && 123456 < end)
                                       throw std::runtime_error("a row that cannot be made");
                                   rowsOf(out, first, end);
                               }),
                 std::runtime_error);
}

// A disk that fills takes part of a write without a word; the writer sends
// the rest again, so that the failure it keeps carries the system's reason.
TEST(CsvWriter, DiskThatFillsPartWayKeepsTheReason)
{
    FillingDevice full(1000, true);
    CsvWriter csv(full, 4096);
    for (int row = 0; row < 1000; ++row)
        csv.text("0123456789\n");
    EXPECT_FALSE(csv.finish());
    EXPECT_EQ(csv.errorString(), QStringLiteral("No space left on device"));
    EXPECT_EQ(full.taken.size(), 1000);
}

// The whole-file write goes the same way: a pipe named as its target stays
// a pipe and gets the bytes.
TEST(StreamedFile, WholeFileWriteKeepsAPipeAPipe)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe"));
    const QByteArray name = QFile::encodeName(path);
    int reader = -1;
    ASSERT_NO_FATAL_FAILURE(openPipe(name, reader));
    EXPECT_TRUE(kv::writeFileWhole(path, "whole").ok);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    ::close(reader);
    EXPECT_STREQ(got, "whole");
    struct stat st {};
    ASSERT_EQ(lstat(name.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
