#include "results/SummaryPerformance.h"

#include "common/Cp1252.h"
#include "core/AppContext.h"
#include "core/FileChecks.h"
#include "core/TableGrid.h"

#include <QFile>
#include <QStringList>
#include <cmath>

namespace results {

namespace {

// The number at the start of a field: blanks skipped, then an optional
// sign, digits and a fraction; whatever follows is ignored. 0 when there is
// no digit. Digits beyond a double's range read as infinity (past every
// grid), not as 0.
double leadingNumber(const QString &field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && (field[i] == QLatin1Char(' ') || field[i] == QLatin1Char('\t')))
        ++i;
    QString number;
    if (i < n && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+')))
        number += field[i++];
    bool point = false, digit = false;
    for (; i < n; ++i) {
        const QChar c = field[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digit = true;
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    // With a digit the text is a number; the conversion fails only past a
    // double's range, where it still gives the infinity (or the zero) that
    // the number stands for.
    return digit ? number.toDouble() : 0;
}

QString cellOf(const QString &content, const kv::TableGrid &timeGrid, const kv::TableGrid &distanceGrid)
{
    const QStringList fields = content.split(QLatin1Char(','));
    const kv::TableGrid &grid = fields.value(0) == QLatin1String("a") ? timeGrid : distanceGrid;
    const double row = std::floor(leadingNumber(fields.value(1)));
    const double col = std::floor(leadingNumber(fields.value(2)));
    if (row < 0 || row >= grid.rows() || col < 0 || col >= grid.cols())
        return QStringLiteral("na");
    return grid.text(int32_t(row), int32_t(col));
}

} // namespace

QString fillSummaryTemplate(const QByteArray &bytes, const kv::TableGrid &timeGrid,
                            const kv::TableGrid &distanceGrid)
{
    const QString text = cp1252::decode(bytes);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    QString tag;
    bool inTag = false;
    bool lineOpen = false; // characters since the last line end
    const auto endLine = [&] {
        out += QStringLiteral("\r\n");
        inTag = false;
        lineOpen = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endLine();
            continue;
        }
        lineOpen = true;
        if (!inTag && c == QLatin1Char('<')) {
            inTag = true;
            tag.clear();
        } else if (inTag && c == QLatin1Char('>')) {
            out += cellOf(tag, timeGrid, distanceGrid);
            inTag = false;
        } else if (inTag) {
            tag += c;
        } else {
            out += c;
        }
    }
    // The last line needs no line end of its own.
    if (lineOpen)
        endLine();
    return out;
}

QString GenerateSummaryText(const AppContext &ctx, const kv::TableGrid &timeGrid, const kv::TableGrid &distanceGrid)
{
    const QString path = ctx.paths.SummaryPerformanceCfgPath;
    if (!FileExists(ctx, path))
        return kSummaryTemplateMissing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kSummaryTemplateUnreadable;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return kSummaryTemplateUnreadable;
    return fillSummaryTemplate(bytes, timeGrid, distanceGrid);
}

} // namespace results
