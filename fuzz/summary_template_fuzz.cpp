// Any bytes as the summary performance template, over a time grid and a
// distance grid whose sizes the first input byte gives and whose cells
// name themselves ("T2.3", "D0.1"). The summary is the template read by the
// rules SummaryPerformance.h gives, read out again here: Windows-1252 text;
// CR LF or a lone CR ends a line, a lone LF is text; every line of the template,
// the last one too when it has any character, ends in CR LF; "<" opens a tag
// and the next ">" closes it; a tag's fields are split at ","; kind "a"
// exactly picks the time grid, anything else the distance grid; row and
// column are the number at the start of their field (blanks skipped, a
// sign, digits and one point; 0 without digits) rounded down, "na" outside
// the grid; a tag still open at the end of its line is dropped with the
// rest of the line.
#include "FuzzSupport.h"

#include "common/Cp1252.h"
#include "core/TableGrid.h"
#include "results/SummaryPerformance.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace {

double leadingNumber(const QString &field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t')))
        ++i;
    QByteArray number;
    if (i < field.size() && (field[i] == QLatin1Char('+') || field[i] == QLatin1Char('-')))
        number += char(field[i++].unicode());
    bool point = false, digit = false;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digit = true;
            number += char(c);
        } else if (c == u'.' && !point) {
            point = true;
            number += '.';
        } else {
            break;
        }
    }
    return digit ? std::strtod(number.constData(), nullptr) : 0;
}

QString cell(const QString &tag, const kv::TableGrid &time, const kv::TableGrid &distance)
{
    const QStringList fields = tag.split(QLatin1Char(','));
    const kv::TableGrid &grid = fields[0] == QLatin1String("a") ? time : distance;
    const double row = std::floor(leadingNumber(fields.value(1)));
    const double col = std::floor(leadingNumber(fields.value(2)));
    if (!(row >= 0 && row < grid.rows() && col >= 0 && col < grid.cols()))
        return QStringLiteral("na");
    return grid.text(int32_t(row), int32_t(col));
}

QString expectedSummary(const QString &text, const kv::TableGrid &time, const kv::TableGrid &distance)
{
    // The lines, each without its end.
    QStringList lines;
    QString line;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines << line;
            line.clear();
            open = false;
        } else {
            line += text[i];
            open = true;
        }
    }
    if (open)
        lines << line;

    QString out;
    for (const QString &l : lines) {
        qsizetype at = 0;
        for (;;) {
            const qsizetype lt = l.indexOf(QLatin1Char('<'), at);
            if (lt < 0) {
                out += l.mid(at);
                break;
            }
            out += l.mid(at, lt - at);
            const qsizetype gt = l.indexOf(QLatin1Char('>'), lt + 1);
            if (gt < 0)
                break;
            out += cell(l.mid(lt + 1, gt - lt - 1), time, distance);
            at = gt + 1;
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

kv::TableGrid namedGrid(char kind, int32_t rows, int32_t cols)
{
    kv::TableGrid g(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            g.setText(r, c, QStringLiteral("%1%2.%3").arg(QLatin1Char(kind)).arg(r).arg(c));
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const kv::TableGrid time = namedGrid('T', data[0] % 4 + 1, data[0] / 4 % 4 + 1);
    const kv::TableGrid distance = namedGrid('D', data[0] / 16 % 4 + 1, data[0] / 64 + 1);
    const QByteArray bytes = fuzz::bytes(data + 1, size - 1);
    const QString summary = results::fillSummaryTemplate(bytes, time, distance);
    fuzz::require(summary == expectedSummary(cp1252::decode(bytes), time, distance),
                  "the summary is not the template read by its rules");
    return 0;
}
