#pragma once

#include <QString>

class QComboBox;

// Fills a drop-down list with the one current value: every entry is removed,
// text becomes the only entry and is selected, so the closed list shows it.
void SetListSelection(QComboBox *list, const QString &text);
