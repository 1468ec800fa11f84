/*
 * The main window: an MDI area for child windows, menus built from MenuModel, and a toolbar whose
 * buttons map to menu items. Each action is kept by name in m_actions, and a click goes to
 * click(name), which runs the handler in m_handlers. Indexed element arrays are told apart by the
 * "Index" property. Enabled state combines m_disabled with usable(). The constructor registers the
 * window and installs the mouse-pointer hook, and the destructor removes both. closeEvent lets
 * MDIForm_QueryUnload cancel closing.
 */
#include "core/ui/frmMain.h"

#include "core/AppContext.h"
#include "core/MenuModel.h"
#include "core/ui/Artwork.h"
#include "core/ui/ScreenTwips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

frmMain::frmMain(AppContext &ctx, MainWindowParts parts) : m_ctx(ctx), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(toolbarIcon(QStringLiteral("map")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A maximised child stays as it is when another becomes active: a window
    // opened or brought forward meanwhile shows at its own size in front of
    // it, with its title bar. Qt's default would maximise that window in
    // turn, which the small tool windows (no maximise button, a height
    // fitted to their rows) cannot take.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    // The MDI area is parented to this window.
    setCentralWidget(m_mdi);

    setUpHandlers();
    buildMenus();
    buildToolbar();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // A 1920 by 1040 free area gives 1536 by 832, then centred.
        resize(free.width() * 4 / 5, free.height() * 4 / 5);
        move(free.center() - rect().center());
    }
    ctx.windows.registerWindow(QStringLiteral("frmMain"), this);
    // The hook captures this, so the destructor clears it before the window goes.
    ctx.hooks.SetAllMousePointers = [this](AppContext &, int16_t pointer) { m_pointers.SetAllMousePointers(pointer); };
}

frmMain::~frmMain()
{
    m_ctx.hooks.SetAllMousePointers = nullptr;
    m_ctx.windows.unregisterWindow(QStringLiteral("frmMain"), this);
}

void frmMain::load() { MDIForm_Load(m_ctx, *this); }

void frmMain::buildMenus()
{
    const MenuModel designed;
    for (const TopMenu &top : designed.menus) {
        QMenu *menu = menuBar()->addMenu(top.menu.caption);
        menu->setObjectName(top.menu.name);
        menu->menuAction()->setObjectName(top.menu.name);
        menu->menuAction()->setVisible(top.menu.visible);
        // Top-level menus overwrite any entry under their name.
        m_actions[top.menu.name] = menu->menuAction();
        for (const MenuEntry &e : top.items) {
            QAction *a = e.separator() ? menu->addSeparator() : menu->addAction(e.caption);
            a->setObjectName(e.name);
            a->setVisible(e.visible);
            // Only array elements carry an index, which item() matches.
            if (e.index >= 0)
                a->setProperty("Index", e.index);
            // emplace keeps the first action of a name, so array elements after element 0 are
            // found through item(name, element).
            m_actions.emplace(e.name, a);
            // Separators get no handler and keep the default enabled state.
            if (e.separator())
                continue;
            connect(a, &QAction::triggered, this, [this, name = e.name] { click(name); });
            updateAvailability(a);
        }
        if (top.menu.name == QLatin1String("mnuWindow"))
            connect(menu, &QMenu::aboutToShow, this, &frmMain::windowMenuAboutToShow);
    }
}

void frmMain::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    for (const ToolbarButton &b : toolbarButtons()) {
        QAction *a = m_toolbar->addAction(toolbarIcon(b.id), b.id);
        a->setToolTip(b.tooltip);
        a->setProperty("ToolbarButtonId", b.id);
        // Set once, when the toolbar is built.
        a->setEnabled(usable(b.item));
        connect(a, &QAction::triggered, this, [this, id = b.id] { Toolbar1_ButtonClick(id); });
    }
}

QAction *frmMain::item(const QString &name, int element) const
{
    // Without an element, the lookup is by name in m_actions.
    if (element < 0) {
        const auto it = m_actions.find(name);
        return it == m_actions.end() ? nullptr : it->second;
    }
    // An action without an Index property reads as 0, so it matches element 0.
    for (QAction *a : findChildren<QAction *>(name))
        if (a->property("Index").toInt() == element)
            return a;
    return nullptr;
}

void frmMain::updateAvailability(QAction *a)
{
    const QString name = a->objectName();
    // Top-level menus ignore usable() and depend on m_disabled alone.
    const bool topLevel = a->menu() != nullptr;
    a->setEnabled(!m_disabled.contains(name) && (topLevel || usable(name)));
}

void frmMain::click(const QString &name)
{
    const auto it = m_handlers.find(name);
    // A name without a handler does nothing.
    if (it != m_handlers.end())
        it->second();
}

void frmMain::Toolbar1_ButtonClick(const QString &buttonId)
{
    const QString name = toolbarItem(buttonId);
    // An empty name means the button maps to no item, and the click is ignored.
    if (!name.isEmpty())
        click(name);
}

