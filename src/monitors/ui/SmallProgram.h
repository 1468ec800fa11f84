#pragma once

#include "core/HostSystem.h"
#include "core/Services.h"
#include "core/ui/QtServices.h"

#include <QString>

// What every small program's main() sets up: the check for a display before
// the application object is made, and the services its logic reaches the
// user and the clock through (message boxes, input boxes, file dialogs, the
// monotonic clock, the event pump that lets no user input in, the help
// file's viewer). The small programs show no progress window and ask the
// system nothing, so those two services are left out.
namespace monitors {

struct SmallProgramServices {
    QtPrompts prompts;
    HostClock clock;
    QtEventPump events;
    DesktopHelpViewer help;

    Services services() { return Services{&prompts, nullptr, &clock, nullptr, &events, &help}; }
};

// True when the windows can be shown; otherwise prints why, for the program
// of that name, and the program should end with status 1.
bool displayAvailable(int argc, char *argv[], const QString &program);

} // namespace monitors
