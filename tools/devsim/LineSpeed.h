#pragma once

namespace devsim {

// The output speed in baud that a terminal's settings hold. Given the master
// of a pseudo-terminal it reads the slave's settings, that is the speed the
// host set on its end, custom rates (14400, 28800) included. 0 when it cannot
// be read.
int lineSpeed(int fd);

} // namespace devsim
