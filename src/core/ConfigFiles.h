#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <variant>
#include <vector>

class AppContext;

// Configuration files: text files of "Key","Value" lines. Every call opens the
// file, does its work and closes it; nothing is cached. Keys compare exactly.
// A file may hold a key twice; readers take the first.
//
// Writers rewrite the whole file through a temporary file, so a failed write
// leaves the old file. They write only while the analysis configuration file
// is readable and writeable and the file they write is writeable, and refuse
// keys and values holding a double quote, CR or LF (they could not be read
// back). A rewrite leaves every pair it does not change as it was read, byte
// for byte, and drops only pairs with an empty key.
//
// Texts are Windows-1252; a text the set cannot hold is written in UTF-8
// (cp1252::encodeText).

struct ConfigPair {
    QString key;
    QString value;
    // The pair's bytes as read (key, separator and value), written back as
    // they are while the pair is unchanged; empty for a pair the program sets.
    QByteArray text;

    bool operator==(const ConfigPair &) const = default;
};

// Parses the pairs of a configuration file's text. Quoted fields may hold
// commas; unquoted fields are trimmed; fields run across line breaks as well
// as commas. A pair cut short by the end of the text (no value, or a quote
// never closed) keeps its bytes with what completes it, so that a pair
// written after it still reads on its own.
std::vector<ConfigPair> parseConfigText(const QByteArray &bytes);
// One pair per line, CR LF ended: its bytes as read, or "Key","Value".
QByteArray configText(const std::vector<ConfigPair> &pairs);

// While ctx.CarCfgOverride names a run's car file, the readers take the
// vehicle options file's keys from it; the writers still write the file named.
float GetConfig(const AppContext &ctx, const QString &file, const QString &key);
QString GetConfigString(const AppContext &ctx, const QString &file, const QString &key);
// The values GetConfig would give for each of the keys, from one reading of
// the file.
std::vector<float> GetConfigs(const AppContext &ctx, const QString &file, const std::vector<QString> &keys);
// Sets the key, moving it to the end of the file. Returns whether it was written.
bool SetConfig(const AppContext &ctx, const QString &file, const QString &key, float value);
// Sets the key where it stands (every occurrence), or appends it.
bool SetConfigString(const AppContext &ctx, const QString &file, const QString &key, const QString &value);
// Drops every pair whose key begins with "U:" from the analysis configuration file.
void RemoveUserVarsFromConfig(const AppContext &ctx);

// One key of a batch: a number is set as SetConfig sets it (moved to the end
// of the file), a text as SetConfigString sets it (where it stands).
struct ConfigSetting {
    QString key;
    std::variant<float, QString> value;
};
// Sets the keys in the order given, as the single-key setters would one after
// another, in one rewrite of the file: afterwards the file holds all of them
// or, when it cannot be written, none. A key the single setters would refuse
// is left out. Returns whether the file was written.
bool SetConfigs(const AppContext &ctx, const QString &file, const std::vector<ConfigSetting> &settings);
