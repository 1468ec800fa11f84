#pragma once

#include "core/MainWindow.h"

#include <QRect>
#include <QSize>

class QWidget;

// A window's place as a file keeps it (an analysis file's window blocks, a
// user graph, the configuration's window places), bounded to what the
// screen can show before the window takes it. A file may hold any number:
// a damaged or hostile one millions of twips, and a window that large
// cannot make its picture and paints nothing.
//
// `frame` is what is placed: a child frame of the main window's area (the
// place in its parent's coordinates) or a window of its own (the place on
// the desktop). The width and height are cut to the screen's free area; a
// width or height of 0 or less gives `sizeIfNone` (bounded the same way); a
// place that shows on no screen goes to the top left corner (of the area,
// or of the screen). A number that is not finite counts as 0.
QRect restoredPlace(const QWidget *frame, const TwipsRect &place, QSize sizeIfNone);
