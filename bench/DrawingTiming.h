#pragma once

// Timing a drawing as a window's paint meets it: on a fresh screen image,
// the drawing and the finished image both counted.
#include "BenchSupport.h"
#include "common/drawing/PainterSurface.h"

#include <QImage>

namespace bench {

// Draws with paint(surface) into a fresh width x height image and returns the
// seconds taken; the picture is kept in *keep when given.
template <class Paint>
double timeDrawing(int width, int height, Paint paint, QImage *keep = nullptr)
{
    draw::ImageSurface surface(width, height);
    const auto t0 = Clock::now();
    paint(surface);
    const QImage &image = surface.image();
    const double t = since(t0);
    if (keep)
        *keep = image.copy();
    return t;
}

} // namespace bench
