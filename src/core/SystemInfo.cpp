/*
 * Builds a description of the computer for the debug log from SystemQueries: the platform and
 * version, the processor, and the four memory figures. Lines are separated by CRLF and groups by
 * blank lines. Memory is shown in kilobytes, grouped the way the current locale groups numbers.
 */
#include "core/SystemInfo.h"

#include "core/AppContext.h"

#include <QLocale>

QString kilobytesText(int64_t bytes)
{
    // Integer division truncates, so fewer than 1024 bytes gives 0 and an empty figure, leaving
    // only "K". For example, 1,536,000 bytes gives 1500, shown as "1,500" in a locale that groups
    // with commas.
    const int64_t kb = bytes / 1024;
    if (kb == 0)
        return {};
    QLocale locale;
    // The default options keep the group separator, so the thousands are grouped.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(static_cast<qlonglong>(kb));
}

QString systemDescription(const AppContext &ctx)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    if (const auto v = ctx.system().osVersion()) {
        // Codes 0 to 2 are named here; any other code uses platformName as reported. The version
        // follows, for example "Windows NT 4.0 (Build 1381)".
        switch (v->platformCode) {
        case 0: text += QStringLiteral("Windows 32s "); break;
        case 1: text += QStringLiteral("Windows 95/98 "); break;
        case 2: text += QStringLiteral("Windows NT "); break;
        default: text += v->platformName; break;
        }
        text += QString::number(v->major) + QLatin1Char('.') + QString::number(v->minor) +
                QStringLiteral(" (Build ") + v->build + QLatin1Char(')');
    } else {
        // The version could not be read; the program goes on without it.
        text += QStringLiteral("(unknown version)");
    }
    text += crlf + crlf;

    QString cpu;
    switch (ctx.system().processorType()) {
    case 386: cpu = QStringLiteral("Intel 386"); break;
    case 486: cpu = QStringLiteral("Intel 486"); break;
    case 586: cpu = QStringLiteral("Intel Pentium"); break;
    case 4000: cpu = QStringLiteral("MIPS R4000"); break;
    case 21064: cpu = QStringLiteral("DEC Alpha 21064"); break;
    // A processor type not listed above uses its reported description, or "(unknown)" when that
    // description is empty.
    default: {
        const QString name = ctx.system().processorName();
        cpu = name.isEmpty() ? QStringLiteral("(unknown)") : name;
    }
    }
    text += QStringLiteral("CPU: ") + cpu + crlf + crlf;

    const MemoryStatus m = ctx.system().memory();
    text += QStringLiteral("Total Physical Memory: ") + kilobytesText(m.totalPhysical) + QStringLiteral("K") + crlf;
    text += QStringLiteral("Available Physical Memory: ") + kilobytesText(m.availablePhysical) + QStringLiteral("K") + crlf;
    text += QStringLiteral("Total Virtual Memory: ") + kilobytesText(m.totalVirtual) + QStringLiteral("K") + crlf;
    text += QStringLiteral("Available Virtual Memory: ") + kilobytesText(m.availableVirtual) + QStringLiteral("K") + crlf;
    text += crlf;
    return text;
}

void ReadSystemInfoFromWindows(const AppContext &ctx) { ctx.DebugLog(systemDescription(ctx)); }
