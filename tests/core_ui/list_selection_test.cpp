/*
 * Checks that SetListSelection replaces every entry of a combo box with the given text as its
 * single selected entry, also for an empty text, and does nothing for a null list.
 */
#include "core/ui/ListSelection.h"
#include "support/TestApplication.h"

#include <QComboBox>
#include <gtest/gtest.h>

TEST(SetListSelection, LeavesTheTextAsTheOnlySelectedEntry)
{
    ensureApplication();
    QComboBox list;
    list.addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    list.setCurrentIndex(2);

    // The earlier current index 2 does not carry over: three entries become one, at index 0.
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
