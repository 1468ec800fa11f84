#pragma once

namespace draw {
class DrawSurface;
}

namespace graphs {

// A window that prints itself. The print commands (File > Print on the
// active window, Print All on every open chart) take a window as printable
// when it offers this interface; they set the printer up, begin the
// document, print the footer, call GenerateHardcopy and end the document.
class PrintableWindow {
public:
    virtual ~PrintableWindow() = default;
    // Its presence is what makes the window printable; it does nothing.
    virtual void Printable() {}
    // Draws the window's picture on the page (a PageSurface over the
    // printer's painter), which already holds the footer; starts and ends no
    // document and clears nothing.
    virtual void GenerateHardcopy(draw::DrawSurface &printer) = 0;
};

} // namespace graphs
