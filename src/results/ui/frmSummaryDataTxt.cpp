#include "results/ui/frmSummaryDataTxt.h"

#include "core/AppContext.h"
#include "core/ui/ScreenTwips.h"
#include "core/ui/TableGridView.h"
#include "graphs/ui/ChartWindowSupport.h"
#include "results/SummaryViews.h"
#include "results/ui/SummaryPrinting.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

namespace {

// The inner size a new window opens with, in twips.
constexpr double kClientWidth = 5400, kClientHeight = 4800;

} // namespace

frmSummaryDataTxt::frmSummaryDataTxt(AppContext &ctx, QWidget *parent)
    : QWidget(parent), FormIndex(ctx.windows.NewWindowIndex), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSummaryDataTxt"));
    setWindowTitle(QStringLiteral("Data"));
    setAttribute(Qt::WA_DeleteOnClose);

    ResultsTxt = new QPlainTextEdit(this);
    ResultsTxt->setObjectName(QStringLiteral("ResultsTxt"));
    QFont font(results::kResultsFontName);
    font.setPointSizeF(results::kResultsFontSize);
    ResultsFlexGridView = new TableGridView(m_grid, false, font, this, GridRowZero::Content);
    ResultsFlexGridView->setObjectName(QStringLiteral("ResultsFlexGrid"));
    // A new window shows its text box until it is given a grid.
    ResultsFlexGridView->hide();
    resize(sizeHint());
}

frmSummaryDataTxt::~frmSummaryDataTxt()
{
    results::releaseSummaryTextSlot(m_ctx, FormIndex, this);
    // The grid view reads the grid, which goes before the window's children.
    delete ResultsFlexGridView;
    ResultsFlexGridView = nullptr;
}

void frmSummaryDataTxt::showGrid()
{
    m_gridShown = true;
    ResultsFlexGridView->showGrid();
    ResultsFlexGridView->show();
    ResultsTxt->hide();
}

void frmSummaryDataTxt::showText(const QString &text)
{
    m_gridShown = false;
    ResultsTxt->setPlainText(text);
    ResultsFlexGridView->hide();
    ResultsTxt->show();
}

void frmSummaryDataTxt::closeWindow() { chartui::closeChild(this); }

void frmSummaryDataTxt::closeEvent(QCloseEvent *event)
{
    results::releaseSummaryTextSlot(m_ctx, FormIndex, this);
    event->accept();
}

QSize frmSummaryDataTxt::sizeHint() const
{
    return {twipsToPixelsX(this, kClientWidth), twipsToPixelsY(this, kClientHeight)};
}

void frmSummaryDataTxt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both fill the window; only one of them shows.
    ResultsTxt->setGeometry(rect());
    ResultsFlexGridView->setGeometry(rect());
}

void frmSummaryDataTxt::GenerateHardcopy(draw::PrintDocument &printer)
{
    results::PrintGridOrText(m_ctx, printer, m_grid, m_gridShown, ResultsTxt->toPlainText());
}
