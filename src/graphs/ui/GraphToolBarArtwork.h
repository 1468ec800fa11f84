#pragma once

#include <QIcon>
#include <QString>

// The pictures of the XY graph's zoom and pan buttons, drawn rather than
// loaded: "ZoomBtn" 0 to 3 (back, drag zoom, zoom out, reset) and "PanBtn" 0
// to 3 (left, up, down, right).
QIcon graphToolBarIcon(const QString &button, int index);
