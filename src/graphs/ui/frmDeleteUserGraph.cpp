#include "graphs/ui/frmDeleteUserGraph.h"

#include "core/AppContext.h"
#include "core/ui/AreaPlacement.h"
#include "core/ui/RestoredPlace.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/frmMain.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

using graphs::DeleteUserGraphLayout;

namespace {

// Caption bar and borders, in twips, until the window system tells the real
// ones (the dialog's height is given with them).
constexpr int kFrameAllowance = 405;

} // namespace

frmDeleteUserGraph::frmDeleteUserGraph(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx), m_model(ctx)
{
    using L = DeleteUserGraphLayout;
    setObjectName(QStringLiteral("frmDeleteUserGraph"));
    setWindowTitle(QStringLiteral("Delete User Graphs"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The places in twips are made for 8-point text.
    QFont f = font();
    f.setPointSize(8);
    setFont(f);

    // The rows lie on a page of their full height, from the top of the
    // dialog to Cancel; the list shows as much of it as the dialog's height
    // leaves room for.
    RowList = new QScrollArea(this);
    RowList->setObjectName(QStringLiteral("RowList"));
    RowList->setFrameShape(QFrame::NoFrame);
    RowList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;

    // The templates (element 0) are never shown.
    auto *label = new QLabel(QStringLiteral("Label1"), page);
    label->setObjectName(QStringLiteral("UserGraphNameLbl"));
    label->setProperty("Index", 0);
    label->setTextFormat(Qt::PlainText);
    place(label, L::kLabelLeft, 240, L::kLabelWidth, L::kLabelHeight);
    label->hide();
    UserGraphNameLbl.push_back(label);
    auto *button = new QPushButton(QStringLiteral("Delete"), page);
    button->setObjectName(QStringLiteral("DeleteUserGraphBtn"));
    button->setProperty("Index", 0);
    place(button, L::kButtonLeft, 120, L::kButtonWidth, L::kButtonHeight);
    button->hide();
    DeleteUserGraphBtn.push_back(button);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &frmDeleteUserGraph::CancelBtn_Click);

    // Form_Load: a row per stored graph, in file order.
    m_listed = m_model.Form_Load();
    const QStringList &names = m_model.names();
    for (int n = 1; n <= names.size(); ++n) {
        auto *l = new QLabel(names[n - 1], page);
        l->setObjectName(label->objectName());
        l->setProperty("Index", n);
        l->setTextFormat(Qt::PlainText);
        place(l, L::kLabelLeft, L::labelTop(n), L::kLabelWidth, L::kLabelHeight);
        UserGraphNameLbl.push_back(l);
        auto *b = new QPushButton(button->text(), page);
        b->setObjectName(button->objectName());
        b->setProperty("Index", n);
        place(b, L::kButtonLeft, L::buttonTop(n), L::kButtonWidth, L::kButtonHeight);
        connect(b, &QPushButton::clicked, this, [this, n] { DeleteUserGraphBtn_Click(n); });
        DeleteUserGraphBtn.push_back(b);
    }
    const int rows = static_cast<int>(names.size());
    page->setFixedSize(twipsToPixelsX(this, L::kClientWidth), twipsToPixelsY(this, L::cancelTop(rows)));
    RowList->setWidget(page);
    place(CancelBtn, L::kCancelLeft, L::cancelTop(rows), L::kCancelWidth, L::kCancelHeight);
    setOuterHeight();
    m_ctx.windows.registerWindow(objectName(), this);
}

frmDeleteUserGraph::~frmDeleteUserGraph() { m_ctx.windows.unregisterWindow(objectName(), this); }

void frmDeleteUserGraph::place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixelsX(this, left), twipsToPixelsY(this, top), twipsToPixelsX(this, width),
                   twipsToPixelsY(this, height));
}

void frmDeleteUserGraph::setOuterHeight()
{
    using L = DeleteUserGraphLayout;
    const int frameHeight = frameGeometry().height() - geometry().height();
    const int frame = frameHeight > 0 ? frameHeight : twipsToPixelsY(this, kFrameAllowance);
    const int width = twipsToPixelsX(this, L::kClientWidth);
    const int outer = twipsToPixelsY(this, L::outerHeight(rows()));
    // Many rows (a file from elsewhere may list thousands) would make the
    // dialog taller than the screen, its buttons out of reach: it is cut to
    // the screen's free area, the list giving up the height cut off (but
    // still showing a row).
    const int cut = outer - restoredPlace(this, TwipsRect{}, QSize(width, outer)).height();
    const int page = RowList->widget()->height();
    const int shown = std::max(page - cut, std::min(page, twipsToPixelsY(this, 480)));
    const int scrollBar = shown < page ? RowList->verticalScrollBar()->sizeHint().width() : 0;
    RowList->setVerticalScrollBarPolicy(shown < page ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    RowList->setGeometry(0, 0, width + scrollBar, shown);
    CancelBtn->move(CancelBtn->x(), shown);
    setFixedSize(width + scrollBar, outer - frame - (page - shown));
}

void frmDeleteUserGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setOuterHeight();
    // It was placed before its frame was known; as tall as the screen's free
    // area, it can then reach past an edge of it.
    moveIntoScreen(this);
}

int frmDeleteUserGraph::exec()
{
    // Nothing to list: the notice has been shown and the dialog never shows.
    if (!m_listed) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void frmDeleteUserGraph::DeleteUserGraphBtn_Click(int index)
{
    m_model.DeleteUserGraphBtn_Click(index);
    accept();
}

void frmDeleteUserGraph::CancelBtn_Click() { reject(); }

void installUserGraphs(AppContext &ctx, MainWindowParts &parts)
{
    graphs::installUserGraphHooks(ctx);
    parts.windows[QStringLiteral("frmDeleteUserGraph")] = [](AppContext &c, QWidget *owner) -> QWidget * {
        return new frmDeleteUserGraph(c, owner);
    };
}
