#include "LineSpeed.h"

// termios2 carries the rate as a number; <termios.h> would clash with it, so
// this file includes nothing else of the terminal interface.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace devsim {

int lineSpeed(int fd)
{
    struct termios2 t {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return int(t.c_ospeed);
}

} // namespace devsim
