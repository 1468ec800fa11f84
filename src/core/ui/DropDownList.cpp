/*
 * Calls onDropDown, when it is set, before the list opens, so refilled entries show.
 */
#include "core/ui/DropDownList.h"

void DropDownList::showPopup()
{
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}
