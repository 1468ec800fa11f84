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
// The available physical memory and virtual address space in bytes.
void GetWindowsFreeMemory(const AppContext &ctx, int64_t &availablePhysical, int64_t &availableVirtual);

// "Do you want to process data now ?": true when the user answers Yes.
bool ReprocessQuestion(const AppContext &ctx);
// Returns after the given seconds on the monotonic clock, yielding to the
// event loop (without user input) meanwhile.
void Pause(const AppContext &ctx, double seconds);
// The same over a clock and an event pump of its own, for the small programs
// that keep no application context.
class Clock;
class EventPump;
void Pause(const Clock &clock, EventPump &events, double seconds);

// The processing progress window (frmProcess). DispProg with an empty text
// restarts the stopwatch; any other text is put on top as a line
// "<seconds right-aligned in 5>s  :  <text>" followed by CR LF.
void ShowNonModal(AppContext &ctx);
// The caption of the window's frame, e.g. "Processing: " and the run's name.
void SetProgressCaption(AppContext &ctx, const QString &caption);
void DispProg(AppContext &ctx, const QString &text);
void HideNonModal(AppContext &ctx);
// The line DispProg puts on top for a step after the given seconds.
QString progressLine(double seconds, const QString &text);
