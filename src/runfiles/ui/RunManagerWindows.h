#pragma once

struct MainWindowParts;

// Gives the main window the run manager (Data > Run Manager and the
// toolbar's "RM").
void addRunManagerWindow(MainWindowParts &parts);
