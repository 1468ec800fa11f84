/*
 * Decides, from the program's arguments and environment alone, whether the chosen Qt platform has
 * a display to reach, and words the message for a program that has none. The platform and the X
 * display each come from a command-line option first and the environment second; missingDisplay
 * then checks the variable that this platform needs.
 */
#include "core/ui/DisplayCheck.h"

namespace {

// The value after an option given as "-name value" or "--name=value".
QString optionValue(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Both "-name" and "--name" are tried, each followed by a separate argument or joined by
        // "=": {"-platform", "xcb"} and {"--platform=xcb"} both give "xcb". A bare "-name" as the
        // last argument is passed over.
        for (const QString &form : {QLatin1Char('-') + name, QStringLiteral("--") + name}) {
            if (a == form && i + 1 < arguments.size())
                return arguments[i + 1];
            if (a.startsWith(form + QLatin1Char('=')))
                return a.mid(form.size() + 1);
        }
    }
    return {};
}

} // namespace

QString needsDisplayText(const QString &program, const QString &why)
{
    return program + QStringLiteral(" needs a graphical display (") + why +
           QStringLiteral("): start it from a desktop session, or under xvfb-run");
}

QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform = optionValue(arguments, QStringLiteral("platform"));
    if (platform.isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // "xcb:option", or a list of choices "wayland;xcb": the first decides.
    platform = platform.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();

    QString x11 = optionValue(arguments, QStringLiteral("display"));
    if (x11.isEmpty())
        x11 = environment.value(QStringLiteral("DISPLAY"));
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();

    // When no platform is named, Qt picks one, so either display variable will do.
    if (platform.isEmpty())
        return x11.isEmpty() && !wayland ? QStringLiteral("DISPLAY is not set") : QString();
    if (platform == QLatin1String("xcb"))
        return x11.isEmpty() ? QStringLiteral("DISPLAY is not set") : QString();
    if (platform.startsWith(QLatin1String("wayland")))
        return wayland ? QString() : QStringLiteral("WAYLAND_DISPLAY is not set");
    return {}; // offscreen, minimal, vnc, eglfs, linuxfb: no display server needed
}
