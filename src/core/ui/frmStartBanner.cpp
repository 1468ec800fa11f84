/*
 * Builds the banner dialog: the artwork scaled to 480×240, a label with the build code and a Close
 * button that accepts the dialog. The button starts hidden, so a caller that wants it must show
 * it.
 */
#include "core/ui/frmStartBanner.h"

#include "core/BuildOptions.h"
#include "core/ui/Artwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmStartBanner::frmStartBanner(const AppContext &ctx, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmStartBanner"));
    setWindowTitle(QStringLiteral("Analysis"));
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("Picture1"));
    Picture->setPixmap(bannerPicture(QSize(480, 240)));
    VersionLabel = new QLabel(QStringLiteral("Version Number"), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    // This replaces the label's placeholder text, so "Version Number" is never seen.
    VersionLabel->setText(QStringLiteral("BuildCode:") + BuildIdString(ctx));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setVisible(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(VersionLabel, 1);
    bottom->addWidget(CloseBtn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(Picture);
    bottom->setContentsMargins(10, 0, 10, 0);
    layout->addLayout(bottom);
    // SetFixedSize makes the dialog take the layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
