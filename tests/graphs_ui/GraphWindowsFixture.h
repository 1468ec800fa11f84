#pragma once

#include "../graphs/GraphFixture.h"
#include "core/ui/frmMain.h"
#include "graphs/ui/GraphWindows.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>
#include <vector>

// The main window on the graph fixture's runs, with the graph windows
// installed; every child window is closed at the end.
class GraphWindowsFixture : public GraphFixture {
protected:
    void SetUp() override
    {
        ensureApplication();
        GraphFixture::SetUp();
        MainWindowParts parts;
        installGraphWindows(t.ctx(), parts);
        installMore(parts);
        main = std::make_unique<frmMain>(t.ctx(), std::move(parts));
        main->load();
        main->resize(1200, 800);
        main->show();
    }
    void TearDown() override
    {
        main->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        main.reset();
    }
    // Other windows a test's main window has.
    virtual void installMore(MainWindowParts &) {}
    // The open child windows of that class, in the order they were opened.
    template <class Window>
    std::vector<Window *> children() const
    {
        std::vector<Window *> out;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            out.push_back(qobject_cast<Window *>(sub->widget()));
        return out;
    }

    std::unique_ptr<frmMain> main;
};
