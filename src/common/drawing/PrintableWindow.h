#pragma once

namespace draw {

class DrawSurface;

// One printed document. The print commands begin it (the printer prepared
// from the printer keys, the footer printed at the top left corner), a
// window draws its hardcopy on its page, and the print commands end it
// unless the window has ended it itself. Each copy is a document of its own.
class PrintDocument {
public:
    enum class State { Open, Ended, Killed };

    virtual ~PrintDocument() = default;

    // The page: twips from the top left corner of the printable area,
    // ScaleWidth x ScaleHeight the printable size. Each document starts from
    // the surface's default drawing state.
    virtual DrawSurface &page() = 0;

    // Ends the document and sends it to the printer.
    void EndDoc() { close(State::Ended); }
    // Ends the document and sends nothing: how a window refuses to print
    // (a table too big for the page). No further copy of it is printed.
    void KillDoc() { close(State::Killed); }

    State state() const { return m_state; }
    // The document was ended but could not be sent (a PDF file that could
    // not be written).
    bool failed() const { return m_failed; }

protected:
    // Sends (send) or discards what was drawn; called once, at the end.
    // Returns false when it could not.
    virtual bool finish(bool send) = 0;

private:
    void close(State to)
    {
        if (m_state != State::Open)
            return;
        m_state = to;
        m_failed = !finish(to == State::Ended);
    }

    State m_state = State::Open;
    bool m_failed = false;
};

// A document on a surface the caller keeps (a recorder, an image): ending
// it only marks it ended.
class SurfaceDocument : public PrintDocument {
public:
    explicit SurfaceDocument(DrawSurface &surface) : m_surface(surface) {}
    DrawSurface &page() override { return m_surface; }

protected:
    bool finish(bool) override { return true; }

private:
    DrawSurface &m_surface;
};

// A window that prints itself. File > Print takes the active child window
// as printable when it offers this interface; Print All prints the open
// bar charts, graphs, track map and measurement table that offer it.
class PrintableWindow {
public:
    virtual ~PrintableWindow() = default;
    // Its presence is what makes the window printable; it does nothing.
    virtual void Printable() {}
    // Draws the window's picture on the document's page, which already
    // holds the footer, in the footer's font (7-point "Microsoft Sans
    // Serif") unless it chooses its own. It begins no document and, as a
    // rule, leaves this one open; a window may end it itself.
    virtual void GenerateHardcopy(PrintDocument &printer) = 0;
};

} // namespace draw
