#pragma once

#include "runfiles/ViewBlocks.h"

class QWidget;

// Where a result window stands, as its settings in an analysis file keep it:
// the place of its frame (its MDI sub-window, or the window itself) in twips
// and its window state.

// The frame's place, its normal place while minimised or maximised.
runfile::WindowPlacement placementOf(const QWidget *window);
// Brings the frame to its normal state, puts it in the place (a place without
// a size leaves the size) and gives it the state.
void applyPlacement(QWidget *window, const runfile::WindowPlacement &placement);
// Closes the window through its frame.
void closeThroughFrame(QWidget *window);
