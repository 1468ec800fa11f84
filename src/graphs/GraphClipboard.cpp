/*
 * Turns the XY graph's plotted points into tab-separated clipboard text, and answers Ctrl+C on the
 * graph box by handing that text to a clipboard function the caller supplies. graphDataText sizes
 * the table from the active series' shown points. It writes a title row and then one row per point
 * index. GraphBox_KeyPress shows a wait notice while the text is built and hides it again however
 * the build ends.
 */
#include "graphs/GraphClipboard.h"

#include "common/NumberText.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "graphs/GraphXY.h"

#include <algorithm>

namespace graphs {

namespace {

// The points of series s that the text shows.
size_t pointsShown(const std::array<XYAxisSettings, kSeries> &axes, const PlotData &data, int s)
{
    // The count is held between 0 and the points stored. A negative NumPoints shows none, and
    // NumPoints 50 with 40 stored points shows 40.
    return std::min(size_t(std::max(axes[s].NumPoints, 0)), data.PlotPoints[s].size());
}

} // namespace

QString graphDataText(const std::array<bool, kSeries> &active, const std::array<XYAxisSettings, kSeries> &axes,
                      const PlotData &data, const QString &decimalPoint)
{
    const QLatin1Char tab('\t');
    const QLatin1StringView rowEnd("\r\n");
    size_t rows = 0;
    // Only active series set the row count. With active series of 40 and 25 points there are 40
    // rows, and the shorter series gives empty cells in rows 26 to 40.
    for (int s = 0; s < kSeries; ++s)
        if (active[s])
            rows = std::max(rows, pointsShown(axes, data, s));

    // Numbers are formatted as bytes; only a separator of more than one
    // ASCII character takes the slower way through a text of its own.
    const char point = kv::decimalSeparatorByte(decimalPoint);
    // The byte path is taken only when the byte, turned back into text, equals the whole
    // separator. A longer separator fails this test.
    const bool bytesOnly = QString(QLatin1Char(point)) == decimalPoint;
    QString text;
    // The estimate is about 12 characters per cell, two cells per series, over the rows plus the
    // title row. It is only a capacity hint.
    text.reserve(qsizetype(rows + 1) * 2 * kSeries * 12);
    auto number = [&](float v) {
        if (bytesOnly) {
            char buf[kv::kSingleTextRoom];
            const char *end = kv::formatSingle(buf, buf + sizeof buf, v, point);
            // formatSingle returns the end of what it wrote, so end - buf is the number's length.
            text += QLatin1StringView(buf, end - buf);
        } else {
            text += kv::singleText(v, decimalPoint);
        }
        text += tab;
    };

    for (int s = 0; s < kSeries; ++s) {
        // Titles are written for all five series, active or not, so every series keeps the same
        // two columns in every row.
        text += axes[s].XTitle + tab;
        text += axes[s].YTitle + tab;
    }
    text += rowEnd;
    for (size_t i = 0; i < rows; ++i) {
        for (int s = 0; s < kSeries; ++s) {
            // Two cells per series in every row, empty where there is no point, keep the columns
            // of later series aligned.
            if (active[s] && i < pointsShown(axes, data, s)) {
                const PlotPoint &p = data.PlotPoints[s][i];
                number(p.X);
                number(p.Y);
            } else {
                text += tab;
                text += tab;
            }
        }
        text += rowEnd;
    }
    return text;
}

void GraphXY::GraphBox_KeyPress(int16_t KeyAscii, const std::function<void(const QString &)> &toClipboard)
{
    trapErrors(m_ctx, "GraphBox_KeyPress", [&] {
        std::array<bool, kSeries> active{};
        for (int s = 0; s < kSeries; ++s)
            active[s] = settings.Series[s].ActivateYAxis;
        // Any key other than Ctrl+C does nothing.
        if (KeyAscii != kCtrlC)
            return;
        ShowPleaseWait(m_ctx, QStringLiteral("Copying graph data to clipboard"));
        // Hide's destructor hides the notice when the lambda is left, either normally or by an
        // exception from graphDataText or toClipboard.
        struct Hide {
            const AppContext &ctx;
            ~Hide() { skipErrors([this] { HidePleaseWait(ctx); }); }
        } hide{m_ctx};
        // The separator is the user's decimal point, so the pasted numbers read as numbers in the
        // same locale.
        toClipboard(graphDataText(active, AxisSettings, data, kv::userDecimalPoint()));
    });
}

} // namespace graphs
