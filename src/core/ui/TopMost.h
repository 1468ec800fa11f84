#pragma once

#include <cstdint>

class QDialog;
class QWidget;

// Places the window above all windows that are not top-most (true) or
// releases it (false), without moving, sizing or activating it. Returns 1
// when placed on top, 0 when released or without a window.
int32_t SetTopMostWindow(QWidget *window, bool topMost);

// Shows a modal dialog in front of every window and gives it the keyboard.
// While a top-most window shows (the progress or please-wait window), the
// dialog is top-most too: it would otherwise open behind that window, where
// nobody sees the program waiting for an answer. Returns what exec() returns.
int execInFront(QDialog &dialog);
