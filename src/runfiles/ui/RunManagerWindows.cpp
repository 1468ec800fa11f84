/*
 * Registers, under the key "frmRunManager", a factory that builds a run manager dialog for the
 * given context and owner.
 */
#include "runfiles/ui/RunManagerWindows.h"

#include "core/ui/frmMain.h"
#include "runfiles/ui/frmRunManager.h"

void addRunManagerWindow(MainWindowParts &parts)
{
    parts.windows[QStringLiteral("frmRunManager")] = [](AppContext &ctx, QWidget *owner) -> QWidget * {
        return new frmRunManager(ctx, owner);
    };
}
