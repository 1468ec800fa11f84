/*
 * Keeps per-row expected values in named float columns, each with its own decimal places and
 * absolute and relative tolerances, next to a key=value summary. Columns always hold m_rows
 * values: addColumn fills or pads a new column to the current row count, and setRows grows or
 * shrinks every column and the row marks together. writeCsv can keep only every Nth row, but rows
 * marked through markRow or copyMarks are written anyway. summary() appends one tolerance line per
 * column to the collected keys.
 */
#include "Truth.h"

#include <QBuffer>
#include <cstring>

namespace synth {

namespace {
// Indexed by the decimal count, so decimals must lie in 0 to 8.
constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Digits come out lowest first into tmp and are copied back reversed; 0 still writes "0". Nothing
// is terminated, and the end pointer is returned.
char *formatInt(char *out, uint64_t v)
{
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *out++ = tmp[--n];
    return out;
}
// Drops trailing zeros of a number just written with decimals, and the point
// when nothing is left after it.
char *trimZeros(char *end, int decimals)
{
    // With 3 decimals, "2.500" becomes "2.5" and "3.000" becomes "3".
    if (decimals == 0)
        return end;
    int n = 0;
    while (n < decimals && end[-1] == '0') {
        --end;
        ++n;
    }
    if (end[-1] == '.')
        --end;
    return end;
}

} // namespace

char *formatFixed(char *out, double v, int decimals)
{
    const double scaledValue = v * kPow10[decimals];
    // Rounds half away from zero: -0.125 with 2 decimals scales to -12.5 and becomes -13, then is
    // written as "-0.13".
    const int64_t scaled = int64_t(scaledValue + (scaledValue < 0 ? -0.5 : 0.5));
    const uint64_t mag = scaled < 0 ? uint64_t(-scaled) : uint64_t(scaled);
    if (scaled < 0)
        *out++ = '-';
    const uint64_t unit = uint64_t(kPow10[decimals]);
    out = formatInt(out, mag / unit);
    if (decimals > 0) {
        *out++ = '.';
        uint64_t frac = mag % unit;
        // Fraction digits are filled right to left so leading zeros stay: a fraction of 5 with 3
        // decimals gives "005".
        for (int d = decimals - 1; d >= 0; --d) {
            out[d] = char('0' + frac % 10);
            frac /= 10;
        }
        out += decimals;
    }
    return out;
}

int Truth::addColumn(const QByteArray &name, int decimals, double absTol, double relTol, float initial)
{
    Column c;
    c.name = name;
    c.decimals = decimals;
    c.absTol = absTol;
    c.relTol = relTol;
    c.initial = initial;
    // Rows that already exist start at initial, and setRows pads later rows with initial too.
    c.values.assign(size_t(m_rows), initial);
    m_columns.push_back(std::move(c));
    return int(m_columns.size()) - 1;
}

int Truth::addColumn(const QByteArray &name, int decimals, double absTol, double relTol, Rows<float> values)
{
    Column c;
    c.name = name;
    c.decimals = decimals;
    c.absTol = absTol;
    c.relTol = relTol;
    c.values = std::move(values);
    // A shorter list is padded with kNoClaim and a longer one is cut to m_rows.
    c.values.resize(size_t(m_rows), kNoClaim);
    m_columns.push_back(std::move(c));
    return int(m_columns.size()) - 1;
}

void Truth::setRows(int32_t rows)
{
    m_rows = rows;
    for (Column &c : m_columns)
        c.values.resize(size_t(rows), c.initial);
    m_marked.resize(size_t(rows), 0);
}

int Truth::find(const QByteArray &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name)
            return int(i);
    return -1;
}

void Truth::markRow(int32_t row)
{
    // Rows outside [0, m_rows) are ignored.
    if (row >= 0 && row < m_rows)
        m_marked[size_t(row)] = 1;
}

void Truth::copyMarks(const Truth &other)
{
    m_marked = other.m_marked;
    // The marks are fitted to this truth's own row count.
    m_marked.resize(size_t(m_rows), 0);
}

void Truth::add(const QByteArray &key, const QByteArray &value)
{
    m_summary += key + '=' + value + '\n';
}

void Truth::add(const QByteArray &key, double value, int decimals)
{
    char buf[48];
    add(key, QByteArray(buf, int(formatFixed(buf, value, decimals) - buf)));
}

void Truth::add(const QByteArray &key, int64_t value)
{
    add(key, QByteArray::number(qlonglong(value)));
}

QByteArray Truth::csv(int every) const
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    writeCsv(buffer, every);
    return text;
}

bool Truth::writeCsv(QIODevice &device, int every) const
{
    if (every < 1)
        every = 1;
    QByteArray header = "Row";
    for (const Column &c : m_columns)
        header += ',' + c.name;
    header += '\n';
    if (device.write(header) != header.size())
        return false;

    // Lines gather in a buffer that is written whenever it is nearly full.
    constexpr size_t kChunk = 1 << 20;
    size_t lineMax = 24;
    for (const Column &c : m_columns)
        lineMax += 24 + size_t(c.decimals);
    // The extra lineMax lets a line that starts just below kChunk finish without overflowing,
    // since each cell takes at most 24 plus its decimals.
    std::vector<char> chunk(kChunk + lineMax);
    // Many cells repeat the one above; their text is kept and copied.
    struct Last {
        // NaN cells are skipped before this comparison, so a column's first real value is always
        // formatted.
        uint32_t bits = 0x7FC00001u; // no float has these bits
        char text[32];
        int length = 0;
    };
    std::vector<Last> last(m_columns.size());
    char *p = chunk.data();
    for (int32_t r = 0; r < m_rows; ++r) {
        // With every 10, rows 0, 10, 20 and so on are written, plus any marked row.
        if (every > 1 && r % every != 0 && !m_marked[size_t(r)])
            continue;
        p = formatInt(p, uint64_t(r));
        for (size_t k = 0; k < m_columns.size(); ++k) {
            const Column &c = m_columns[k];
            *p++ = ',';
            const float v = c.values[size_t(r)];
            // A NaN cell is left empty between its commas.
            if (std::isnan(v))
                continue;
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            Last &l = last[k];
            if (bits != l.bits) {
                l.bits = bits;
                l.length = int(trimZeros(formatFixed(l.text, v, c.decimals), c.decimals) - l.text);
            }
            std::memcpy(p, l.text, size_t(l.length));
            p += l.length;
        }
        *p++ = '\n';
        if (size_t(p - chunk.data()) >= kChunk) {
            if (device.write(chunk.data(), p - chunk.data()) != p - chunk.data())
                return false;
            p = chunk.data();
        }
    }
    // Writes whatever remains, and fails on a short write.
    return device.write(chunk.data(), p - chunk.data()) == p - chunk.data();
}

QByteArray Truth::summary() const
{
    QByteArray out = m_summary;
    char buf[64];
    for (const Column &c : m_columns) {
        // Each column gives "tolerance=name,abs,rel", both written with 4 decimals.
        out += "tolerance=" + c.name + ',';
        out.append(buf, formatFixed(buf, c.absTol, 4) - buf);
        out += ',';
        out.append(buf, formatFixed(buf, c.relTol, 4) - buf);
        out += '\n';
    }
    return out;
}

} // namespace synth
