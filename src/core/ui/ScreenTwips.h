/*
 * Converts lengths between twips and a widget's pixels, using the widget's logical resolution per
 * axis, so horizontal and vertical lengths can differ on non-square screens.
 */
#pragma once

#include "common/Twips.h"

#include <QWidget>
#include <cmath>

// Twips on the screen a widget shows on, through its logical resolution.
inline int twipsToPixelsX(const QWidget *w, double twips)
{
    // std::lround rounds half away from zero to whole pixels.
    return static_cast<int>(std::lround(kv::twipsToPixels(twips, w->logicalDpiX())));
}
inline int twipsToPixelsY(const QWidget *w, double twips)
{
    return static_cast<int>(std::lround(kv::twipsToPixels(twips, w->logicalDpiY())));
}
// The twip results are left fractional and are not rounded.
inline double pixelsToTwipsX(const QWidget *w, double pixels) { return kv::pixelsToTwips(pixels, w->logicalDpiX()); }
inline double pixelsToTwipsY(const QWidget *w, double pixels) { return kv::pixelsToTwips(pixels, w->logicalDpiY()); }
