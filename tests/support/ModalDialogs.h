#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

// Runs `act` on the next modal dialog once it shows and its own start-up
// work has run, from inside the dialog's event loop, as a user would meet it.
// The watch ends with the first dialog it finds, or after ten seconds.
inline void whenModalShows(std::function<void(QWidget *dialog)> act)
{
    auto *watch = new QTimer;
    watch->setInterval(5);
    QObject::connect(watch, &QTimer::timeout, [watch, act = std::move(act), ticks = 0]() mutable {
        const QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (++ticks > 2000) {
            watch->stop();
            watch->deleteLater();
            return;
        }
        if (!dialog || !dialog->isVisible())
            return;
        watch->stop();
        watch->deleteLater();
        QApplication::processEvents();
        if (dialog)
            act(dialog);
    });
    watch->start();
}

// Presses a button of the next message box, as the user does.
inline void pressWhenAsked(QMessageBox::StandardButton button)
{
    whenModalShows([button](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            if (QAbstractButton *b = box->button(button))
                b->click();
    });
}

// Enter pressed in a control, as the keyboard sends it: to the control,
// and on to its dialog when the control has no use for it.
inline void pressEnter(QWidget *control)
{
    control->setFocus();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(control, &key);
    }
}
