/*
 * Puts SelectVariablesModel behind a multi-select list and four buttons. The model's entries are
 * copied into the list the first time the dialog shows. Set All and Reset All change the model,
 * then copy it back to the list with showSelection. OK first copies the list's selections into the
 * model with takeSelection, then lets the model store them and close the dialog through
 * closeDialog. Cancel rejects without touching the model.
 */
#include "core/ui/frmSetActiveVariables.h"

#include "core/AppContext.h"
#include "core/ErrorTrap.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

frmSetActiveVariables::frmSetActiveVariables(AppContext &ctx, QWidget *owner) : QDialog(owner), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmSetActiveVariables"));
    setWindowTitle(QStringLiteral("Select variables to activate"));

    VarListBox = new QListWidget(this);
    VarListBox->setObjectName(QStringLiteral("VarListBox"));
    // Each click turns its entry on or off on its own.
    VarListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    VarListBox->setMinimumSize(300, 360);
    // All four buttons have autoDefault off, so Enter answers only through OK, the one default
    // button.
    auto button = [this](const char *name, const QString &caption, const QString &tip) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    ReSetAllVars = button("ReSetAllVars", QStringLiteral("Reset All"), QStringLiteral("Unselect All The Variables"));
    SetAllVars = button("SetAllVars", QStringLiteral("Set All"), QStringLiteral("Select All The Variables"));
    Cancel = button("Cancel", QStringLiteral("Cancel"), {});
    Okay = button("Okay", QStringLiteral("OK"), {});
    Okay->setDefault(true);

    // The model ends the dialog through this hook; OK does not accept by itself, so the dialog
    // stays open unless Okay_Click calls it.
    m_model.closeDialog = [this] { accept(); };
    connect(SetAllVars, &QPushButton::clicked, this, [this] {
        m_model.SetAllVars_Click();
        showSelection();
    });
    connect(ReSetAllVars, &QPushButton::clicked, this, [this] {
        m_model.ReSetAllVars_Click();
        showSelection();
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Okay, &QPushButton::clicked, this, [this] {
        trapErrors(m_ctx, "Okay_Click", [this] {
            // Until this copy the list is the only record of the user's clicks, so it must come
            // before Okay_Click reads the entries.
            takeSelection();
            m_model.Okay_Click(m_ctx);
        });
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ReSetAllVars);
    buttons->addWidget(SetAllVars);
    buttons->addStretch(1);
    buttons->addWidget(Cancel);
    buttons->addWidget(Okay);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(VarListBox);
    layout->addLayout(buttons);
}

void frmSetActiveVariables::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Filled when the window first shows; a question box closing over it must
    // not throw the user's choice away.
    if (m_filled)
        return;
    m_filled = true;
    trapErrors(m_ctx, "Form_Activate", [this] {
        m_model.fill(m_ctx);
        const QSignalBlocker block(VarListBox);
        VarListBox->clear();
        for (const SelectVariablesModel::Entry &e : m_model.entries)
            VarListBox->addItem(e.name);
        showSelection();
    });
}

void frmSetActiveVariables::showSelection()
{
    const QSignalBlocker block(VarListBox);
    // Rows and entries are matched by index up to the shorter of the two, so lists of different
    // lengths never index past either.
    for (int i = 0; i < VarListBox->count() && i < int(m_model.entries.size()); ++i)
        VarListBox->item(i)->setSelected(m_model.entries[size_t(i)].selected);
}

void frmSetActiveVariables::takeSelection()
{
    for (int i = 0; i < VarListBox->count() && i < int(m_model.entries.size()); ++i)
        m_model.entries[size_t(i)].selected = VarListBox->item(i)->isSelected();
}
