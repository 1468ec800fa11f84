#pragma once

#include <QString>

class AppContext;

// What the processing progress window (frmProcess) shows: the caption of its
// frame, its lines with the newest on top, and the start of its stopwatch.
struct ProcessProgressState {
    QString caption;
    QString text;
    double startTime = 0; // monotonic seconds at the last restart
};

// Shows the progress window without activating it, its text empty.
void ShowNonModal(AppContext &ctx);
// The caption of the window's frame, e.g. "Processing: " and the run's name.
void SetProgressCaption(AppContext &ctx, const QString &caption);
// An empty text restarts the stopwatch; any other text is put on top as a
// line with the seconds since the restart. Then the window is repainted and
// the event loop runs once.
void DispProg(AppContext &ctx, const QString &text);
void HideNonModal(AppContext &ctx);

// One progress line: the seconds with one decimal right-aligned in five
// characters (longer kept whole), "s  :  ", the text and CR LF.
QString progressLine(double seconds, const QString &text);
