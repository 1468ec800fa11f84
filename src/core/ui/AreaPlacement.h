#pragma once

class QWidget;

// The main window's area puts a new child where it overlaps the others
// least, which can be partly past the area's right or bottom edge, out of
// sight. Moves a child frame (its QMdiSubWindow) back inside its parent as
// far as it fits there, never past the area's top left corner. A window
// standing alone is left where it is.
void moveIntoArea(QWidget *frame);

// A window of its own (a dialog) moved inside the free area of its screen
// as far as it fits there, never past the area's top left corner.
void moveIntoScreen(QWidget *window);
