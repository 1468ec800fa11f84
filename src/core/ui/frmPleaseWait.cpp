/*
 * Builds the borderless please-wait panel: an hourglass picture spanning both grid rows beside a
 * bold "Please Wait:" and a reason line, which setReason replaces. It is a tool window that
 * appears without taking activation from the window it sits over.
 */
#include "core/ui/frmPleaseWait.h"

#include "core/ui/Artwork.h"

#include <QGridLayout>
#include <QLabel>

frmPleaseWait::frmPleaseWait(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmPleaseWait"));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAutoFillBackground(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(hourglassPicture(48));
    Label1 = new QLabel(QStringLiteral("Please Wait:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ReasonForWait = new QLabel(QStringLiteral("Processing."), this);
    ReasonForWait->setObjectName(QStringLiteral("ReasonForWait"));
    // A fixed least width gives short reasons, such as the default one, a steady panel width.
    ReasonForWait->setMinimumWidth(220);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->addWidget(Image1, 0, 0, 2, 1);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(ReasonForWait, 1, 1);
    // With no window frame, the style sheet draws the border; it selects the panel by its class
    // name.
    setStyleSheet(QStringLiteral("frmPleaseWait { border: 1px solid palette(dark); }"));
}

void frmPleaseWait::setReason(const QString &reason) { ReasonForWait->setText(reason); }
