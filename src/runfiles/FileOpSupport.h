#pragma once

#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/Notices.h"
#include "core/Services.h"

#include <QFile>
#include <QFileInfo>

// What the loaders and savers of run and analysis files share.

// The notice of a save that could not be written.
inline const QString kLocked = QStringLiteral("File has been locked by another program or is otherwise inaccessible");

// Puts the main window's lock on its menus and toolbar for its lifetime, so
// that no other file or download command starts while a file is read or
// written. Lifted on every way out, failures included.
class MainMenuLock {
public:
    explicit MainMenuLock(AppContext &ctx) : m_ctx(ctx)
    {
        if (m_ctx.hooks.DisableMainMenus)
            m_ctx.hooks.DisableMainMenus(m_ctx);
    }
    ~MainMenuLock()
    {
        if (m_ctx.hooks.EnableMainMenus)
            skipErrors([this] { m_ctx.hooks.EnableMainMenus(m_ctx); });
    }
    MainMenuLock(const MainMenuLock &) = delete;
    MainMenuLock &operator=(const MainMenuLock &) = delete;

private:
    AppContext &m_ctx;
};

// The please-wait window with a reason for its lifetime (a notice on the way
// removes it earlier).
class PleaseWaitScope {
public:
    PleaseWaitScope(const AppContext &ctx, const QString &reason) : m_ctx(ctx) { ShowPleaseWait(ctx, reason); }
    ~PleaseWaitScope()
    {
        skipErrors([this] { HidePleaseWait(m_ctx); });
    }
    PleaseWaitScope(const PleaseWaitScope &) = delete;
    PleaseWaitScope &operator=(const PleaseWaitScope &) = delete;

private:
    const AppContext &m_ctx;
};

// A run-file dialog: it starts in the folder of the RunPath key, and a name
// typed without a suffix gets ".run", so the "*.run" filter shows the file.
inline FileDialogSpec runFileDialog(const AppContext &ctx, const QString &title, const QString &filter)
{
    FileDialogSpec dialog;
    dialog.title = title;
    dialog.filter = filter;
    dialog.defaultSuffix = QStringLiteral("run");
    dialog.folder = GetConfigString(ctx, ctx.paths.AnalysisCfgPath, QStringLiteral("RunPath"));
    return dialog;
}
