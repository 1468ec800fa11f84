#pragma once

#include "core/MainWindow.h"

#include <QSize>
#include <cstdint>

class QWidget;

// The place of a table window as the program stores it: the frame around
// the window (its child frame in the main window's area, or the window
// itself when it stands alone), in twips.
namespace trackui {

// The frame that holds the window: its QMdiSubWindow, or the window itself.
QWidget *frameOf(QWidget *window);
TwipsRect placeOf(QWidget *window);
// Puts the frame at the place, bounded to the screen (restoredPlace): no
// larger than the screen; a width or height of 0 (or less) gives
// defaultSize; a place off every screen gives the top left corner (of the
// main window's child area, or of the screen).
void placeWindow(QWidget *window, const TwipsRect &place, QSize defaultSize);
// A tool window's frame for a window in the main window's area: no
// minimise or maximise buttons. Called once the window shows in its frame.
void useToolWindowFrame(QWidget *window);
// 0 normal, 1 minimised, 2 maximised, as the analysis file keeps it.
int16_t windowStateOf(QWidget *window);
void setWindowStateOf(QWidget *window, int16_t state);

} // namespace trackui
