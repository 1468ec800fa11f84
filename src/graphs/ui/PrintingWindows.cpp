/*
 * Connects the Print, Print All and Print Setup items to the graphs printing routines. All three
 * use one printer backend, which each handler captures by reference. activeChildWindow finds the
 * window to print from the main window's MDI area.
 */
#include "graphs/ui/PrintingWindows.h"

#include "common/drawing/PrintableWindow.h"
#include "core/AppContext.h"
#include "core/ui/frmMain.h"
#include "graphs/PrintingSubs.h"
#include "graphs/ui/frmPrinterSetup.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QWidget *activeChildWindow(const AppContext &ctx)
{
    auto *main = dynamic_cast<frmMain *>(ctx.windows.loaded(QStringLiteral("frmMain")));
    // The current child stays current while another top-level window (the
    // printer settings dialog) has the focus.
    const QMdiSubWindow *sub = main ? main->mdiArea()->currentSubWindow() : nullptr;
    // No main window, or no current sub-window, gives nullptr.
    return sub ? sub->widget() : nullptr;
}

void installPrinting(MainWindowParts &parts, graphs::PrinterBackend &printer)
{
    parts.items[QStringLiteral("PrintGraph")] = [&printer](AppContext &ctx) {
        QWidget *active = activeChildWindow(ctx);
        // The cast gives nullptr when the active child cannot print or when there is none. With no
        // child, the title passed is empty.
        graphs::PrintTheCurrentGraph(ctx, printer, dynamic_cast<draw::PrintableWindow *>(active),
                                     active ? active->windowTitle() : QString());
    };
    parts.items[QStringLiteral("PrintAll")] = [&printer](AppContext &ctx) {
        graphs::PrintAllCurrentObjects(ctx, printer);
    };
    parts.items[QStringLiteral("PrintSetup")] = [&printer](AppContext &ctx) {
        graphs::SetUpPrinter(ctx, printer, [&] {
            // A printer settings dialog that is already loaded is raised and activated instead of
            // a second one being made.
            if (auto *open = dynamic_cast<QWidget *>(ctx.windows.loaded(QStringLiteral("frmPrinterSetup")))) {
                open->raise();
                open->activateWindow();
                return;
            }
            // The new dialog is owned by the main window when that is loaded.
            auto *owner = dynamic_cast<QWidget *>(ctx.windows.loaded(QStringLiteral("frmMain")));
            (new frmPrinterSetup(ctx, printer, owner))->show();
        });
    };
}
