#include "core/BuildFlags.h"

// Maps a device family to its configuration file name prefix, with an empty string for None.
QString familyPrefix(Family f)
{
    switch (f) {
    case Family::TK40: return QStringLiteral("TK40");
    case Family::TK7: return QStringLiteral("TK7");
    case Family::KW60: return QStringLiteral("KW60");
    case Family::KM60: return QStringLiteral("KM60");
    case Family::None: break;
    }
    return {};
}
