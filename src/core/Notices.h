#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// The program's notice window: logs the text, removes the please-wait window
// so nothing covers the notice, and shows it modally.
void NormOkOnly(const AppContext &ctx, const QString &text);
// The please-wait window shown during long operations.
void ShowPleaseWait(const AppContext &ctx, const QString &reason);
void HidePleaseWait(const AppContext &ctx);
// Warns when the memory an operation needs is close to or above what is
// free; the caller always goes on.
void CheckMemoryAvailable(const AppContext &ctx, int64_t bytesNeeded);
