/*
 * Decides the build's hardware family, vehicle kind and debug and development modes from
 * BuildOptions.cfg and command-line tags, and formats the build identifier from those flags.
 * `SetBuildFlags` resets `ctx.flags`, reads the file's three numbers, then lets any tag found
 * anywhere in the command line, in any case, override the matching file value. It also takes the
 * "<f:path>" run file. `BuildIdString` reads only `ctx.flags` and the version numbers, so it
 * reflects the last `SetBuildFlags` call.
 */
#include "core/BuildOptions.h"

#include "common/Numeric.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/FileChecks.h"

#include <QFile>
#include <array>
#include <cmath>

namespace {

// The three numbers of BuildOptions.cfg: hardware, vehicle, debug. Numbers are
// separated by commas or line breaks; one that cannot be read is 0.
std::array<int32_t, 3> readBuildOptions(const AppContext &ctx)
{
    // All -1 marks an unreadable file, which the callers turn into TK7, Car and no debug.
    std::array<int32_t, 3> values{-1, -1, -1};
    if (!FileReadable(ctx, ctx.paths.BuildOptionsPath))
        return values;
    // A readable file that then fails to open yields zeros, meaning TK40, Car and no debug.
    values = {0, 0, 0};
    QFile f(ctx.paths.BuildOptionsPath);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    QByteArray text = f.read(4096);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QList<QByteArray> fields;
    for (const QByteArray &line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Blank lines add no fields, so "1\n\n2,1" gives "1", "2", "1"; an empty field between
        // commas still takes a slot and reads as 0.
        fields += line.split(',');
    }
    int next = 0;
    for (const QByteArray &raw : fields) {
        if (next == 3)
            break;
        bool ok = false;
        const double v = raw.trimmed().toDouble(&ok);
        int32_t n = 0;
        // Text that is not a number, or is infinite, NaN or out of the 32-bit range, stays 0.
        if (ok && std::isfinite(v) && std::fabs(v) < 2147483647.0)
            n = kv::CLng(v);
        values[next++] = n;
    }
    return values;
}

bool hasTag(const QString &commandLine, const char *tag)
{
    return commandLine.contains(QLatin1String(tag), Qt::CaseInsensitive);
}

} // namespace

bool SetBuildFlags(AppContext &ctx, const QString &commandLine, QString &autoloadFile)
{
    BuildFlags &f = ctx.flags;
    f = BuildFlags{};
    bool result = false;

    const std::array<int32_t, 3> v = readBuildOptions(ctx);

    // The tags are tested in this order, so "<tk40><tk7>" selects TK40. Without a tag, the file
    // value 0 means TK40, 2 KM60, 3 KW60, and anything else (1, -1) TK7.
    if (hasTag(commandLine, "<tk40>"))
        f.setFamily(Family::TK40);
    else if (hasTag(commandLine, "<tk7>"))
        f.setFamily(Family::TK7);
    else if (hasTag(commandLine, "<km60>"))
        f.setFamily(Family::KM60);
    else if (hasTag(commandLine, "<kw60>"))
        f.setFamily(Family::KW60);
    else
        f.setFamily(v[0] == 0 ? Family::TK40 : v[0] == 2 ? Family::KM60 : v[0] == 3 ? Family::KW60 : Family::TK7);

    // Without a tag, the file value 1 means bike, 2 boat, 3 kart, and anything else car.
    if (hasTag(commandLine, "<car>"))
        f.setVehicle(Vehicle::Car);
    else if (hasTag(commandLine, "<bike>"))
        f.setVehicle(Vehicle::Bike);
    else if (hasTag(commandLine, "<boat>"))
        f.setVehicle(Vehicle::Boat);
    else if (hasTag(commandLine, "<kart>"))
        f.setVehicle(Vehicle::Kart);
    else
        f.setVehicle(v[1] == 1 ? Vehicle::Bike : v[1] == 2 ? Vehicle::Boat : v[1] == 3 ? Vehicle::Kart : Vehicle::Car);

    f.DebugMode = hasTag(commandLine, "<debug>") || v[2] == 1;
    // InterpErrorMode is always set equal to InterpMode.
    f.InterpMode = f.InterpErrorMode = hasTag(commandLine, "<interp>");

    autoloadFile.clear();
    // The name runs from after "<f:" to the first '>' after it, e.g. "<F:C:/runs/a.dat>" gives
    // "C:/runs/a.dat"; with no '>' the name stays empty and the message is shown.
    const qsizetype tag = commandLine.indexOf(QLatin1String("<f:"), 0, Qt::CaseInsensitive);
    if (tag >= 0) {
        const qsizetype start = tag + 3;
        const qsizetype close = commandLine.indexOf(QLatin1Char('>'), start);
        QString name;
        bool readable = false;
        if (close >= 0) {
            name = commandLine.mid(start, close - start);
            readable = FileReadable(ctx, name);
        }
        if (readable) {
            autoloadFile = name;
        } else {
            ctx.prompts().message(QStringLiteral("File specified at the command line cannot be found"));
        }
    }

    // Every path reaches this line, so the result is always true.
    result = true;
    return result;
}

int programVersionMajor() { return VELMORA_VERSION_MAJOR; }
int programVersionMinor() { return VELMORA_VERSION_MINOR; }
int programVersionRevision() { return VELMORA_VERSION_REVISION; }

QString BuildIdString(const AppContext &ctx)
{
    const BuildFlags &f = ctx.flags;
    QString id;
    switch (f.vehicle()) {
    case Vehicle::Car: id = QStringLiteral("Car"); break;
    case Vehicle::Kart: id = QStringLiteral("Kart"); break;
    case Vehicle::Bike: id = QStringLiteral("Bike"); break;
    case Vehicle::Boat: id = QStringLiteral("Boat"); break;
    case Vehicle::None: break;
    }
    // The family in the order TK40, KM60, TK7, KW60.
    if (f.HardwareTK40)
        id += QStringLiteral("/TK40");
    else if (f.HardwareKM60)
        id += QStringLiteral("/KM60");
    else if (f.HardwareTK7)
        id += QStringLiteral("/TK7");
    else if (f.HardwareKW60)
        id += QStringLiteral("/KW60");
    // The version follows the family, e.g. "/4.1.17".
    id += QStringLiteral("/%1.%2.%3").arg(programVersionMajor()).arg(programVersionMinor()).arg(programVersionRevision());
    // In development mode the debug suffix is left off, because InterpErrorMode mirrors
    // InterpMode.
    if (!f.InterpErrorMode && f.DebugMode)
        id += QStringLiteral(" <Debug Enabled> ");
    return id;
}
