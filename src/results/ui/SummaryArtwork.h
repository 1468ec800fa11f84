#pragma once

#include <QIcon>
#include <QString>

// The summary results explorer's pictures, drawn rather than loaded.

// The tree's icon of an image-list key ("QuarterMile", "Car", "Data",
// "Distance", "Notes", "BetweenSpeeds"), 16 x 16.
QIcon summaryTreeIcon(const QString &key);
// The pictures of the explorer's buttons: "Copy", "Save", "Delete", 16 x 16,
// with the faded image for when a button cannot be used.
QIcon summaryButtonIcon(const QString &button);
