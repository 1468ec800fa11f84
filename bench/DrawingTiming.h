#pragma once

// Timing a drawing as a window's paint meets it: on a fresh screen image,
// the drawing and the finished image both counted.
#include "BenchSupport.h"
#include "common/drawing/PainterSurface.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <optional>

namespace bench {

// A sample's own application (QGuiApplication, or QApplication where a
// printer needs it), made in its child process: a process forks before Qt
// starts any thread. It stands for the program as a user meets it, started
// and showing its main window, whose first text has read the system's font
// list (about 10 ms, paid once per program); the fonts a window asks for
// are still found on its first call.
template <class App = QGuiApplication>
struct ChildApplication {
    int argc = 1;
    char name[32] = {};
    char *argv[2] = {name, nullptr};
    std::optional<App> app;
    explicit ChildApplication(const char *program)
    {
        std::strncpy(name, program, sizeof name - 1);
        app.emplace(argc, argv);
        QImage caption(64, 16, QImage::Format_RGB32);
        (void)QFontMetricsF(QGuiApplication::font(), &caption).horizontalAdvance(QStringLiteral("Analysis"));
    }
};

// Makes a fresh width x height image, as a window does when it opens or its
// size changes, draws into it with paint(surface) and returns the seconds
// taken by both; the picture is kept in *keep when given.
template <class Paint>
double timeDrawing(int width, int height, Paint paint, QImage *keep = nullptr)
{
    const auto t0 = Clock::now();
    draw::ImageSurface surface(width, height);
    paint(surface);
    const QImage &image = surface.image();
    const double t = since(t0);
    if (keep)
        *keep = image.copy();
    return t;
}

} // namespace bench
