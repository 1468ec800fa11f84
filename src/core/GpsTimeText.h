#pragma once

#include <QString>

class AppContext;

// A GPS time of day "hhmmss" (GMT) as the text the run summary shows:
// "HH:MM:SS local time (hh:mm:ss gmt) ", local time taken from the
// computer's standard-time bias (no daylight saving). The text goes to the
// debug log as well.
//
// The bias is split into whole hours, which move the hour (wrapping at 24),
// and the remaining minutes, which are subtracted from the minute without a
// carry: in a zone half an hour off the hour the minute can read below 0 or
// above 59 (12:45 GMT at +5:30 reads "17:75"). That is the figure the
// program has always shown, and the summaries users compare against it.
QString ExtractGPSTime(const AppContext &ctx, const QString &gmtTime);
