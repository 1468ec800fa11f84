// The main window's menu handlers: its own actions, and the opening of the
// windows and dialogs of other subsystems in the three ways the program uses
// (a modal dialog, a single window brought to the front when open, a new
// numbered window in the first free slot).

#include "core/ui/frmMain.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/Refresh.h"
#include "core/ui/frmStartBanner.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

enum class Opening { Modal, ModalThenRefresh, Single, Graph, BarChart };

struct ItemWindow {
    const char *item;
    Opening how;
    const char *className;
    const char *km60ClassName; // the KM60 build's window, when it differs
};

// Which window each menu item opens, and how.
const ItemWindow kItemWindows[] = {
    {"SetDirs", Opening::Modal, "frmSetDefaultDirectories", nullptr},
    {"mnuEditOptions", Opening::Modal, "frmCarOptions", "frmLocalKM60CarOptions"},
    {"mnuConnectLogger", Opening::Modal, "frmCommSetup", nullptr},
    {"mnuLoggerDownload", Opening::ModalThenRefresh, "frmDownloadControl", nullptr},
    {"mnuLoggerEraseData", Opening::Modal, "frmConfirmErase", nullptr},
    {"mnuLoggerSetupLogger", Opening::Modal, "frmSetUpLogger", "frmKM60Config"},
    {"RunManager", Opening::Modal, "frmRunManager", nullptr},
    {"mnuVariables", Opening::Modal, "frmSetActiveVariables", nullptr},
    {"MnuUserChannels", Opening::Modal, "frmUserChannels", nullptr},
    {"mnuRefOptions", Opening::Modal, "frmRefLapOptions", nullptr},
    {"mnuLapsAndSectors", Opening::Modal, "FrmLapsSectors", nullptr},
    {"mnuVarOptions", Opening::Modal, "frmAnalysisOptions", nullptr},
    {"mnuRemoveUserGraph", Opening::Modal, "frmDeleteUserGraph", nullptr},
    {"mnuTrackMap", Opening::Single, "frmTrackMap", nullptr},
    {"Table", Opening::Single, "frmTrackMeasurements", nullptr},
    {"mnuPerfTable", Opening::Single, "frmPerformanceTable", nullptr},
    {"mnuShowMiniMap", Opening::Single, "frmMiniMap", nullptr},
    {"mnuShowValueTable", Opening::Single, "frmValueTable", nullptr},
    {"MnuLapSectorTimes", Opening::Single, "FrmLapAndSectorTimes", nullptr},
    {"mnuGraphXYplot", Opening::Graph, "frmGraphXY", nullptr},
    {"mnuGraphHistogram", Opening::BarChart, "frmHistoGraph", nullptr},
};

QByteArray handlerName(const QString &item) { return (item + QStringLiteral("_Click")).toLatin1(); }

// The lengths of the tiles that share a length, in order: equal shares, but
// a window whose least length is more than its share takes that (while any
// does, the others share what it leaves).
std::vector<int> tileExtents(const std::vector<int> &least, int length)
{
    const size_t n = least.size();
    std::vector<bool> held(n, false);
    int left = length;
    int sharing = static_cast<int>(n);
    for (bool again = true; again && sharing > 0;) {
        again = false;
        for (size_t i = 0; i < n; ++i) {
            if (!held[i] && least[i] > std::max(left, 0) / sharing) {
                held[i] = true;
                left -= least[i];
                --sharing;
                again = true;
            }
        }
    }
    const int rest = std::max(left, 0);
    std::vector<int> extents(n);
    int k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (held[i]) {
            extents[i] = least[i];
        } else {
            extents[i] = rest * (k + 1) / sharing - rest * k / sharing;
            ++k;
        }
    }
    return extents;
}

} // namespace

void frmMain::on(const QString &item, std::function<void()> handler) { m_handlers[item] = std::move(handler); }

