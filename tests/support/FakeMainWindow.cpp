/*
 * Drives the shared main-window handlers against a window without widgets. load registers it as
 * "frmMain" before MDIForm_Load runs. Both close paths ask MDIForm_QueryUnload and set closed only
 * when it does not cancel. Control changes land in the MenuModel or in the disabled set.
 */
#include "support/FakeMainWindow.h"

#include "core/AppContext.h"

FakeMainWindow::~FakeMainWindow() { m_ctx.windows.unregisterWindow(QStringLiteral("frmMain"), this); }

void FakeMainWindow::load()
{
    m_ctx.windows.registerWindow(QStringLiteral("frmMain"), this);
    MDIForm_Load(m_ctx, *this);
}

bool FakeMainWindow::userClose()
{
    // A true answer from the query handler cancels the close, so the window stays open and reports
    // false.
    if (MDIForm_QueryUnload(m_ctx, *this, UnloadMode::User))
        return false;
    closed = true;
    return true;
}

void FakeMainWindow::closeFromCode()
{
    if (!MDIForm_QueryUnload(m_ctx, *this, UnloadMode::Code))
        closed = true;
}

void FakeMainWindow::changeControl(const QString &control, int, ControlChange change)
{
    switch (change) {
    case ControlChange::Hide: menus.setItemVisible(control, false); break;
    case ControlChange::Show: menus.setItemVisible(control, true); break;
    case ControlChange::Disable: disabled.insert(control); break;
    case ControlChange::Enable: disabled.remove(control); break;
    default: break;
    }
}

bool FakeMainWindow::visible(const QString &item) const
{
    const MenuEntry *e = menus.find(item);
    return e && e->visible;
}

std::optional<TwipsRect> FakeMainWindow::childPlace(const QString &className) const
{
    const auto it = places.find(className);
    if (it == places.end())
        return std::nullopt;
    return it->second;
}
