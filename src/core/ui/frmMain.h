#pragma once

#include "core/MainWindow.h"
#include "core/ui/MousePointers.h"
#include "core/WindowRegistry.h"

#include <QMainWindow>
#include <QSet>
#include <functional>
#include <map>

class AppContext;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

// The windows and menu work of other subsystems that the main window reaches.
// The program fills it; an item with nothing behind it stays disabled.
struct MainWindowParts {
    // Makes a window by class name, owned by the main window: a dialog for the
    // modal ones, a child window for the others (numbered windows must also
    // be ManagedWindows, which free their slot when they close).
    using WindowMaker = std::function<QWidget *(AppContext &, QWidget *owner)>;
    std::map<QString, WindowMaker> windows;
    // Windows made only in some builds: the menu item of a window listed here
    // has something behind it only where this says so.
    std::map<QString, std::function<bool(const AppContext &)>> builtFor;
    // Menu items whose whole work lies elsewhere (printing, car files, exports).
    std::map<QString, std::function<void(AppContext &)>> items;
};

// The multiple-document main window: menus and toolbar for the build, the
// child windows, and the shut-down. Its logic lives in core/MainWindow; this
// class binds it to the menus, the toolbar and the MDI area.
class frmMain : public QMainWindow, public ManagedWindow, public MainWindowView {
    Q_OBJECT
public:
    explicit frmMain(AppContext &ctx, MainWindowParts parts = {});
    ~frmMain() override;

    // The load handler: caption, small windows, menus for the build.
    void load();

    QMdiArea *mdiArea() const { return m_mdi; }
    QToolBar *toolbar() const { return m_toolbar; }
    // The menu item (or top-level menu) of that name; element of an array.
    QAction *item(const QString &name, int element = -1) const;
    // Whether the item has anything behind it in this program.
    bool usable(const QString &name) const { return m_handlers.count(name) != 0; }
    // Runs the item's handler as its click does.
    void click(const QString &name);
    // The same for an element of a control array (mnuUserGraphs).
    void clickElement(const QString &name, int element);
    void Toolbar1_ButtonClick(const QString &buttonId);
    // Adds a child window to the MDI area and shows it.
    QMdiSubWindow *addChild(QWidget *child);

    // ManagedWindow
    void closeWindow() override { closeFromCode(); }
    void changeControl(const QString &control, int element, ControlChange change) override;

    // MenuControls
    QString itemCaption(const QString &item) const override;
    void setItemCaption(const QString &item, const QString &caption) override;
    void setItemVisible(const QString &item, bool visible) override;
    void createElement(const QString &item, int element) override;
    bool removeElement(const QString &item, int element) override;
    QString elementCaption(const QString &item, int element) const override;
    void setElementCaption(const QString &item, int element, const QString &caption) override;
    void setElementVisible(const QString &item, int element, bool visible) override;

    // MainWindowView
    void setWindowCaption(const QString &caption) override { setWindowTitle(caption); }
    void openWindow(const QString &className) override;
    std::optional<TwipsRect> childPlace(const QString &className) const override;
    void closeAllWindows() override;
    void closeFromCode() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void setUpHandlers();
    void updateAvailability(QAction *action);
    void on(const QString &item, std::function<void()> handler);
    void openSingle(const QString &item, const QString &className);
    void openModal(const QString &item, const QString &className, bool refreshAfter);
    void openInSlot(const QString &item, WindowSlotList &list, const QString &className);
    QWidget *make(const QString &className);
    QMdiSubWindow *subWindowOf(const QWidget *child) const;
    void windowMenuAboutToShow();
    void arrange(int how);
    void defineUserGraph();
    void about();

    AppContext &m_ctx;
    MainWindowParts m_parts;
    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    std::map<QString, QAction *> m_actions;
    std::map<QString, std::function<void()>> m_handlers;
    QSet<QString> m_disabled;           // items disabled by request
    QList<QAction *> m_windowList;      // the Window menu's list of child windows
    bool m_closingFromCode = false;
    bool m_unloaded = false;
    MousePointers m_pointers; // the hourglass while runs are processed
};
