#pragma once

#include "graphs/RequestGraph.h"

class AppContext;

// The windows of graphs asked for from the tables: XY graph and bar chart
// windows made as children of the main window, kept hidden while the
// request fills them, then shown and made active.
class RequestedGraphWindows : public graphs::RequestWindows {
public:
    explicit RequestedGraphWindows(AppContext &ctx) : m_ctx(ctx) {}

    ManagedWindow *newGraphWindow(int32_t slot) override;
    ManagedWindow *newBarChartWindow(int32_t slot) override;
    graphs::GraphXY *graphOf(ManagedWindow *window) override;
    graphs::HistoGraph *barChartOf(ManagedWindow *window) override;
    void showWindow(ManagedWindow *window) override;

private:
    AppContext &m_ctx;
};
