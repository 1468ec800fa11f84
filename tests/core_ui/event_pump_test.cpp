#include "core/ui/QtServices.h"
#include "support/TestApplication.h"
#include "support/UserInput.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A window with a stop button and another one, counting their clicks.
struct TwoButtons {
    QDialog window;
    QPushButton *stop = new QPushButton(QStringLiteral("Abort"), &window);
    QPushButton *other = new QPushButton(QStringLiteral("Other"), &window);
    int stops = 0;
    int others = 0;

    TwoButtons()
    {
        auto *row = new QHBoxLayout(&window);
        row->addWidget(stop);
        row->addWidget(other);
        QObject::connect(stop, &QPushButton::clicked, [this] { ++stops; });
        QObject::connect(other, &QPushButton::clicked, [this] { ++others; });
        window.show();
    }
};

// Gives the input while the pump yields, as the user's input arrives during
// a long operation.
void duringYield(QtEventPump &pump, std::function<void()> input)
{
    QTimer::singleShot(0, std::move(input));
    pump.yield();
}

} // namespace

TEST(QtEventPump, WhileAControlIsAdmittedOnlyItsInputGetsThrough)
{
    ensureApplication();
    TwoButtons w;
    UserInput user;
    QtEventPump pump;
    {
        AdmittedInput admitted(pump, w.stop);
        duringYield(pump, [&] {
            user.click(w.other);
            user.click(w.stop);
            user.key(w.stop, Qt::Key_Space, QStringLiteral(" "));
            user.key(w.other, Qt::Key_Space, QStringLiteral(" "));
        });
        EXPECT_EQ(w.stops, 2) << "a click and a key on the admitted button";
        EXPECT_EQ(w.others, 0);

        bool accepted = true;
        duringYield(pump, [&] { accepted = user.closeBox(&w.window); });
        EXPECT_FALSE(accepted) << "the close box is refused";
        EXPECT_TRUE(w.window.isVisible());

        // Outside a yield (the event loop itself) input is not the pump's.
        user.click(w.other);
        EXPECT_EQ(w.others, 1);

        // A question opened on top while the pump runs takes its own input.
        int answered = -1;
        duringYield(pump, [&] {
            QDialog question(&w.window);
            auto *ok = new QPushButton(QStringLiteral("OK"), &question);
            QObject::connect(ok, &QPushButton::clicked, &question, &QDialog::accept);
            QTimer::singleShot(0, [&user, ok] { user.click(ok); });
            QTimer::singleShot(3000, &question, &QDialog::reject); // never left hanging
            answered = question.exec();
        });
        EXPECT_EQ(answered, QDialog::Accepted);
    }
    // Withdrawn: the pump no longer stands between the user and the window.
    duringYield(pump, [&] { user.click(w.other); });
    EXPECT_EQ(w.others, 2);
}

// Input the window system delivers during a yield is held back; on X11 the
// event loop takes it up only when something wakes it. A yield leaves the
// loop woken, so once the operation ends the loop runs at once (and a click
// on Ok made meanwhile acts) instead of waiting for the user's next input.
// The guard only ends a wait that would otherwise last for ever.
TEST(QtEventPump, LeavesTheEventLoopWokenForTheInputItHeldBack)
{
    ensureApplication();
    QtEventPump pump;
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    ASSERT_NE(loop, nullptr);
    while (loop->processEvents(QEventLoop::AllEvents)) {
    }
    bool waitedForInput = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { waitedForInput = true; });
    pump.yield();
    guard.start(10000);
    loop->processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(waitedForInput);
}
