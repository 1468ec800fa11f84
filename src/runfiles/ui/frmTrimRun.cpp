/*
 * Builds the trim dialog: start and end time boxes set between labels reading "Keep Data Between …
 * [s] and … [s]", with Trim Now and Cancel below. The TrimRun model's Form_Activate supplies the
 * window caption and both starting times. Trim Now copies the two texts back and accepts only when
 * the model's OkBtn_Click returns true. Cancel rejects without touching the model.
 */
#include "runfiles/ui/frmTrimRun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmTrimRun::frmTrimRun(AppContext &ctx, int32_t runNumber, QWidget *owner) : QDialog(owner), m_model(ctx, runNumber)
{
    setObjectName(QStringLiteral("frmTrimRun"));
    auto box = [this](const char *name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(80);
        return b;
    };
    StartTime = box("StartTime");
    EndTime = box("EndTime");
    OkBtn = new QPushButton(QStringLiteral("Trim Now"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto *times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("Keep Data Between"), this));
    times->addWidget(StartTime);
    times->addWidget(new QLabel(QStringLiteral("[s] and"), this));
    times->addWidget(EndTime);
    times->addWidget(new QLabel(QStringLiteral("[s]"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(times);
    layout->addLayout(buttons);

    m_model.Form_Activate();
    // The title is set only after Form_Activate because the caption comes from the model.
    setWindowTitle(m_model.Caption);
    StartTime->setText(m_model.StartTime);
    EndTime->setText(m_model.EndTime);
    connect(OkBtn, &QPushButton::clicked, this, &frmTrimRun::OkBtn_Click);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void frmTrimRun::OkBtn_Click()
{
    // Both times go to the model first, since its OkBtn_Click checks its own fields; on false the
    // dialog stays open.
    m_model.StartTime = StartTime->text();
    m_model.EndTime = EndTime->text();
    if (m_model.OkBtn_Click())
        accept();
}
