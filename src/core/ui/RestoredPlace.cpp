#include "core/ui/RestoredPlace.h"

#include "common/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Pixels of a length in twips, kept within reach of every screen so that
// the rounding to int cannot overflow (anything that far is off screen).
double pixelsOf(float twips, double dpi)
{
    constexpr double kFarOff = 1 << 24;
    const double px = std::isfinite(twips) ? std::round(kv::twipsToPixels(twips, dpi)) : 0.0;
    return std::clamp(px, -kFarOff, kFarOff);
}

QRect screenArea(const QWidget *frame)
{
    if (const QScreen *s = frame->screen())
        return s->availableGeometry();
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return {};
}

} // namespace

QRect restoredPlace(const QWidget *frame, const TwipsRect &place, QSize sizeIfNone)
{
    const double dpiX = frame->logicalDpiX(), dpiY = frame->logicalDpiY();
    double width = pixelsOf(place.width, dpiX), height = pixelsOf(place.height, dpiY);
    if (width <= 0 || height <= 0) {
        width = sizeIfNone.width();
        height = sizeIfNone.height();
    }
    const QRect area = screenArea(frame);
    if (!area.isEmpty()) {
        width = std::min(width, double(area.width()));
        height = std::min(height, double(area.height()));
    }
    QRect r(int(pixelsOf(place.left, dpiX)), int(pixelsOf(place.top, dpiY)), std::max(int(width), 1),
            std::max(int(height), 1));

    // A child's place is within the main window's area; on the screen it
    // lies where that area puts it.
    const bool child = !frame->isWindow() && frame->parentWidget();
    QRect onScreen = r;
    if (child)
        onScreen.moveTopLeft(frame->parentWidget()->mapToGlobal(r.topLeft()));
    bool shows = false;
    for (const QScreen *screen : QGuiApplication::screens())
        shows |= screen->availableGeometry().intersects(onScreen);
    if (!shows)
        r.moveTopLeft(child ? QPoint(0, 0) : area.topLeft());
    return r;
}
