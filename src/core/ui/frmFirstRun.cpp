/*
 * Builds the first-run dialog: a picture, a button that opens the help contents, and a Close
 * button that accepts the dialog. The layout fixes the dialog to its contents' size.
 */
#include "core/ui/frmFirstRun.h"

#include "core/MainWindow.h"
#include "core/ui/Artwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmFirstRun::frmFirstRun(AppContext &ctx, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmFirstRun"));
    setWindowTitle(QStringLiteral("First Run"));
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture1"));
    // The picture is drawn at 420 by 210 px.
    Picture->setPixmap(firstRunPicture(QSize(420, 210)));
    QuickStart = new QPushButton(QStringLiteral("Click Here"), this);
    QuickStart->setObjectName(QStringLiteral("QuickStart"));
    Okay = new QPushButton(QStringLiteral("Close"), this);
    Okay->setObjectName(QStringLiteral("Okay"));
    Okay->setDefault(true);
    // Captures the context by reference, so it must outlive the dialog.
    connect(QuickStart, &QPushButton::clicked, this, [&ctx] { ShowHelp(ctx, HelpPage::Contents); });
    connect(Okay, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(QuickStart);
    buttons->addStretch(1);
    buttons->addWidget(Okay);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Picture);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at the layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
