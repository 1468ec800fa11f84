#pragma once

#include <QString>

class AppContext;

// The file checks every subsystem uses. They never fail: whatever goes wrong
// underneath reads as false.

// Cleans the caller's path in place (cut at the first NUL, double quotes
// become blanks, outer blanks removed) and tells whether a file or folder of
// that name exists. Logs "<path> cannot be found, sorry!" when not.
bool FileExists(const AppContext &ctx, QString &path);
// FileExists, then whether the file opens for reading.
bool FileReadable(const AppContext &ctx, QString &path);
// Whether the file opens for appending and is not read-only; for a missing
// file, whether its folder takes new files. Never creates the file.
bool FileWriteable(const AppContext &ctx, QString &path);

// The same test without a context and without its debug-log lines, for the
// small programs, which keep no log: the file is never created or emptied.
bool fileWriteable(const QString &path);

// Overloads for callers that do not need the cleaned text back.
inline bool FileExists(const AppContext &ctx, const QString &path) { QString p = path; return FileExists(ctx, p); }
inline bool FileReadable(const AppContext &ctx, const QString &path) { QString p = path; return FileReadable(ctx, p); }
inline bool FileWriteable(const AppContext &ctx, const QString &path) { QString p = path; return FileWriteable(ctx, p); }

// "No Name" for an empty path; the path unchanged when it holds no folder
// separator ("/" or "\"); otherwise its last component cut before the first ".".
QString ExtractFileName(const QString &path);
