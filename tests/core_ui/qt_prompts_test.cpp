#include "core/ui/QtProgress.h"
#include "core/ui/QtServices.h"
#include "core/ui/frmKvMsgBox.h"
#include "core/ui/frmProcess.h"
#include "support/ModalDialogs.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// Every button of every kind of question, pressed in the real message box,
// gives its own answer; the box shows the kind's buttons and no others.
TEST(QtPrompts, AskAnswersTheButtonPressed)
{
    ensureApplication();
    using B = QMessageBox::StandardButton;
    const struct {
        Buttons kind;
        QMessageBox::StandardButtons shown;
        B pressed;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, B::Ok, B::Ok, Answer::Ok},
        {Buttons::YesNo, B::Yes | B::No, B::Yes, Answer::Yes},
        {Buttons::YesNo, B::Yes | B::No, B::No, Answer::No},
        {Buttons::YesNoCancel, B::Yes | B::No | B::Cancel, B::Yes, Answer::Yes},
        {Buttons::YesNoCancel, B::Yes | B::No | B::Cancel, B::No, Answer::No},
        {Buttons::YesNoCancel, B::Yes | B::No | B::Cancel, B::Cancel, Answer::Cancel},
        {Buttons::OkCancel, B::Ok | B::Cancel, B::Ok, Answer::Ok},
        {Buttons::OkCancel, B::Ok | B::Cancel, B::Cancel, Answer::Cancel},
    };
    QtPrompts prompts;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind) * 10 + int(c.answer));
        QMessageBox::StandardButtons shown;
        whenModalShows([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_NE(box, nullptr);
            shown = box->standardButtons();
            box->button(c.pressed)->click();
        });
        EXPECT_EQ(prompts.ask("Go on?", "Question", c.kind, Icon::Question), c.answer);
        EXPECT_EQ(shown, c.shown);
    }
}

// A notice or question raised while the progress window stays on top of
// every window opens above it and takes the keyboard, so the user sees that
// the program waits for an answer; the progress window stays on top.
TEST(QtPrompts, PromptsComeInFrontOfTheProgressWindow)
{
    ensureApplication();
    QtProgressDisplay progress;
    progress.setProgressStyle(true, true);
    progress.showProgress();
    QWidget *process = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmProcess *>(w) && w->isVisible())
            process = w;
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QtPrompts prompts;
    const std::pair<const char *, std::function<void()>> kinds[] = {
        {"notice", [&] { prompts.notice("The specified vehicle mass is outside the allowable range"); }},
        {"message", [&] { prompts.message("Finished"); }},
        {"ask", [&] { prompts.ask("Go on?", "Question", Buttons::YesNo, Icon::Question); }},
        {"input", [&] { prompts.input("Name", "Marker", "A"); }},
    };
    for (const auto &[kind, show] : kinds) {
        SCOPED_TRACE(kind);
        process->activateWindow();
        QApplication::processEvents();
        bool onTop = false, active = false, keyboard = false;
        whenModalShows([&](QWidget *dialog) {
            onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            active = QApplication::activeWindow() == dialog;
            const QWidget *focus = QApplication::focusWidget();
            keyboard = focus && (focus == dialog || dialog->isAncestorOf(focus));
            qobject_cast<QDialog *>(dialog)->reject();
        });
        show();
        EXPECT_TRUE(onTop);
        EXPECT_TRUE(active);
        EXPECT_TRUE(keyboard);
        EXPECT_TRUE(process->isVisible());
        EXPECT_TRUE(process->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    progress.hideProgress();

    // Without a window on top the prompt is an ordinary window.
    bool onTop = true;
    whenModalShows([&](QWidget *dialog) {
        onTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        qobject_cast<frmKvMsgBox *>(dialog)->OkButton->click();
    });
    prompts.notice("Saved");
    EXPECT_FALSE(onTop);
}

// A name typed without a suffix comes back with the dialog's default one, so
// that the "*.run" filter shows the saved file.
TEST(QtPrompts, SaveDialogAddsTheDefaultSuffix)
{
    ensureApplication();
    TempDir dir;
    for (const auto &[typed, expected] : {std::pair{"lap", "lap.run"}, {"lap.old", "lap.old"}}) {
        QString suffixShown;
        QTimer::singleShot(0, [&, typed = QString::fromLatin1(typed)] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            suffixShown = dialog->defaultSuffix();
            dialog->selectFile(typed);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QtPrompts prompts;
        FileDialogSpec request;
        request.title = "Save Run Data";
        request.folder = dir.path();
        request.filter = "Run Data Files (*.run);;Show All Files (*.*)";
        request.defaultSuffix = "run";
        EXPECT_EQ(prompts.saveFile(request), dir.path() + "/" + expected);
        EXPECT_EQ(suffixShown, "run");
    }
}

// A caller that asks its own question before replacing a file turns the
// dialog's question off, so the user is asked once.
TEST(QtPrompts, SaveDialogAsksBeforeReplacingOnlyWhenTold)
{
    ensureApplication();
    TempDir dir;
    for (const bool confirm : {true, false}) {
        bool dialogAsks = !confirm;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialogAsks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            QMetaObject::invokeMethod(dialog, "reject");
        });
        QtPrompts prompts;
        FileDialogSpec request;
        request.title = "Save Car Details To Disk";
        request.folder = dir.path();
        request.confirmOverwrite = confirm;
        EXPECT_EQ(prompts.saveFile(request), QString());
        EXPECT_EQ(dialogAsks, confirm);
    }
}
