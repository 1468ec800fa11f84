#pragma once

#include <QString>

class AppContext;
struct MemoryStatus;
struct OsVersionInfo;

// The description of the computer that the debug log starts with.
QString systemDescription(const AppContext &ctx);
// Logs the description with one DebugLog call.
void ReadSystemInfoFromWindows(const AppContext &ctx);
// Kilobytes grouped in thousands with the locale's separator, empty for zero.
QString kilobytesText(int64_t bytes);
