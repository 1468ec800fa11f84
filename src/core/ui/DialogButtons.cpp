/*
 * Builds a right-aligned Ok/Cancel row and a vertical layout set on the dialog, with body above it
 * at stretch 1 so body takes the spare height, and returns both buttons for the caller to connect.
 */
#include "core/ui/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

OkCancelButtons layOutOverOkCancel(QDialog *dialog, QWidget *body)
{
    OkCancelButtons b;
    b.ok = new QPushButton(QStringLiteral("Ok"), dialog);
    b.ok->setObjectName(QStringLiteral("OkayBtn"));
    b.ok->setDefault(true);
    b.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    b.cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b.ok);
    buttons->addWidget(b.cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(body, 1);
    layout->addLayout(buttons);
    return b;
}
