/*
 * A notice dialog laid out with absolute geometry from twip constants. setText normalises line
 * ends, fixes the text box's width, counts the wrapped lines with displayedLines, then sizes the
 * text box, centres the button below it and fixes the window's size. NormOkOnly builds the box,
 * sets the text and runs it modally through execInFront.
 */
#include "core/ui/frmKvMsgBox.h"

#include "core/ui/ScreenTwips.h"
#include "core/ui/TopMost.h"

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {

// The design of the window in twips.
constexpr double kMargin = 120;
// At 96 dpi, with a twip at 1/1440 inch, this is 360 px.
constexpr double kTextWidth = 5400;
constexpr double kButtonWidth = 1215;
constexpr double kButtonHeight = 375;
constexpr double kButtonGap = 300;  // text box to button
// The window's height is the text height plus this, which leaves room for the margin, gap, button
// and space below.
constexpr double kWindowExtra = 1200; // text box to window height

} // namespace

frmKvMsgBox::frmKvMsgBox(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmKvMsgBox"));
    setWindowTitle(QStringLiteral("Error Report"));
    MsgText = new QTextEdit(this);
    MsgText->setObjectName(QStringLiteral("MsgText"));
    MsgText->setReadOnly(true);
    // No frame, scroll bars, margin or background, so the box's height is exactly its lines times
    // the line spacing and it reads as plain text.
    MsgText->setFrameStyle(QFrame::NoFrame);
    MsgText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MsgText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MsgText->document()->setDocumentMargin(0);
    MsgText->viewport()->setAutoFillBackground(false);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

int frmKvMsgBox::displayedLines() const
{
    // A separate document is measured so MsgText is left untouched. It uses the same font, a zero
    // margin and the box's present width.
    QTextDocument doc;
    doc.setDefaultFont(MsgText->font());
    doc.setDocumentMargin(0);
    doc.setPlainText(MsgText->toPlainText());
    doc.setTextWidth(MsgText->width());
    // Asking for the size forces the layout, without which the line counts would not be ready.
    doc.documentLayout()->documentSize(); // lays the text out
    int lines = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout()->lineCount());
    return lines;
}

void frmKvMsgBox::setText(const QString &text)
{
    QString shown = text;
    // A CR-LF pair becomes one line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MsgText->setPlainText(shown);

    const int left = twipsToPixelsX(this, kMargin);
    const int width = twipsToPixelsX(this, kTextWidth);
    // Fixes the width first, since displayedLines wraps at the box's current width.
    MsgText->setGeometry(left, left, width, MsgText->height());
    // Three lines at 17 px spacing give a 51 px box.
    const int textHeight = displayedLines() * QFontMetrics(MsgText->font()).lineSpacing();
    MsgText->setGeometry(left, left, width, textHeight);

    const int buttonWidth = twipsToPixelsX(this, kButtonWidth);
    // Horizontally centred under the text box.
    OkButton->setGeometry(left + (width - buttonWidth) / 2, textHeight + twipsToPixelsY(this, kButtonGap),
                          buttonWidth, twipsToPixelsY(this, kButtonHeight));
    setFixedSize(width + 2 * left, textHeight + twipsToPixelsY(this, kWindowExtra));
}

void frmKvMsgBox::NormOkOnly(QWidget *owner, const QString &text)
{
    frmKvMsgBox box(owner);
    box.setText(text);
    execInFront(box);
}
