/*
 * Builds the analysis progress tool window: a group box holding an optional endless busy bar above
 * a read-only monospaced text box. Each call to setProgressText puts the whole progress log into
 * that box.
 */
#include "core/ui/frmProcess.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

frmProcess::frmProcess(bool animated, QWidget *owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("Analysis"));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    Frame1 = new QGroupBox(QStringLiteral("Data Processing Status"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ProgressText = new QPlainTextEdit(Frame1);
    ProgressText->setObjectName(QStringLiteral("ProgressText"));
    ProgressText->setReadOnly(true);
    ProgressText->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
    Animation1 = new QProgressBar(Frame1);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setRange(0, 0); // busy, for as long as the window shows
    Animation1->setTextVisible(false);
    // The bar is always created, so Animation1 is never null; only its visibility follows the
    // flag.
    Animation1->setVisible(animated);

    auto *inner = new QVBoxLayout(Frame1);
    inner->addWidget(Animation1);
    inner->addWidget(ProgressText);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Frame1);
    resize(460, 260);
}

void frmProcess::setProgressText(const QString &text)
{
    QString shown = text;
    // Each CRLF pair becomes a single newline, so it counts as one line break; the new text
    // replaces what was shown rather than adding to it.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ProgressText->setPlainText(shown);
}
