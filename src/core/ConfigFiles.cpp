#include "core/ConfigFiles.h"

#include "common/Cp1252.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"

#include <QFile>
#include <optional>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Reads one field starting at i; returns false at the end of the text.
bool nextField(const QByteArray &s, qsizetype &i, QByteArray &field)
{
    const qsizetype n = s.size();
    // Skip blanks and empty lines before the field.
    while (i < n && (isBlank(s[i]) || isLineBreak(s[i])))
        ++i;
    if (i >= n)
        return false;
    field.clear();
    if (s[i] == '"') {
        ++i;
        const qsizetype close = s.indexOf('"', i);
        const qsizetype end = close < 0 ? n : close;
        field = s.mid(i, end - i);
        i = close < 0 ? n : close + 1;
        // Anything up to the separator is ignored.
        while (i < n && s[i] != ',' && !isLineBreak(s[i]))
            ++i;
    } else {
        qsizetype e = i;
        while (e < n && s[e] != ',' && !isLineBreak(s[e]))
            ++e;
        field = s.mid(i, e - i).trimmed();
        i = e;
    }
    if (i < n && s[i] == ',')
        ++i;
    return true;
}

bool readPairs(const QString &file, std::vector<ConfigPair> &pairs)
{
    QByteArray bytes;
    if (!kv::readFileWhole(file, bytes).ok)
        return false;
    pairs = parseConfigText(bytes);
    return true;
}

bool writable(const QString &text)
{
    return !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r')) &&
           !text.contains(QLatin1Char('\n'));
}

// The writers' guard: the analysis configuration file must be readable and
// writeable, whichever file is written.
bool writersMayWrite(const AppContext &ctx)
{
    return FileReadable(ctx, ctx.paths.AnalysisCfgPath) && FileWriteable(ctx, ctx.paths.AnalysisCfgPath);
}

// The writers' common start: the guard, a key and value that can be read
// back, and the file's pairs. False when the file must not be rewritten.
bool pairsToRewrite(const AppContext &ctx, const QString &file, const QString &key, const QString &value,
                    std::vector<ConfigPair> &pairs)
{
    if (!writersMayWrite(ctx))
        return false;
    if (key.isEmpty() || !writable(key) || !writable(value)) {
        ctx.DebugLog(QStringLiteral("Refused to write the key ") + key);
        return false;
    }
    // A file that exists but cannot be read is never replaced.
    return readPairs(file, pairs) || !QFile::exists(file);
}

bool rewrite(const AppContext &ctx, const QString &file, const std::vector<ConfigPair> &pairs)
{
    const kv::FileResult r = kv::writeFileWhole(file, configText(pairs));
    if (!r.ok)
        ctx.DebugLog(QStringLiteral("Could not write ") + file + QStringLiteral(": ") + r.error);
    return r.ok;
}

// The file a reader opens: the vehicle options file is read from the run's
// car file while one is in force. The car file is never created here; if it
// has gone, the build's own file is read.
QString readPath(const AppContext &ctx, const QString &file)
{
    if (ctx.CarCfgOverride.isEmpty() || file != ctx.paths.CarCfgPath)
        return file;
    if (QFile::exists(ctx.CarCfgOverride))
        return ctx.CarCfgOverride;
    ctx.DebugLog(ctx.CarCfgOverride + QStringLiteral(" has gone, the default vehicle options are read"));
    return file;
}

} // namespace

std::vector<ConfigPair> parseConfigText(const QByteArray &bytes)
{
    std::vector<ConfigPair> pairs;
    qsizetype i = 0;
    QByteArray key, value;
    while (nextField(bytes, i, key)) {
        if (!nextField(bytes, i, value))
            value.clear();
        pairs.emplace_back(cp1252::decode(key), cp1252::decode(value));
    }
    return pairs;
}

QByteArray configText(const std::vector<ConfigPair> &pairs)
{
    QByteArray out;
    for (const auto &[k, v] : pairs) {
        out += '"';
        out += cp1252::encode(k);
        out += "\",\"";
        out += cp1252::encode(v);
        out += "\"\r\n";
    }
    return out;
}

namespace {

struct Lookup {
    bool fileFound = false;
    std::optional<QString> value; // of the first pair with the key
};

// Looks a key up. A missing file is reported (the notice's text and the path
// joined by noticeJoin) and created empty.
Lookup firstValue(const AppContext &ctx, const QString &file, const QString &key, const QString &noticeJoin)
{
    if (!FileExists(ctx, file)) {
        NormOkOnly(ctx, QStringLiteral("A system file cannot be found") + noticeJoin + file);
        QFile(file).open(QIODevice::WriteOnly | QIODevice::Append);
        return {};
    }
    std::vector<ConfigPair> pairs;
    readPairs(file, pairs);
    for (auto &[k, v] : pairs)
        if (k == key)
            return {true, std::move(v)};
    return {true, std::nullopt};
}

} // namespace

