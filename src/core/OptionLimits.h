#pragma once

class AppContext;

// The analysis and vehicle options each build supports: forces the keys of
// the options the build does not support and changes the option dialogs' and
// main window's controls when those windows are loaded. Neither arms an error
// trap of its own.
void ApplyHardwareOptionLimits(AppContext &ctx);
void ApplyCommonOptionLimits(AppContext &ctx);
