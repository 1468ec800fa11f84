#pragma once

#include <cstdint>

class QWidget;

// Places the window above all windows that are not top-most (true) or
// releases it (false), without moving, sizing or activating it. Returns 1
// when placed on top, 0 when released or without a window.
int32_t SetTopMostWindow(QWidget *window, bool topMost);