void frmMain::changeControl(const QString &control, int element, ControlChange change)
{
    // The toolbar changes as a whole; the element and the tick changes are ignored for it.
    if (control == QLatin1String("Toolbar1")) {
        if (change == ControlChange::Disable || change == ControlChange::Enable)
            m_toolbar->setEnabled(change == ControlChange::Enable);
        else if (change == ControlChange::Hide || change == ControlChange::Show)
            m_toolbar->setVisible(change == ControlChange::Show);
        return;
    }
    QAction *a = item(control, element);
    if (!a)
        return;
    switch (change) {
    case ControlChange::Hide: a->setVisible(false); break;
    case ControlChange::Show: a->setVisible(true); break;
    case ControlChange::Disable:
        m_disabled.insert(control);
        updateAvailability(a);
        break;
    case ControlChange::Enable:
        // Enabling removes the block but still needs usable() for the action to be enabled.
        m_disabled.remove(control);
        updateAvailability(a);
        break;
    case ControlChange::Untick:
    case ControlChange::Tick:
        // Made checkable only on the first tick change.
        a->setCheckable(true);
        a->setChecked(change == ControlChange::Tick);
        break;
    case ControlChange::TabUnavailable: break;
    }
}

QString frmMain::itemCaption(const QString &name) const
{
    const QAction *a = item(name);
    return a ? a->text() : QString();
}

void frmMain::setItemCaption(const QString &name, const QString &caption)
{
    QAction *a = item(name);
    if (!a)
        return;
    // A top-level menu's caption is its menu's title.
    if (QMenu *menu = a->menu())
        menu->setTitle(caption);
    else
        a->setText(caption);
}

void frmMain::setItemVisible(const QString &name, bool visible)
{
    if (QAction *a = item(name))
        a->setVisible(visible);
}

void frmMain::clickElement(const QString &name, int element)
{
    // Only mnuUserGraphs elements act on a click.
    if (name == QLatin1String("mnuUserGraphs"))
        mnuUserGraphs_Click(m_ctx, *this, element);
}

void frmMain::createElement(const QString &name, int element)
{
    QAction *first = item(name, 0);
    auto *menu = first ? qobject_cast<QMenu *>(first->parent()) : nullptr;
    // Needs element 0 inside a QMenu; element 0 itself and an existing index are left alone.
    if (!menu || element <= 0 || item(name, element))
        return;
    // After the elements of lower index, which follow element 0.
    const QList<QAction *> actions = menu->actions();
    // With elements 0, 1 and 3, creating 2 steps past 1 and stops at 3, which it goes before.
    qsizetype at = actions.indexOf(first) + 1;
    while (at < actions.size() && actions[at]->objectName() == name && actions[at]->property("Index").toInt() < element)
        ++at;
    auto *a = new QAction(menu);
    a->setObjectName(name);
    a->setProperty("Index", element);
    // Created hidden; callers show it with setElementVisible.
    a->setVisible(false);
    a->setSeparator(first->isSeparator());
    a->setText(first->text());
    connect(a, &QAction::triggered, this, [this, name, element] { clickElement(name, element); });
    // A null position appends at the end.
    menu->insertAction(at < actions.size() ? actions[at] : nullptr, a);
}

bool frmMain::removeElement(const QString &name, int element)
{
    // Element 0 is never removed. Deleting a QAction takes it out of its menu.
    QAction *a = element > 0 ? item(name, element) : nullptr;
    delete a;
    return a != nullptr;
}

QString frmMain::elementCaption(const QString &name, int element) const
{
    const QAction *a = item(name, element);
    if (!a)
        return {};
    // "-" matches setElementCaption, where "-" makes a separator.
    return a->isSeparator() ? QStringLiteral("-") : a->text();
}

void frmMain::setElementCaption(const QString &name, int element, const QString &caption)
{
    if (QAction *a = item(name, element)) {
        a->setSeparator(caption == QLatin1String("-"));
        a->setText(caption);
    }
}

void frmMain::setElementVisible(const QString &name, int element, bool visible)
{
    if (QAction *a = item(name, element))
        a->setVisible(visible);
}

QMdiSubWindow *frmMain::addChild(QWidget *child)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(child);
    // Closing the sub-window deletes it together with the child.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    sub->show();
    return sub;
}

QMdiSubWindow *frmMain::subWindowOf(const QWidget *child) const
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() == child)
            return sub;
    return nullptr;
}

std::optional<TwipsRect> frmMain::childPlace(const QString &className) const
{
    // nullopt when the window is not loaded, is not a widget or is not a child in the MDI area.
    const auto *child = dynamic_cast<const QWidget *>(m_ctx.windows.loaded(className));
    const QMdiSubWindow *sub = child ? subWindowOf(child) : nullptr;
    if (!sub)
        return std::nullopt;
    // The geometry is in the MDI area's coordinates and is converted with this window's
    // resolution.
    const QRect g = sub->geometry();
    return TwipsRect{static_cast<float>(pixelsToTwipsX(this, g.x())), static_cast<float>(pixelsToTwipsY(this, g.y())),
                     static_cast<float>(pixelsToTwipsX(this, g.width())),
                     static_cast<float>(pixelsToTwipsY(this, g.height()))};
}

void frmMain::closeAllWindows()
{
    m_mdi->closeAllSubWindows();
    // Visible top-level windows other than this one are closed after the children.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
}

void frmMain::closeFromCode()
{
    // closeEvent reads the flag during close(), and it is reset afterwards.
    m_closingFromCode = true;
    close();
    m_closingFromCode = false;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Once unloaded, later closes are accepted without asking again.
    if (m_unloaded) {
        event->accept();
        return;
    }
    const UnloadMode mode = m_closingFromCode ? UnloadMode::Code : UnloadMode::User;
    // A true answer cancels the close.
    if (MDIForm_QueryUnload(m_ctx, *this, mode)) {
        event->ignore();
        return;
    }
    m_unloaded = true;
    event->accept();
}
