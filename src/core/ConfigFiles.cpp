#include "core/ConfigFiles.h"

#include "common/Cp1252.h"
#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/Numeric.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"

#include <QFile>
#include <QHash>
#include <optional>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

struct Field {
    QByteArray bytes;    // the field's text
    qsizetype begin = 0; // where the field starts in the file
    qsizetype end = 0;   // where its separator (or the end of the file) starts
    bool quoted = false;
    bool unclosed = false; // a quoted field the file ends inside
};

// Reads one field starting at i; returns false at the end of the text.
bool nextField(const QByteArray &s, qsizetype &i, Field &field)
{
    const qsizetype n = s.size();
    // Skip blanks and empty lines before the field.
    while (i < n && (isBlank(s[i]) || isLineBreak(s[i])))
        ++i;
    if (i >= n)
        return false;
    field = Field{};
    field.begin = i;
    if (s[i] == '"') {
        field.quoted = true;
        ++i;
        const qsizetype close = s.indexOf('"', i);
        const qsizetype end = close < 0 ? n : close;
        field.bytes = s.mid(i, end - i);
        field.unclosed = close < 0;
        i = close < 0 ? n : close + 1;
        // Anything up to the separator is ignored.
        while (i < n && s[i] != ',' && !isLineBreak(s[i]))
            ++i;
    } else {
        qsizetype e = i;
        while (e < n && s[e] != ',' && !isLineBreak(s[e]))
            ++e;
        field.bytes = s.mid(i, e - i).trimmed();
        i = e;
    }
    field.end = i;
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

// The writers' common start: the guard, a file that may be written, a key and
// value that can be read back, and the file's pairs. False when the file must
// not be rewritten.
bool pairsToRewrite(const AppContext &ctx, const QString &file, const QString &key, const QString &value,
                    std::vector<ConfigPair> &pairs)
{
    if (!writersMayWrite(ctx) || !FileWriteable(ctx, file))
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
    Field key, value;
    while (nextField(bytes, i, key)) {
        const bool hasValue = nextField(bytes, i, value);
        const Field &last = hasValue ? value : key;
        // An empty unquoted field is the comma that ends it: without the
        // comma, the next line would be read as its text.
        const bool emptyAtComma =
            !last.quoted && last.bytes.isEmpty() && last.end < bytes.size() && bytes[last.end] == ',';
        QByteArray text = bytes.mid(key.begin, last.end + (emptyAtComma ? 1 : 0) - key.begin);
        if (last.unclosed)
            text += '"';
        if (!hasValue)
            text += emptyAtComma ? "\"\"" : ",\"\""; // the comma is there already
        pairs.push_back({cp1252::decodeText(key.bytes), hasValue ? cp1252::decodeText(value.bytes) : QString(),
                         std::move(text)});
    }
    return pairs;
}

QByteArray configText(const std::vector<ConfigPair> &pairs)
{
    QByteArray out;
    for (const ConfigPair &p : pairs) {
        if (p.text.isEmpty()) {
            out += '"';
            out += cp1252::encodeText(p.key);
            out += "\",\"";
            out += cp1252::encodeText(p.value);
            out += '"';
        } else {
            out += p.text;
        }
        out += "\r\n";
    }
    return out;
}

namespace {

struct Lookup {
    bool fileFound = false;
    std::optional<QString> value; // of the first pair with the key
};

// Reads a file to look keys up. A missing file is reported (the notice's
// text and the path joined by noticeJoin) and created empty; false then.
bool pairsToLookUp(const AppContext &ctx, const QString &file, const QString &noticeJoin,
                   std::vector<ConfigPair> &pairs)
{
    if (!FileExists(ctx, file)) {
        NormOkOnly(ctx, QStringLiteral("A system file cannot be found") + noticeJoin + file);
        QFile(file).open(QIODevice::WriteOnly | QIODevice::Append);
        return false;
    }
    readPairs(file, pairs);
    return true;
}

// Looks a key up.
Lookup firstValue(const AppContext &ctx, const QString &file, const QString &key, const QString &noticeJoin)
{
    std::vector<ConfigPair> pairs;
    if (!pairsToLookUp(ctx, file, noticeJoin, pairs))
        return {};
    for (ConfigPair &p : pairs)
        if (p.key == key)
            return {true, std::move(p.value)};
    return {true, std::nullopt};
}

} // namespace

float GetConfig(const AppContext &ctx, const QString &requested, const QString &key)
{
    float result = 0;
    trapErrors(ctx, "GetConfig", [&] {
        const Lookup found = firstValue(ctx, readPath(ctx, requested), key, QStringLiteral("\r\n"));
        if (found.value)
            result = kv::CSng(kv::readConfigNumber(*found.value)); // beyond a single: 0, as a failure
    });
    return result;
}

std::vector<float> GetConfigs(const AppContext &ctx, const QString &requested, const std::vector<QString> &keys)
{
    std::vector<float> values(keys.size(), 0.0f);
    std::vector<ConfigPair> pairs;
    bool read = false;
    trapErrors(ctx, "GetConfig",
               [&] { read = pairsToLookUp(ctx, readPath(ctx, requested), QStringLiteral("\r\n"), pairs); });
    if (!read)
        return values;
    QHash<QString, const QString *> first;
    first.reserve(qsizetype(pairs.size()));
    for (auto p = pairs.crbegin(); p != pairs.crend(); ++p) // the first pair of a key wins
        first.insert(p->key, &p->value);
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto found = first.constFind(keys[k]);
        if (found != first.constEnd())
            trapErrors(ctx, "GetConfig", [&] { values[k] = kv::CSng(kv::readConfigNumber(**found)); });
    }
    return values;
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
        for (ConfigPair &p : pairs)
            if (!p.key.isEmpty() && p.key != key)
                out.push_back(std::move(p));
        out.push_back({key, kv::configNumber(value), {}});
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
        for (ConfigPair &p : pairs) {
            if (p.key.isEmpty())
                continue;
            if (p.key == key) {
                p = {key, value, {}};
                met = true;
            }
            out.push_back(std::move(p));
        }
        if (!met)
            out.push_back({key, value, {}});
        written = rewrite(ctx, file, out);
    });
    return written;
}

