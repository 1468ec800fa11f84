// TK40monitor's own start-up and windows in a process of their own, for the
// tests that need one:
//
//     tk40monitor_child log PORT LOG
//         Offscreen, on the port given, with the log switched on at the path
//         given as a user would (Setup menu, check box); prints "logging" and
//         runs until it is killed.
//     tk40monitor_child banner OUT
//         On the display it is given (an X server), whose answers to the
//         banner's showing are held back a moment: the start banner shown
//         as the program shows it before its wait (showPainted), taken from
//         the screen by another process into OUT/screen.png, and as the
//         banner draws itself into OUT/banner.png.
//     tk40monitor_child screen FILE X Y W H
//         That other process: the screen's pixels in the rectangle.

#include "comms/SmallProgramPorts.h"
#include "core/HostSystem.h"
#include "core/ScriptedServices.h"
#include "core/ui/QtServices.h"
#include "monitors/ui/MonitorBanner.h"
#include "monitors/ui/MonitorDisplay.h"
#include "monitors/ui/PortPickerWindow.h"
#include "monitors/ui/Tk40MonitorProgram.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: tk40monitor_child log PORT LOG | banner OUT | screen FILE X Y W H\n");
    return 2;
}

int logUntilKilled(QApplication &app, const Services &services, ScriptedPrompts &prompts, const QString &port,
                   const QString &log)
{
    monitors::Tk40MonitorProgram program(
        services, QDir::tempPath(),
        smallProgramPorts({QStringLiteral("TK40monitor"), QStringLiteral("--port"), port}, PortTable()));
    prompts.saveResults.push_back(log);
    program.start(0);
    if (!program.picker() || program.picker()->SelectPort->count() != 1)
        return 3;
    program.picker()->OpenPort->click();
    monitors::MonitorDisplay *display = program.display();
    if (!display)
        return 4;
    display->SaveDataNameMnu->trigger();
    display->SaveLogFileCheck->click();
    if (!display->SaveLogFileCheck->isChecked())
        return 5;
    std::printf("logging\n");
    std::fflush(stdout);
    return app.exec();
}

// Holds back the X server's answers to a window being shown (mapped, to be
// painted) and has the server send them again a moment later, once the
// program lets events run: the window system answers late, as it does on a
// loaded machine.
class LateAnswers : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        // Events the server sends again on request carry 0x80; they pass.
        if (m_sentAgain || (event->response_type & 0x80) || (kind != XCB_MAP_NOTIFY && kind != XCB_EXPOSE))
            return false;
        xcb_generic_event_t copy{};
        std::memcpy(&copy, event, sizeof copy);
        m_held.push_back(copy);
        if (m_held.size() == 1)
            QTimer::singleShot(300, [this] { sendAgain(); });
        return true;
    }

private:
    void sendAgain()
    {
        m_sentAgain = true;
        xcb_connection_t *x = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        for (const xcb_generic_event_t &e : m_held) {
            const bool map = (e.response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = map ? reinterpret_cast<const xcb_map_notify_event_t &>(e).window
                                            : reinterpret_cast<const xcb_expose_event_t &>(e).window;
            xcb_send_event(x, 0, window, map ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_EXPOSURE,
                           reinterpret_cast<const char *>(&e));
        }
        xcb_flush(x);
    }

    std::vector<xcb_generic_event_t> m_held;
    bool m_sentAgain = false;
};

// The start banner as TK40monitor shows it before its wait, with the window
// system answering late.
int grabBanner(const Services &services, const QString &out)
{
    if (!qApp->nativeInterface<QNativeInterface::QX11Application>())
        return 8;
    LateAnswers late;
    qApp->installNativeEventFilter(&late);
    auto *banner = new monitors::frmStartBanner;
    monitors::showPainted(banner, services);
    // What the screen shows while the program waits, seen as any other
    // program sees it: by a process of its own, while this one runs nothing
    // (the program's wait lets no event through and sends the window system
    // nothing more).
    const QRect place(banner->mapToGlobal(QPoint(0, 0)), banner->size());
    const int grabbed = QProcess::execute(QCoreApplication::applicationFilePath(),
                                          {QStringLiteral("screen"), QDir(out).filePath(QStringLiteral("screen.png")),
                                           QString::number(place.x()), QString::number(place.y()),
                                           QString::number(place.width()), QString::number(place.height())});
    const bool saved = banner->grab().save(QDir(out).filePath(QStringLiteral("banner.png")));
    qApp->removeNativeEventFilter(&late);
    return grabbed == 0 && saved ? 0 : 6;
}

// The screen's pixels in a rectangle, into a file.
int grabScreen(const QStringList &args)
{
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, args[3].toInt(), args[4].toInt(),
                                                                      args[5].toInt(), args[6].toInt());
    return shot.save(args[2]) ? 0 : 7;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return usage();
    if (args[1] == QLatin1String("screen") && args.size() == 7)
        return grabScreen(args);
    ScriptedPrompts prompts;
    HostClock clock;
    QtEventPump events;
    const Services services{&prompts, nullptr, &clock, nullptr, &events, nullptr};
    const QString mode = args[1];
    if (mode == QLatin1String("log") && args.size() == 4)
        return logUntilKilled(app, services, prompts, args[2], args[3]);
    if (mode == QLatin1String("banner") && args.size() == 3)
        return grabBanner(services, args[2]);
    return usage();
}
