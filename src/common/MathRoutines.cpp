#include "common/MathRoutines.h"
double GetVal_NI(const QString &text) { bool ok; double v = text.trimmed().toDouble(&ok); return ok ? v : 0; }
