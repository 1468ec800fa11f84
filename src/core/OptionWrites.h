#pragma once

class AppContext;

// What the option dialogs share when they store their keys.

// Whether the configuration writers will write at all: the analysis
// configuration file must be readable and writeable, whichever file is set.
bool ConfigWritesAllowed(const AppContext &ctx);
// Tells the user that the dialog's keys could not be stored, so nothing
// changed and there is nothing to reprocess.
void TellConfigNotWritten(const AppContext &ctx);