void frmMain::setUpHandlers()
{
    AppContext &ctx = m_ctx;
    if (ctx.hooks.SaveAnalysis)
        on(QStringLiteral("mnuFileSaveRun"), [this] { mnuFileSaveRun_Click(m_ctx); });
    if (ctx.hooks.LoadDataFromFile)
        on(QStringLiteral("mnuFileLoadRun"), [this] { mnuFileLoadRun_Click(m_ctx); });
    on(QStringLiteral("mnuFileExit"), [this] { mnuFileExit_Click(m_ctx, *this); });
    on(QStringLiteral("ClearAll"), [this] { ClearAll_Click(m_ctx); });
    if (ctx.hooks.AddUserGraph)
        on(QStringLiteral("mnuAddUserGraph"), [this] { defineUserGraph(); });
    on(QStringLiteral("mnuWindowCascade"), [this] { arrange(0); });
    on(QStringLiteral("mnuWindowTileHorizontal"), [this] { arrange(1); });
    on(QStringLiteral("mnuWindowTileVertical"), [this] { arrange(2); });
    on(QStringLiteral("mnuWindowArrangeIcons"), [this] { arrange(3); });
    on(QStringLiteral("mnuHelpContents"), [this] { ShowHelp(m_ctx, HelpPage::Contents); });
    on(QStringLiteral("mnuHelpSearchForHelpOn"), [this] { ShowHelp(m_ctx, HelpPage::Index); });
    on(QStringLiteral("mnuHelpAbout"), [this] { about(); });

    // Summary Runs opens its window only in the KM60 build.
    if (ctx.flags.HardwareKM60 && m_parts.windows.count(QStringLiteral("frmKm60SummaryData")))
        on(QStringLiteral("mnuKm60Runs"),
           [this] { openSingle(QStringLiteral("mnuKm60Runs"), QStringLiteral("frmKm60SummaryData")); });

    for (const ItemWindow &w : kItemWindows) {
        const QString item = QString::fromLatin1(w.item);
        const QString className =
            QString::fromLatin1(ctx.flags.HardwareKM60 && w.km60ClassName ? w.km60ClassName : w.className);
        if (!m_parts.windows.count(className))
            continue;
        const auto only = m_parts.builtFor.find(className);
        if (only != m_parts.builtFor.end() && !only->second(ctx))
            continue;
        switch (w.how) {
        case Opening::Modal:
        case Opening::ModalThenRefresh: {
            const bool refresh = w.how == Opening::ModalThenRefresh;
            on(item, [this, item, className, refresh] { openModal(item, className, refresh); });
            break;
        }
        case Opening::Single: on(item, [this, item, className] { openSingle(item, className); }); break;
        case Opening::Graph:
            on(item, [this, item, className] { openInSlot(item, m_ctx.windows.GraphWindows, className); });
            break;
        case Opening::BarChart:
            on(item, [this, item, className] { openInSlot(item, m_ctx.windows.BarChartWindows, className); });
            break;
        }
    }

    // Remove User Graph: the list of stored graphs is rebuilt however the
    // dialog closed; failures on the way are passed over in every build.
    if (usable(QStringLiteral("mnuRemoveUserGraph")) && ctx.hooks.RefreshUserGraphMenus)
        on(QStringLiteral("mnuRemoveUserGraph"), [this] {
            skipErrors([&] {
                std::unique_ptr<QWidget> w(make(QStringLiteral("frmDeleteUserGraph")));
                if (auto *dialog = qobject_cast<QDialog *>(w.get()))
                    dialog->exec();
            });
            skipErrors([&] { m_ctx.hooks.RefreshUserGraphMenus(m_ctx, *this); });
        });

    for (const auto &[item, work] : m_parts.items)
        on(item, [this, work = work] { work(m_ctx); });
}

QWidget *frmMain::make(const QString &className)
{
    const auto it = m_parts.windows.find(className);
    return it == m_parts.windows.end() ? nullptr : it->second(m_ctx, this);
}

void frmMain::openWindow(const QString &className)
{
    if (QWidget *w = make(className))
        addChild(w);
}

void frmMain::openModal(const QString &item, const QString &className, bool refreshAfter)
{
    trapErrors(m_ctx, handlerName(item).constData(), [&] {
        std::unique_ptr<QWidget> w(make(className));
        if (auto *dialog = qobject_cast<QDialog *>(w.get()))
            dialog->exec();
        w.reset();
        if (refreshAfter)
            CheckInternalDataStillValid(m_ctx);
    });
}

