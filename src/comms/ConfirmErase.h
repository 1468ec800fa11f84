#pragma once

#include "comms/EraseSession.h"

#include <functional>

class AppContext;
class SerialLink;

// How the erase dialog ended.
enum class EraseOutcome {
    NoConnection, // the connection failed and has told the user why; nothing sent
    Erased,
    Failed,    // the device went quiet, or did not finish in time; the user has been told
    Stopped,   // the user closed the dialog after "E": told the device may not be erased
    Cancelled, // the user closed the dialog while it connected; nothing sent
};

// The erase dialog (frmConfirmErase, "Confirm Erase") without its window:
// the question, then the erase of every run in the connected device's
// memory. Every way out of an erase closes the dialog and the port.
class ConfirmErase {
public:
    explicit ConfirmErase(SerialLink &link);

    // The question and its two buttons (Label1, OKButton, CancelButton),
    // shown until the erase starts.
    bool QuestionVisible = true;
    // The busy bar (Animation1), shown for as long as the device erases.
    // It stands in for the erase clip, which is not shipped.
    bool AnimationVisible = false;

    // Runs when the dialog turns from the question to the erase, so the
    // window can show it before the device is asked.
    std::function<void()> changed;

    // From OK to the end of the erase: the close box then stops the erase
    // (StopRequested) instead of closing the dialog.
    bool busy() const { return m_busy; }
    // "E" has gone out and the device's answer is being read.
    bool erasing() const { return m_erasing; }
    bool StopRequested = false;
    // The longest the device may take from "E" to its "Y", in seconds.
    double EraseLimitSeconds = kEraseLimitSeconds;

    // Connects, sends "E" and reads the device's progress until its "Y",
    // then tells the user how it went and disconnects. The dialog closes
    // afterwards whatever the outcome.
    EraseOutcome OkButton_Click();
    // The counts of the last erase.
    const EraseSession &session() const { return m_session; }

private:
    AppContext &m_ctx;
    SerialLink &m_link;
    EraseSession m_session;
    bool m_busy = false;
    bool m_erasing = false;
};
