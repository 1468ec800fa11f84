/*
 * Connects the chart windows to their Qt controls and converts between Qt input and geometry and
 * the integer codes and twips places the chart models use. The list and text helpers write to a
 * control only when its contents differ. Placement goes through placementTarget, so when a window
 * sits in an MDI child frame, that frame is the widget measured and restored. placementOf and
 * applyPlacement are a pair: the place and state one writes, the other reads back.
 */
#include "graphs/ui/ChartWindowSupport.h"

#include "core/ui/RestoredPlace.h"
#include "core/ui/ScreenTwips.h"
#include "graphs/ChartSupport.h"
#include "graphs/GraphTypes.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>

namespace chartui {

void showList(QComboBox *box, const graphs::ListControl &list)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // The items are cleared and refilled only when the entries change, so an unchanged list keeps
    // its items.
    if (shown != list.entries) {
        box->clear();
        box->addItems(list.entries);
    }
    // A selection at or past the item count shows as no selection (index -1).
    box->setCurrentIndex(list.selected < box->count() ? list.selected : -1);
}

void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

QCheckBox *checkBox(const QString &caption, const char *name, QWidget *parent)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel *heading(const char *text, QWidget *parent) { return new QLabel(QString::fromLatin1(text), parent); }

void keepPlaceWhenHidden(QWidget *w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

QRect placeTabsAndPlot(QWidget *window, QTabBar *tabs, QWidget *plot, const graphs::GraphBoxPlace &place,
                       float windowWidth)
{
    const int w = twipsToPixelsX(window, windowWidth);
    const int tabHeight = tabs->sizeHint().height();
    tabs->setGeometry(0, 0, w, tabHeight);
    // The plot moves below the tab strip, keeping a 2-pixel gap. shift is how far it moved, and it
    // is taken off the height so the bottom stays put. For example, with place.Top at 10 px and a
    // 25 px strip, top is 27 and shift is 17.
    const int top = std::max(twipsToPixelsY(window, place.Top), tabHeight + 2);
    const int shift = top - twipsToPixelsY(window, place.Top);
    plot->setGeometry(twipsToPixelsX(window, place.Left), top, twipsToPixelsX(window, place.Width),
                      std::max(twipsToPixelsY(window, place.Height) - shift, 0));
    // The area returned is the window's full width from the strip down, never a negative height.
    return {0, tabHeight, window->width(), std::max(window->height() - tabHeight, 0)};
}

int16_t mouseButtonCode(Qt::MouseButtons buttons)
{
    // Several buttons combine, so left and right together give 3.
    return static_cast<int16_t>(((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0) |
                                ((buttons & Qt::MiddleButton) ? 4 : 0));
}

int16_t shiftKeyCode(Qt::KeyboardModifiers modifiers)
{
    return static_cast<int16_t>(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0) |
                                ((modifiers & Qt::AltModifier) ? 4 : 0));
}

int16_t keyAsciiCode(const QKeyEvent &event)
{
    const int key = event.key();
    // This is checked before text(), so Ctrl+A to Ctrl+Z give 1 to 26 whatever text the platform
    // reports.
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<int16_t>(key - Qt::Key_A + 1);
    const QString typed = event.text();
    return typed.isEmpty() ? int16_t(0) : static_cast<int16_t>(typed[0].unicode());
}

void closeChild(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

QWidget *placementTarget(const QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return const_cast<QWidget *>(window);
}

runfile::WindowPlacement placementOf(const QWidget *w)
{
    // A maximised or minimised window is measured by its normal geometry, so the stored place is
    // the one it returns to.
    const QRect g = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    runfile::WindowPlacement p;
    p.Left = static_cast<float>(pixelsToTwipsX(w, g.x()));
    p.Top = static_cast<float>(pixelsToTwipsY(w, g.y()));
    p.Width = static_cast<float>(pixelsToTwipsX(w, g.width()));
    p.Height = static_cast<float>(pixelsToTwipsY(w, g.height()));
    p.WindowState = w->isMinimized()   ? runfile::StateMinimised
                    : w->isMaximized() ? runfile::StateMaximised
                                       : runfile::StateNormal;
    return p;
}

void applyPlacement(QWidget *w, const runfile::WindowPlacement &p)
{
    // The window is made normal first, so the stored place applies to its normal frame before the
    // stored state is applied again.
    w->showNormal();
    if (p.Width > 0 && p.Height > 0)
        w->setGeometry(restoredPlace(w, TwipsRect{p.Left, p.Top, p.Width, p.Height}, w->size()));
    if (p.WindowState == runfile::StateMinimised)
        w->showMinimized();
    else if (p.WindowState == runfile::StateMaximised)
        w->showMaximized();
}

} // namespace chartui
