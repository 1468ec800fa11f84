#include "core/ui/QtServices.h"
#include "support/TempDir.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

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
