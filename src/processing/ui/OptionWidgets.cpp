/*
 * Builds the widgets the option dialogs share: a check box whose caption wraps, a map of controls
 * that the model's state shows, hides, enables and disables, text boxes that copy each user edit
 * into a model string, the tab-and-buttons frame, and plain two-column grids. Each builder gives
 * its widgets a parent, so Qt deletes them with the dialog. buildOptionDialog points the model's
 * closeDialog at the dialog, and boundBox ties each box to a string that must outlive the box.
 */
#include "processing/ui/OptionWidgets.h"

#include "processing/OptionDialog.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

WrappedCheckBox::WrappedCheckBox(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent), m_box(new QCheckBox(this)), m_label(new QLabel(caption, this))
{
    setObjectName(objectName);
    m_box->setObjectName(objectName);
    m_box->setAccessibleName(caption);
    m_label->setWordWrap(true);
    // The label's events pass through eventFilter first, which is how a click on the caption
    // reaches the box.
    m_label->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);
}

bool WrappedCheckBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the caption counts, and only while this widget is enabled, so
    // a disabled option ignores caption clicks just as its box does.
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease && isEnabled() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // click() toggles the box and emits clicked, so handlers connected to box()->clicked run
        // exactly as for a click on the box itself.
        m_box->click();
        // Returning true consumes the release so the label does nothing more with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ControlMap::apply(const DialogControls &states, QTabWidget *tabs) const
{
    // Each key is objectName plus control-array element, -1 for a single control; visibility and
    // enabled state are looked up by that key.
    for (const auto &[key, w] : m_widgets) {
        w->setHidden(!states.visible(key.first, key.second));
        w->setEnabled(states.enabled(key.first, key.second));
    }
    // Tabs are matched by index, so the model's tab numbers must follow the order the pages were
    // added.
    for (int t = 0; t < tabs->count(); ++t)
        tabs->setTabEnabled(t, states.tabAvailable(t));
}

QLineEdit *boundBox(const QString &objectName, QString &field, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    // field is captured by reference, so it must live as long as the box. textEdited fires only on
    // user edits, never on setText, so filling a box from the model does not write back into it.
    QObject::connect(box, &QLineEdit::textEdited, box, [&field](const QString &text) { field = text; });
    return box;
}

OptionDialogFrame buildOptionDialog(QDialog *dialog, OptionDialogModel &model,
                                    std::initializer_list<std::pair<QWidget *, QString>> pages)
{
    auto *tabs = new QTabWidget(dialog);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    for (const auto &[page, caption] : pages)
        tabs->addTab(page, caption);
    auto button = [dialog](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, dialog);
        b->setObjectName(QString::fromLatin1(name));
        // No button becomes default just by taking focus; only OK, set below, answers Enter.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *okay = button("Okay", QStringLiteral("OK"));
    QPushButton *cancel = button("Cancel", QStringLiteral("Cancel"));
    okay->setDefault(true); // Enter presses OK; a grid's cell editor keeps its own Enter
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okay);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // OK is not connected here; each dialog connects it to its own handler, and the model closes
    // the window through this callback.
    model.closeDialog = [dialog] { dialog->close(); };
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {tabs, okay, cancel};
}

QTableWidget *nameValueGrid(const QString &name, int rows, QWidget *parent)
{
    auto *grid = new QTableWidget(rows, 2, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QTableWidgetItem *fixedCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Only ItemIsEnabled is set, so the cell can be neither selected nor edited.
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(QColor(0xE0, 0xE0, 0xE0));
    return item;
}
