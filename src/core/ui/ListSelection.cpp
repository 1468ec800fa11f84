/*
 * Replaces a combo box's entries with one selected text; a null list is ignored.
 */
#include "core/ui/ListSelection.h"

#include <QComboBox>

void SetListSelection(QComboBox *list, const QString &text)
{
    if (list == nullptr)
        return;
    list->clear();
    list->addItem(text);
    list->setCurrentIndex(0);
}
