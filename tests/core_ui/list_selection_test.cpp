#include "core/ui/ListSelection.h"

#include <QApplication>
#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// gtest_main owns main(), so the application object is made on first use.
void ensureApplication()
{
    if (QApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "core_ui_tests";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

} // namespace

TEST(SetListSelection, LeavesTheTextAsTheOnlySelectedEntry)
{
    ensureApplication();
    QComboBox list;
    list.addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list.setCurrentIndex(2);

    SetListSelection(&list, QStringLiteral("Lap 4"));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list.currentText(), QStringLiteral("Lap 4"));

    QComboBox empty;
    SetListSelection(&empty, QString());
    EXPECT_EQ(empty.count(), 1);
    EXPECT_EQ(empty.currentIndex(), 0);

    SetListSelection(nullptr, QStringLiteral("x")); // no list, nothing to do
}