void RemoveUserVarsFromConfig(const AppContext &ctx)
{
    trapErrors(ctx, "RemoveUserVarsFromConfig", [&] {
        const QString &file = ctx.paths.AnalysisCfgPath;
        if (!FileReadable(ctx, file) || !FileWriteable(ctx, file))
            return;
        std::vector<ConfigPair> pairs;
        if (!readPairs(file, pairs))
            return;
        std::vector<ConfigPair> out;
        for (ConfigPair &p : pairs) {
            if (p.key.isEmpty())
                continue;
            if (p.key.startsWith(QLatin1String("U:"))) {
                ctx.DebugLog(p.key + QStringLiteral("removed from the config file"));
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
        if (!writersMayWrite(ctx) || !FileWriteable(ctx, file))
            return;
        std::vector<ConfigPair> pairs;
        if (!readPairs(file, pairs) && QFile::exists(file))
            return;
        std::erase_if(pairs, [](const ConfigPair &p) { return p.key.isEmpty(); });
        for (const ConfigSetting &s : settings) {
            const QString *text = std::get_if<QString>(&s.value);
            if (s.key.isEmpty() || !writable(s.key) || (text && !writable(*text))) {
                ctx.DebugLog(QStringLiteral("Refused to write the key ") + s.key);
                continue;
            }
            if (text) {
                bool met = false;
                for (ConfigPair &p : pairs)
                    if (p.key == s.key) {
                        p = {s.key, *text, {}};
                        met = true;
                    }
                if (!met)
                    pairs.push_back({s.key, *text, {}});
            } else {
                std::erase_if(pairs, [&](const ConfigPair &p) { return p.key == s.key; });
                pairs.push_back({s.key, kv::configNumber(std::get<float>(s.value)), {}});
            }
        }
        written = rewrite(ctx, file, pairs);
    });
    return written;
}
