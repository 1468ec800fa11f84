#pragma once
// Placeholder until the number routines land.
#include <QString>
double GetVal_NI(const QString &text);
