#pragma once

#include <QApplication>
#include <QInputDevice>

// gtest_main owns main(), so widget tests make the application object on first use.
inline void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    // Qt's list of input devices is made before the application, so that it
    // outlives the devices the application makes and owns (a key event sent
    // to a widget makes the core keyboard); otherwise the first of them to go
    // at exit finds the list gone.
    (void)QInputDevice::devices();
    static int argc = 1;
    static char name[] = "velmora_widget_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}