void frmMain::openSingle(const QString &item, const QString &className)
{
    trapErrors(m_ctx, handlerName(item).constData(), [&] {
        if (auto *open = dynamic_cast<QWidget *>(m_ctx.windows.loaded(className))) {
            if (QMdiSubWindow *sub = subWindowOf(open)) {
                sub->showNormal();
                m_mdi->setActiveSubWindow(sub);
            } else {
                open->raise();
                open->activateWindow();
            }
            open->setFocus();
            return;
        }
        openWindow(className);
    });
}

void frmMain::openInSlot(const QString &item, WindowSlotList &list, const QString &className)
{
    trapErrors(m_ctx, handlerName(item).constData(), [&] {
        OpenWindowInSlot(m_ctx, list, [&]() -> ManagedWindow * {
            QWidget *w = make(className);
            auto *managed = dynamic_cast<ManagedWindow *>(w);
            if (!managed) {
                delete w;
                return nullptr;
            }
            addChild(w);
            return managed;
        });
    });
}

void frmMain::defineUserGraph()
{
    QString activeClass;
    int32_t formIndex = 0;
    if (const QMdiSubWindow *sub = m_mdi->activeSubWindow(); sub && sub->widget()) {
        activeClass = sub->widget()->objectName();
        formIndex = sub->widget()->property("FormIndex").toInt();
    }
    mnuAddUserGraph_Click(m_ctx, activeClass, formIndex);
}

void frmMain::about()
{
    skipErrors([&] {
        frmStartBanner banner(m_ctx, this);
        banner.CloseBtn->setVisible(true);
        banner.exec();
    });
}

void frmMain::windowMenuAboutToShow()
{
    mnuWindow_Click(m_ctx, *this);

    // The list of open child windows below the menu's own items, the active one ticked.
    QMenu *menu = item(QStringLiteral("mnuWindow"))->menu();
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const QList<QMdiSubWindow *> children = m_mdi->subWindowList();
    if (children.isEmpty())
        return;
    m_windowList << menu->addSeparator();
    int n = 0;
    for (QMdiSubWindow *sub : children) {
        QAction *a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub)
                m_mdi->setActiveSubWindow(sub);
        });
        m_windowList << a;
    }
}

void frmMain::arrange(int how)
{
    if (how == 0) {
        m_mdi->cascadeSubWindows();
        return;
    }
    const QRect area = m_mdi->viewport()->rect();
    QList<QMdiSubWindow *> open, minimised;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (!sub->isVisible())
            continue;
        (sub->isMinimized() ? minimised : open) << sub;
    }
    if (how == 3) {
        // Minimised windows in a row along the bottom of the area.
        int x = 0;
        for (QMdiSubWindow *sub : minimised) {
            const QSize s = sub->size();
            if (x > 0 && x + s.width() > area.width())
                x = 0;
            sub->move(x, area.height() - s.height());
            x += s.width();
        }
        return;
    }
    if (open.isEmpty())
        return;
    // Horizontal: one band per window from top to bottom; vertical: side by
    // side. A window that cannot be made smaller than its band (a dashboard
    // keeps its dials whole) takes its least size and the others share what
    // is left, so no window covers another; when the least sizes alone fill
    // more than the area, it scrolls.
    const bool bands = how == 1;
    const int length = bands ? area.height() : area.width();
    std::vector<int> least;
    for (QMdiSubWindow *sub : open)
        least.push_back(bands ? sub->minimumHeight() : sub->minimumWidth());
    const std::vector<int> extents = tileExtents(least, length);
    int at = 0;
    for (qsizetype i = 0; i < open.size(); ++i) {
        QMdiSubWindow *sub = open[i];
        if (sub->isMaximized())
            sub->showNormal();
        const int extent = extents[static_cast<size_t>(i)];
        if (bands)
            sub->setGeometry(0, at, area.width(), extent);
        else
            sub->setGeometry(at, 0, extent, area.height());
        at += extent;
    }
}
