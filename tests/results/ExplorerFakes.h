#pragma once

// The explorer's window and its summary text windows as plain records, so
// the explorer's logic runs without a display.

#include "core/AppContext.h"
#include "results/SummaryExplorer.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class FakeTextWindow : public results::SummaryTextWindow {
public:
    explicit FakeTextWindow(AppContext &ctx) : m_ctx(ctx), slot(ctx.windows.NewWindowIndex) {}
    ~FakeTextWindow() override { close(); }

    QString caption;
    kv::TableGrid grid{0, 0};
    QString text;
    bool gridShown = false;
    bool closed = false;

    void setCaption(const QString &c) override { caption = c; }
    kv::TableGrid &ResultsFlexGrid() override { return grid; }
    void showGrid() override { gridShown = true; }
    void showText(const QString &t) override
    {
        gridShown = false;
        text = t;
    }
    void closeWindow() override { close(); }
    void close()
    {
        if (!closed)
            results::releaseSummaryTextSlot(m_ctx, slot, this);
        closed = true;
    }

private:
    AppContext &m_ctx;

public:
    const int32_t slot;
};

class FakeExplorerView : public results::SummaryExplorerView {
public:
    explicit FakeExplorerView(AppContext &ctx) : m_ctx(ctx) {}

    results::SummaryExplorer *logic = nullptr;
    QString selected;
    bool gridEnabled = true;
    results::ResultsArea area = results::ResultsArea::Hidden;
    QString notesBox;
    QString clipboard;
    int treeChanges = 0;
    int gridChanges = 0;
    std::vector<std::unique_ptr<FakeTextWindow>> windows;
    // Run while the tree is rebuilt or the clipboard is written (to see
    // what the busy flag lets through).
    std::function<void()> whileBusy;

    void treeChanged() override
    {
        ++treeChanges;
        selected.clear();
        if (whileBusy)
            whileBusy();
    }
    QString selectedKey() const override { return selected; }
    void setGridEnabled(bool enabled) override { gridEnabled = enabled; }
    void showResultsArea(results::ResultsArea a) override { area = a; }
    void gridChanged() override { ++gridChanges; }
    // The box fires its change as a text box does when the program sets it.
    void notesChanged() override
    {
        notesBox = logic->notesText();
        logic->ResultsTxt_Change(notesBox);
    }
    void setClipboardText(const QString &text) override
    {
        clipboard = text;
        if (whileBusy)
            whileBusy();
    }
    results::SummaryTextWindow *newTextWindow() override
    {
        windows.push_back(std::make_unique<FakeTextWindow>(m_ctx));
        return windows.back().get();
    }

    // The user types: the box's text changes and its change runs.
    void type(const QString &text)
    {
        notesBox = text;
        logic->ResultsTxt_Change(text);
    }
    void pick(const QString &key)
    {
        selected = key;
        logic->RunTree_Click();
    }

private:
    AppContext &m_ctx;
};

// The explorer's logic over a fake window on a KM60 store.
class ExplorerTest : public ::testing::Test {
protected:
    TestContext t{Family::KM60};
    kv::TableGrid grid{0, 0};
    FakeExplorerView view{t.ctx()};
    results::SummaryExplorer logic{t.ctx(), view, grid};

    std::vector<SummaryRun> &list() { return t.ctx().store.SummaryRunList; }
    // The runs go into the store and the explorer loads.
    void load(std::vector<SummaryRun> runs)
    {
        list() = std::move(runs);
        view.logic = &logic;
        logic.Form_Load();
    }
};
