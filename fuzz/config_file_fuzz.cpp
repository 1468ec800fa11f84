// Configuration files ("Key","Value" pairs) and BuildOptions.cfg. The pairs
// written back read as the same pairs; the writers keep every pair they do
// not change, byte for byte, and drop only those with an empty key; the
// readers answer each key with its first value; the build options always
// give one device family and one vehicle kind.
#include "FuzzSupport.h"

#include "common/NumberText.h"
#include "core/BuildOptions.h"
#include "core/ConfigFiles.h"

#include <QSet>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool samePairs(const std::vector<ConfigPair> &a, const std::vector<ConfigPair> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    return true;
}

// A key no pair of the file has.
QString freshKey(const QSet<QString> &keys, const char *base)
{
    QString key = QString::fromLatin1(base);
    while (keys.contains(key))
        key += QLatin1Char('+');
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    const std::vector<ConfigPair> pairs = parseConfigText(input);
    fuzz::require(samePairs(parseConfigText(configText(pairs)), pairs), "pairs written back read as other pairs");

    // The readers and writers need only the build's paths: one context serves
    // every input.
    static fuzz::Context c(Family::TK40);
    AppContext &ctx = c.ctx();
    const QString cfg = fuzz::writeFile(QStringLiteral("fuzz.cfg"), input);
    // The writers' guard reads the analysis configuration file, which is empty.
    std::vector<ConfigPair> kept;
    QSet<QString> keys;
    for (const ConfigPair &p : pairs) {
        keys.insert(p.key);
        if (!p.key.isEmpty())
            kept.push_back(p);
    }

    // First values, before anything is written.
    int asked = 0;
    QSet<QString> seen;
    for (const ConfigPair &p : pairs) {
        if (seen.contains(p.key) || ++asked > 20)
            continue;
        seen.insert(p.key);
        fuzz::require(GetConfigString(ctx, cfg, p.key) == p.value, "a key read other than its first value");
        GetConfig(ctx, cfg, p.key);
    }

    const QString textKey = freshKey(keys, "Fuzz:Text");
    const QString numberKey = freshKey(keys, "Fuzz:Number");
    fuzz::require(SetConfigString(ctx, cfg, textKey, QStringLiteral("x y")), "SetConfigString did not write");
    fuzz::require(SetConfig(ctx, cfg, numberKey, 2.5f), "SetConfig did not write");
    const QByteArray after = fuzz::readFile(cfg);
    fuzz::require(after.startsWith(configText(kept)), "a rewrite changed pairs it was not asked to change");
    std::vector<ConfigPair> expected = kept;
    expected.push_back({textKey, QStringLiteral("x y"), {}});
    expected.push_back({numberKey, QStringLiteral("2.5"), {}});
    fuzz::require(samePairs(parseConfigText(after), expected), "a rewrite lost, moved or renamed a pair");

    // Numbers: the first four bytes as a single, written and read back.
    if (size >= 4) {
        float v = 0;
        std::memcpy(&v, data, 4);
        if (std::isfinite(v)) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%.6e", double(v));
            fuzz::require(static_cast<float>(kv::readConfigNumber(kv::configNumber(v))) == std::strtof(digits, nullptr),
                          "a number written does not read back as its 7 digits");
        }
    }

    // The same bytes as BuildOptions.cfg.
    ctx.paths.BuildOptionsPath = fuzz::writeFile(QStringLiteral("BuildOptions.cfg"), input);
    QString autoload;
    fuzz::require(SetBuildFlags(ctx, QString(), autoload), "SetBuildFlags failed");
    const BuildFlags &f = ctx.flags;
    fuzz::require(int(f.HardwareTK40) + f.HardwareTK7 + f.HardwareKM60 + f.HardwareKW60 == 1 &&
                      int(f.VehicleCar) + f.VehicleKart + f.VehicleBike + f.VehicleBoat == 1 &&
                      f.InterpMode == f.InterpErrorMode && !f.InterpMode,
                  "the build options gave no single build");
    return 0;
}
