#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// The user's own input for widget tests: mouse clicks, keys and the close box
// as the window system delivers them (spontaneous events through the
// application, so its event filters see them). The devices are the helper's
// own: the ones Qt makes on demand belong to the application object, which
// the tests keep until the process exits, too late to take them down.
class UserInput {
public:
    void click(QWidget *w) { pressAndRelease(w, QRectF(w->rect()).center()); }
    // A click at a point of the widget, the pointer moved there first as a
    // hand on the mouse moves it (a drop-down's open list takes the entry
    // under the pointer from the move).
    void click(QWidget *w, QPointF at)
    {
        send(w, QMouseEvent(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier,
                            &m_mouse));
        pressAndRelease(w, at);
    }
    void key(QWidget *w, int key, const QString &text = {})
    {
        send(w, QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, text, false, 1, &m_keyboard));
        send(w, QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, 0, 0, 0, text, false, 1, &m_keyboard));
    }
    // The close box; whether the window let itself be closed.
    bool closeBox(QWidget *window)
    {
        QCloseEvent e;
        send(window, e);
        return e.isAccepted();
    }

private:
    void pressAndRelease(QWidget *w, QPointF at)
    {
        const QPointF global = w->mapToGlobal(at);
        send(w, QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                            &m_mouse));
        send(w, QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
                            &m_mouse));
    }
    static void send(QWidget *w, QEvent &&e) { send(w, e); }
    static void send(QWidget *w, QEvent &e)
    {
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(w, &e);
    }

    QPointingDevice m_mouse{QStringLiteral("test mouse"), 1001, QInputDevice::DeviceType::Mouse,
                            QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
    QInputDevice m_keyboard{QStringLiteral("test keyboard"), 1002, QInputDevice::DeviceType::Keyboard};
};
