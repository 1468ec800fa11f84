/*
 * Table-driven test of missingDisplay. From the argument list and an environment, it decides which
 * window system is chosen and returns why that system's display is missing, or an empty string
 * when the display is set or none is needed. The test also checks the full message that
 * needsDisplayText builds from the program name and that reason.
 */
#include "core/ui/DisplayCheck.h"

#include <gtest/gtest.h>

TEST(MissingDisplay, TheWindowSystemChosenNeedsItsDisplay)
{
    // Each case gives the arguments after the program name, the environment as KEY=VALUE, and the
    // expected reason, where empty means nothing is missing.
    const struct {
        const char *what;
        QStringList arguments;
        QStringList environment;
        QString missing;
    } cases[] = {
        {"nothing set", {}, {}, "DISPLAY is not set"},
        {"X display", {}, {"DISPLAY=:0"}, {}},
        {"empty DISPLAY", {}, {"DISPLAY="}, "DISPLAY is not set"},
        {"Wayland session", {}, {"WAYLAND_DISPLAY=wayland-0"}, {}},
        {"offscreen needs none", {}, {"QT_QPA_PLATFORM=offscreen"}, {}},
        {"xcb chosen, no DISPLAY", {}, {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"}, "DISPLAY is not set"},
        {"xcb with options", {}, {"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:1"}, {}},
        {"wayland first of a list", {}, {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, "WAYLAND_DISPLAY is not set"},
        {"argument over environment", {"-platform", "offscreen"}, {"QT_QPA_PLATFORM=xcb"}, {}},
        {"argument with =", {"--platform=xcb"}, {"QT_QPA_PLATFORM=offscreen"}, "DISPLAY is not set"},
        {"-display argument", {"-display", ":3"}, {}, {}},
    };
    // The cases show a -platform or --platform= argument overriding QT_QPA_PLATFORM, and the first
    // entry of a list such as "wayland;xcb" deciding alone.
    for (const auto &c : cases) {
        QProcessEnvironment env;
        for (const QString &kv : c.environment)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        EXPECT_EQ(missingDisplay(QStringList{"Analysis"} + c.arguments, env), c.missing) << c.what;
    }
    EXPECT_EQ(needsDisplayText("Analysis", "DISPLAY is not set"),
              "Analysis needs a graphical display (DISPLAY is not set): start it from a desktop session, or under "
              "xvfb-run");
}
