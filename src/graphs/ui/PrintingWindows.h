#pragma once

struct MainWindowParts;
class AppContext;
class QWidget;

namespace graphs {
class PrinterBackend;
}

// Makes the print commands known to the main window, on the given printer
// (which outlives the main window): File > Print and the toolbar's print
// button (the active child window), Print All, and Print Setup (the printer
// settings dialog, modeless, brought to the front when it is open already).
void installPrinting(MainWindowParts &parts, graphs::PrinterBackend &printer);

// The main window's active child window, or nullptr.
QWidget *activeChildWindow(const AppContext &ctx);
