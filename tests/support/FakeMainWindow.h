#pragma once

#include "core/MainWindow.h"
#include "core/Startup.h"
#include "core/WindowRegistry.h"

#include <QSet>
#include <QStringList>
#include <map>

class AppContext;

// A main window without widgets: the menus as a MenuModel, control changes
// applied to it, and the shut-down run as the real window runs it.
class FakeMainWindow : public ManagedWindow, public MainWindowView {
public:
    explicit FakeMainWindow(AppContext &ctx) : m_ctx(ctx) {}
    ~FakeMainWindow() override;

    MenuModel menus;
    QString caption;
    QStringList opened;                  // classes openWindow was asked for
    std::map<QString, TwipsRect> places; // what childPlace reports
    QSet<QString> disabled;
    bool closed = false;
    int closeAllCalls = 0;

    // Registers as "frmMain" and runs the load handler.
    void load();
    // The close box (UnloadMode::User); false when the window stayed open.
    bool userClose();

    void closeWindow() override { closeFromCode(); }
    void changeControl(const QString &control, int element, ControlChange change) override;

    QString itemCaption(const QString &item) const override { return menus.itemCaption(item); }
    void setItemCaption(const QString &item, const QString &c) override { menus.setItemCaption(item, c); }
    void setItemVisible(const QString &item, bool visible) override { menus.setItemVisible(item, visible); }
    void createElement(const QString &item, int element) override { menus.createElement(item, element); }
    bool removeElement(const QString &item, int element) override { return menus.removeElement(item, element); }
    QString elementCaption(const QString &item, int element) const override
    {
        return menus.elementCaption(item, element);
    }
    void setElementCaption(const QString &item, int element, const QString &c) override
    {
        menus.setElementCaption(item, element, c);
    }
    void setElementVisible(const QString &item, int element, bool visible) override
    {
        menus.setElementVisible(item, element, visible);
    }
    bool visible(const QString &item) const;

    void setWindowCaption(const QString &c) override { caption = c; }
    void openWindow(const QString &className) override { opened << className; }
    std::optional<TwipsRect> childPlace(const QString &className) const override;
    void closeAllWindows() override { ++closeAllCalls; }
    void closeFromCode() override;

private:
    AppContext &m_ctx;
};

// The start-up windows as entries in a list the test reads ("banner",
// "banner hidden", "main", "first run"), with a FakeMainWindow as frmMain.
class FakeStartupWindows : public StartupWindows {
public:
    FakeStartupWindows(AppContext &ctx, QStringList &log) : main(ctx), m_log(log) {}
    FakeMainWindow main;

    void showBanner() override { m_log << QStringLiteral("window: banner"); }
    void hideBanner() override { m_log << QStringLiteral("window: banner hidden"); }
    void showMainWindow() override
    {
        m_log << QStringLiteral("window: main");
        main.load();
    }
    void showFirstRun() override { m_log << QStringLiteral("window: first run"); }

private:
    QStringList &m_log;
};
