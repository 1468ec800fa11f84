#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn rather than loaded, so nothing is read from a
// file at run time.

// The start banner's picture: a track outline over a dark ground, the
// product name and a chequered strip.
QPixmap bannerPicture(const QSize &size);
// The first-run screen's picture.
QPixmap firstRunPicture(const QSize &size);
// The please-wait window's hourglass.
QPixmap hourglassPicture(int side);
// The toolbar image of a button by its identifying text, with its faded
// image for when the button cannot be used.
QIcon toolbarIcon(const QString &buttonId);
// A picture as a disabled control shows it: grey, light and faded.
QPixmap disabledPicture(const QPixmap &picture);
