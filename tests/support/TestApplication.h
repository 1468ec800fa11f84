#pragma once

#include <QApplication>

// gtest_main owns main(), so widget tests make the application object on first use.
inline void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "velmora_widget_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}
