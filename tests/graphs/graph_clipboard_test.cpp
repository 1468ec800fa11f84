#include "FakeGraphView.h"
#include "GraphFixture.h"
#include "graphs/GraphClipboard.h"

#include "common/NumberText.h"

#include <QLocale>

using namespace graphs;

namespace {

// Five series with their titles; series 0 active with three points (the
// second a break point), series 1 inactive with four, series 2 active with
// one, series 3 active without points.
struct ClipboardCase {
    std::array<bool, kSeries> active{true, false, true, true, false};
    std::array<XYAxisSettings, kSeries> axes;
    PlotData data;

    ClipboardCase()
    {
        for (int s = 0; s < kSeries; ++s) {
            axes[s].XTitle = QStringLiteral("Time [s] %1").arg(s + 1);
            axes[s].YTitle = QStringLiteral("Speed [kph] %1").arg(s + 1);
        }
        data.PlotPoints[0] = {{0, 2, 1}, {kBreakValue, kBreakValue, 0}, {12345678, -1.5f, 3}};
        data.PlotPoints[1] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
        data.PlotPoints[2] = {{0.5f, 1.5e-5f, 7}};
        for (int s = 0; s < kSeries; ++s)
            axes[s].NumPoints = int32_t(data.PlotPoints[s].size());
    }
};

} // namespace

// Every plotted point of the active series from the first to the last, a
// row per point index up to the longest active series; inactive series and
// series without that point give two empty cells; every cell ends with a TAB.
TEST(GraphDataText, RowsOfEveryActiveSeriesPoint)
{
    const ClipboardCase c;
    EXPECT_EQ(graphDataText(c.active, c.axes, c.data, QStringLiteral(",")),
              QStringLiteral("Time [s] 1\tSpeed [kph] 1\tTime [s] 2\tSpeed [kph] 2\tTime [s] 3\tSpeed [kph] 3\t"
                             "Time [s] 4\tSpeed [kph] 4\tTime [s] 5\tSpeed [kph] 5\t\r\n"
                             "0\t2\t\t\t0,5\t1,5E-05\t\t\t\t\t\r\n"
                             "-1E+20\t-1E+20\t\t\t\t\t\t\t\t\t\r\n"
                             "1,234568E+07\t-1,5\t\t\t\t\t\t\t\t\t\r\n"));

    std::array<bool, kSeries> none{};
    EXPECT_EQ(graphDataText(none, c.axes, c.data, QStringLiteral(".")).count(QStringLiteral("\r\n")), 1)
        << "the header row alone";
    const QString arabic(QChar(0x066B));
    EXPECT_TRUE(graphDataText(c.active, c.axes, c.data, arabic).contains(QStringLiteral("\t0") + arabic + "5\t"));
}

// Ctrl+C copies under the please-wait window, in the user's decimal
// separator; any other key does nothing.
TEST_F(GraphFixture, CtrlCOnThePlotCopiesItsPoints)
{
    FakeGraphView view;
    GraphXY graph(t.ctx(), 1, view);
    plot(graph.settings, 0, name(ch::SpeedKph), name(ch::Time));
    graph.ReGenerateGraph();
    ASSERT_GT(graph.AxisSettings[0].NumPoints, 100);

    QStringList copied;
    auto clipboard = [&copied](const QString &text) { copied << text; };
    t.services().progress.events.clear();
    for (int16_t key : {int16_t('c'), int16_t(22), int16_t(27)})
        graph.GraphBox_KeyPress(key, clipboard);
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_TRUE(t.services().progress.events.isEmpty());

    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    graph.GraphBox_KeyPress(kCtrlC, clipboard);
    QLocale::setDefault(before);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(t.services().progress.events,
              (QStringList{QStringLiteral("wait: Copying graph data to clipboard"), QStringLiteral("unwait")}));
    const QStringList rows = copied[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(rows.size(), graph.AxisSettings[0].NumPoints + 2);
    const XYAxisSettings &axes = graph.AxisSettings[0];
    EXPECT_TRUE(rows[0].startsWith(axes.XTitle + '\t' + axes.YTitle + '\t' + graph.AxisSettings[1].XTitle));
    const PlotPoint &second = graph.data.PlotPoints[0][1];
    EXPECT_EQ(rows[2].left(rows[2].indexOf(QStringLiteral("\t\t"))),
              kv::singleText(second.X, QStringLiteral(",")) + '\t' + kv::singleText(second.Y, QStringLiteral(",")));
    EXPECT_TRUE(rows[2].contains(QLatin1Char(','))) << rows[2].toStdString();
}
