/*
 * Builds the "Select X Axis" and "Graph Type" dialogs over their logic objects, and the chooser
 * that runs each one modally above the main window. Every button and drop-down only forwards the
 * user's action to m_logic and then calls showState. showState copies the logic's enabled flags,
 * selected option and list contents back onto the widgets with their signals blocked, so the
 * redraw can't feed back into the logic. OK first lets the logic commit and then accepts.
 * selectGraphXAxis and selectSectorGraph return true only when exec ends in that accept.
 */
#include "track/ui/GraphRequestWindows.h"

#include "core/AppContext.h"
#include "core/ui/DropDownList.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using track::SectorGraphSelector;
using track::SelectGraphXAxis;

namespace {

// A dialog with a title bar and no close box.
void noCloseBox(QDialog *dialog)
{
    // The customized flags leave out Qt::WindowCloseButtonHint, so the title bar has no close
    // button; Escape still rejects the dialog.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

// Rebuilds the box from the logic's list. The blocker keeps clear, addItems and setCurrentIndex
// from signalling any listener, and a selected index of -1 leaves the box with no current item.
void showList(QComboBox *box, const track::DialogList &list)
{
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(list.entries);
    box->setCurrentIndex(list.selected);
}

// Null when no frmMain is loaded or it isn't a QWidget; the dialog then opens with no owner.
QWidget *mainWindowOf(const AppContext &ctx) { return dynamic_cast<QWidget *>(ctx.windows.loaded(QStringLiteral("frmMain"))); }

} // namespace

// ---------------------------------------------------------------------------
// Select X Axis

frmSelectGraphXAxis::frmSelectGraphXAxis(AppContext &ctx, QWidget *owner) : QDialog(owner), m_logic(ctx)
{
    setObjectName(QStringLiteral("frmSelectGraphXAxis"));
    setWindowTitle(QStringLiteral("Select X Axis"));
    noCloseBox(this);

    Frame1 = new QGroupBox(QStringLiteral("Variable"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *frame = new QGridLayout(Frame1);
    // The object names are indexed by option number, so their order must follow SelectGraphXAxis's
    // options, one name for each of the OptionCount buttons.
    const char *names[] = {"XAxisTime", "XAxisDistKm", "XAxisDistMiles", "XAxisDistFt", "XAxisOther"};
    for (int32_t o = 0; o < SelectGraphXAxis::OptionCount; ++o) {
        QRadioButton *b = new QRadioButton(SelectGraphXAxis::caption(o), Frame1);
        b->setObjectName(QString::fromLatin1(names[o]));
        Options[size_t(o)] = b;
        frame->addWidget(b, o, 0);
        // o is captured by value, so each button reports its own option index.
        connect(b, &QRadioButton::clicked, this, [this, o] {
            m_logic.selectOption(o);
            showState();
        });
    }
    OtherXVar = new DropDownList(Frame1);
    OtherXVar->setObjectName(QStringLiteral("OtherXVar"));
    OtherXVar->setMinimumContentsLength(18);
    // The list goes in column 1 of the XAxisOther row, beside that option's button.
    frame->addWidget(OtherXVar, SelectGraphXAxis::XAxisOther, 1);
    // onDropDown runs before the list opens, so the logic can refill OtherXVar; showState then
    // loads the new entries into the box.
    OtherXVar->onDropDown = [this] {
        m_logic.OtherXVar_DropDown();
        showState();
    };
    // activated fires only for a user's pick, never for showList's programmatic setCurrentIndex,
    // so redraws don't loop back here.
    connect(OtherXVar, &QComboBox::activated, this, [this](int entry) {
        m_logic.selectOtherXVar(entry);
        showState();
    });

    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    OK->setDefault(true);
    // The logic commits the choice before accept ends exec with Accepted.
    connect(OK, &QPushButton::clicked, this, [this] {
        m_logic.OK_Click();
        accept();
    });
    auto *column = new QVBoxLayout(this);
    column->addWidget(Frame1);
    column->addWidget(OK, 0, Qt::AlignRight);
    // SetFixedSize pins the dialog to its layout's size hint, so it can't be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Gives the widgets the logic's initial enabled flags, selection and list before the dialog is
    // shown.
    showState();
}

void frmSelectGraphXAxis::showState()
{
    for (int32_t o = 0; o < SelectGraphXAxis::OptionCount; ++o) {
        QRadioButton *b = Options[size_t(o)];
        const QSignalBlocker block(b);
        b->setEnabled(m_logic.Enabled[size_t(o)]);
        // Only the selected button is checked here; sibling radio buttons in Frame1 are
        // auto-exclusive, so checking it unchecks the rest.
        if (o == m_logic.Selected)
            b->setChecked(true);
    }
    showList(OtherXVar, m_logic.OtherXVar);
}

// ---------------------------------------------------------------------------
// Graph Type

frmSectorGraphSelector::frmSectorGraphSelector(AppContext &ctx, QWidget *owner) : QDialog(owner), m_logic(ctx)
{
    setObjectName(QStringLiteral("frmSectorGraphSelector"));
    setWindowTitle(QStringLiteral("Graph Type"));
    noCloseBox(this);

    Frame1 = new QGroupBox(QStringLiteral("Compare"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *frame = new QGridLayout(Frame1);
    for (int32_t o = 0; o < SectorGraphSelector::OptionCount; ++o) {
        QRadioButton *b = new QRadioButton(SectorGraphSelector::caption(o), Frame1);
        b->setObjectName(QStringLiteral("OptionGraphType"));
        OptionGraphType[size_t(o)] = b;
        // Each option spans both grid columns, so the labelled lists below line up under all of
        // them.
        frame->addWidget(b, o, 0, 1, 2);
        connect(b, &QRadioButton::clicked, this, [this, o] {
            m_logic.selectOption(o);
            showState();
        });
    }
    // Puts a right-aligned caption in column 0 and its drop-down in column 1 of the given row,
    // returning both through the reference parameters.
    const auto list = [&](QLabel *&label, const char *labelName, const char *caption, DropDownList *&box,
                          const char *name, int row) {
        label = new QLabel(QString::fromLatin1(caption), Frame1);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box = new DropDownList(Frame1);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumContentsLength(18);
        frame->addWidget(label, row, 0);
        frame->addWidget(box, row, 1);
    };
    // The two list rows start at OptionCount, directly under the last option button.
    list(Label1, "Label1", "x axis:", CmboXAxisVar, "CmboXAxisVar", SectorGraphSelector::OptionCount);
    list(Label2, "Label2", "y axis:", CmboYAxisVar, "CmboYAxisVar", SectorGraphSelector::OptionCount + 1);
    CmboXAxisVar->onDropDown = [this] {
        m_logic.CmboXAxisVar_DropDown();
        showState();
    };
    CmboYAxisVar->onDropDown = [this] {
        m_logic.CmboYAxisVar_DropDown();
        showState();
    };
    // A pick only records the index in the logic; unlike a drop-down it triggers no redraw.
    connect(CmboXAxisVar, &QComboBox::activated, this, [this](int entry) { m_logic.CmboXAxisVar.selected = entry; });
    connect(CmboYAxisVar, &QComboBox::activated, this, [this](int entry) { m_logic.CmboYAxisVar.selected = entry; });

    CmdOkay = new QPushButton(QStringLiteral("OK"), this);
    CmdOkay->setObjectName(QStringLiteral("CmdOkay"));
    CmdOkay->setDefault(true);
    connect(CmdOkay, &QPushButton::clicked, this, [this] {
        m_logic.CmdOkay_Click();
        accept();
    });
    auto *column = new QVBoxLayout(this);
    column->addWidget(Frame1);
    column->addWidget(CmdOkay, 0, Qt::AlignRight);
    column->setSizeConstraint(QLayout::SetFixedSize);
    showState();
}

// Form_Activate must run only once, on the first show; m_activated stops a later show of the same
// dialog from repeating it.
void frmSectorGraphSelector::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    m_logic.Form_Activate();
    showState();
}

void frmSectorGraphSelector::showState()
{
    for (int32_t o = 0; o < SectorGraphSelector::OptionCount; ++o) {
        QRadioButton *b = OptionGraphType[size_t(o)];
        const QSignalBlocker block(b);
        if (o == m_logic.OptionGraphType)
            b->setChecked(true);
    }
    showList(CmboXAxisVar, m_logic.CmboXAxisVar);
    showList(CmboYAxisVar, m_logic.CmboYAxisVar);
    // Both lists follow the single ListsEnabled flag from the logic.
    for (QWidget *w : std::initializer_list<QWidget *>{CmboXAxisVar, CmboYAxisVar})
        w->setEnabled(m_logic.ListsEnabled);
}

// ---------------------------------------------------------------------------
// The questions of a request

bool GraphRequestDialogs::selectGraphXAxis()
{
    // The dialog lives on the stack, so it is destroyed when exec returns, whichever way it
    // closed.
    frmSelectGraphXAxis dialog(m_ctx, mainWindowOf(m_ctx));
    return dialog.exec() == QDialog::Accepted;
}

bool GraphRequestDialogs::selectSectorGraph()
{
    frmSectorGraphSelector dialog(m_ctx, mainWindowOf(m_ctx));
    return dialog.exec() == QDialog::Accepted;
}
