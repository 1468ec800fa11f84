#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>

// The application object of these tests is made once and never destroyed:
// a top-level window with a picture box that has painted leaves an input
// device behind whose destruction at the process's exit, after Qt's own
// statics, would crash a static application object.
inline void ensureMonitorApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "monitors_ui_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// Runs the event loop until the condition holds or ms have passed; whether
// it holds.
inline bool runUntil(const std::function<bool()> &condition, int ms)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return condition();
}

// Deletes what the windows closed with WA_DeleteOnClose left for the event
// loop, then any window still open, before the objects they refer to go.
inline void closeAllWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidgetList open = QApplication::topLevelWidgets(); !open.isEmpty(); open = QApplication::topLevelWidgets())
        delete open.first();
}
