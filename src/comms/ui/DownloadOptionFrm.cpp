/*
 * Builds the dialog that asks what becomes of downloaded runs: three radio buttons in a group box,
 * with OK and Cancel. OK turns the checked button into 1, 2 or 3 in m_mode and accepts. Cancel
 * sets 0 and rejects. m_mode starts at 0, so a dialog closed without OK also reports 0.
 */
#include "comms/ui/DownloadOptionFrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DownloadOptionFrm::DownloadOptionFrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DownloadOptionFrm"));
    setWindowTitle(QStringLiteral("Download Options"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // All three buttons share Frame1 as their parent, so Qt's automatic exclusivity lets only one
    // of them be checked at a time.
    const auto option = [&](const char *name, const char *caption) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), Frame1);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Option1 = option("Option1", "Download Each Run Individually And Save It To The Default Directory Without Processing");
    Option2 = option("Option2", "Download All Runs Into Memory, But Don't Process Them");
    Option3 = option("Option3", "Download All The Runs Into Memory And Process Them");
    OkayBtn = new QPushButton(QStringLiteral("OK"), Frame1);
    OkayBtn->setObjectName(QStringLiteral("OkayBtn"));
    OkayBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Frame1);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkayBtn);
    buttons->addWidget(CancelBtn);
    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(Option1);
    inner->addWidget(Option2);
    inner->addWidget(Option3);
    inner->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    // With a fixed size constraint, the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Saving to files is the preset.
    Option1->setChecked(true);
    connect(OkayBtn, &QPushButton::clicked, this, &DownloadOptionFrm::Okaybtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        // Zeroed explicitly, so a Cancel always reports 0 whatever was stored before.
        m_mode = 0;
        reject();
    });
}

void DownloadOptionFrm::Okaybtn_Click()
{
    // For example, with Option2 checked the mode is 2. The final 0 applies only when no button is
    // checked, which the preset on Option1 and exclusive buttons normally prevent.
    m_mode = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 0;
    accept();
}
