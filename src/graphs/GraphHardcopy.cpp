#include "common/drawing/DrawSurface.h"
#include "core/ErrorTrap.h"
#include "graphs/GraphDrawing.h"
#include "graphs/GraphXY.h"

namespace graphs {

// The screen's drawing on the page, with the wider axis margins of paper:
// nothing is cleared (the footer stays), nothing is logged and no cursor is
// drawn.
void GraphXY::GenerateHardcopy(draw::DrawSurface &printer)
{
    trapErrors(m_ctx, "GenerateHardcopy", [&] {
        printer.DrawMode = draw::DrawModeCopyPen;
        drawPlot(m_ctx, printer, GraphPicture{settings, AxisSettings, data}, kPageAxisWidth, nullptr);
        drawMainTitle(printer, settings.MainTitle);
    });
}

} // namespace graphs