float GetConfig(const AppContext &ctx, const QString &requested, const QString &key)
{
    float result = 0;
    trapErrors(ctx, "GetConfig", [&] {
        const Lookup found = firstValue(ctx, readPath(ctx, requested), key, QStringLiteral("\r\n"));
        if (found.value)
            result = static_cast<float>(kv::GetVal_NI(*found.value));
    });
    return result;
}

QString GetConfigString(const AppContext &ctx, const QString &requested, const QString &key)
{
    QString result;
    trapErrors(ctx, "GetConfigString", [&] {
        const QString file = readPath(ctx, requested);
        const Lookup found = firstValue(ctx, file, key, QString());
        if (!found.fileFound)
            return;
        if (found.value)
            result = *found.value;
        else
            ctx.DebugLog(QStringLiteral("Can't find ") + key + QStringLiteral(" in the config file!"));
        ctx.DebugLog(QStringLiteral("Get config string from: ") + file + QStringLiteral(" : ") + key +
                     QStringLiteral("=") + result);
    });
    return result;
}

bool SetConfig(const AppContext &ctx, const QString &file, const QString &key, float value)
{
    bool written = false;
    trapErrors(ctx, "SetConfig", [&] {
        std::vector<ConfigPair> pairs;
        if (!pairsToRewrite(ctx, file, key, QString(), pairs))
            return;
        std::vector<ConfigPair> out;
        out.reserve(pairs.size() + 1);
        for (auto &p : pairs)
            if (!p.first.isEmpty() && p.first != key)
                out.push_back(std::move(p));
        out.emplace_back(key, kv::configNumber(value));
        written = rewrite(ctx, file, out);
    });
    return written;
}

bool SetConfigString(const AppContext &ctx, const QString &file, const QString &key, const QString &value)
{
    bool written = false;
    trapErrors(ctx, "SetConfigString", [&] {
        std::vector<ConfigPair> pairs;
        if (!pairsToRewrite(ctx, file, key, value, pairs))
            return;
        std::vector<ConfigPair> out;
        out.reserve(pairs.size() + 1);
        bool met = false;
        for (auto &p : pairs) {
            if (p.first.isEmpty())
                continue;
            if (p.first == key) {
                p.second = value;
                met = true;
            }
            out.push_back(std::move(p));
        }
        if (!met)
            out.emplace_back(key, value);
        written = rewrite(ctx, file, out);
    });
    return written;
}

void RemoveUserVarsFromConfig(const AppContext &ctx)
{
    trapErrors(ctx, "RemoveUserVarsFromConfig", [&] {
        const QString &file = ctx.paths.AnalysisCfgPath;
        if (!FileReadable(ctx, file))
            return;
        std::vector<ConfigPair> pairs;
        if (!readPairs(file, pairs))
            return;
        std::vector<ConfigPair> out;
        for (auto &p : pairs) {
            if (p.first.isEmpty())
                continue;
            if (p.first.startsWith(QLatin1String("U:"))) {
                ctx.DebugLog(p.first + QStringLiteral("removed from the config file"));
                continue;
            }
            out.push_back(std::move(p));
        }
        rewrite(ctx, file, out);
    });
}

bool SetConfigs(const AppContext &ctx, const QString &file, const std::vector<ConfigSetting> &settings)
{
    bool written = false;
    trapErrors(ctx, "SetConfigs", [&] {
        if (!writersMayWrite(ctx))
            return;
        std::vector<ConfigPair> pairs;
        if (!readPairs(file, pairs) && QFile::exists(file))
            return;
        std::erase_if(pairs, [](const ConfigPair &p) { return p.first.isEmpty(); });
        for (const ConfigSetting &s : settings) {
            const QString *text = std::get_if<QString>(&s.value);
            if (s.key.isEmpty() || !writable(s.key) || (text && !writable(*text))) {
                ctx.DebugLog(QStringLiteral("Refused to write the key ") + s.key);
                continue;
            }
            if (text) {
                bool met = false;
                for (ConfigPair &p : pairs)
                    if (p.first == s.key) {
                        p.second = *text;
                        met = true;
                    }
                if (!met)
                    pairs.emplace_back(s.key, *text);
            } else {
                std::erase_if(pairs, [&](const ConfigPair &p) { return p.first == s.key; });
                pairs.emplace_back(s.key, kv::configNumber(std::get<float>(s.value)));
            }
        }
        written = rewrite(ctx, file, pairs);
    });
    return written;
}
