/*
 * Makes the windows that graph requests fill: XY graph and bar chart windows inside new MDI
 * sub-windows of the main window. They stay hidden while the request fills them through graphOf or
 * barChartOf, and showWindow then shows them. Those accessors give nullptr for a window of the
 * other kind or for null.
 */
#include "graphs/ui/RequestedGraphWindows.h"

#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/frmGraphXY.h"
#include "graphs/ui/frmHistoGraph.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

frmMain *mainWindow(const AppContext &ctx) { return dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain"))); }

// A child window of the main window's area that does not show yet.
template <class Window>
Window *hiddenChild(AppContext &ctx, int32_t slot)
{
    frmMain *main = mainWindow(ctx);
    // Without a loaded main window, no window is made and the request gets nullptr.
    if (!main)
        return nullptr;
    // The window is made without a parent; addSubWindow then places it inside a new sub-window
    // frame.
    auto *window = new Window(ctx, slot, nullptr);
    QMdiSubWindow *sub = main->mdiArea()->addSubWindow(window);
    // The frame is deleted when it closes.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

ManagedWindow *RequestedGraphWindows::newGraphWindow(int32_t slot) { return hiddenChild<frmGraphXY>(m_ctx, slot); }

ManagedWindow *RequestedGraphWindows::newBarChartWindow(int32_t slot)
{
    return hiddenChild<frmHistoGraph>(m_ctx, slot);
}

graphs::GraphXY *RequestedGraphWindows::graphOf(ManagedWindow *window)
{
    auto *graph = dynamic_cast<frmGraphXY *>(window);
    return graph ? &graph->graph() : nullptr;
}

graphs::HistoGraph *RequestedGraphWindows::barChartOf(ManagedWindow *window)
{
    auto *chart = dynamic_cast<frmHistoGraph *>(window);
    return chart ? &chart->chart() : nullptr;
}

void RequestedGraphWindows::showWindow(ManagedWindow *window)
{
    auto *widget = dynamic_cast<QWidget *>(window);
    // Only a window that is also a QWidget can be shown.
    if (!widget)
        return;
    widget->show();
    // The MDI frame is shown as well and made active, which brings the new graph to the front. A
    // window with no MDI frame is just shown.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(widget->parentWidget())) {
        sub->show();
        if (frmMain *main = mainWindow(m_ctx))
            main->mdiArea()->setActiveSubWindow(sub);
    }
}
