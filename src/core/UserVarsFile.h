#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The user channel definitions file: records of 128 bytes, three per
// definition (name, formula, a 16-bit flag), no header and no count.
struct UserVarDefinition {
    QString Name;
    QString Formula;
    bool Flag = false;
};

constexpr int kUserVarRecordBytes = 128;

// Definitions in file order, empty names included. A length larger than its
// record allows is clamped to the record, so a damaged file cannot read into
// the next record; a trailing partial definition reads as zero-padded.
std::vector<UserVarDefinition> parseUserVars(const QByteArray &bytes);
// The file's bytes: zero padding, an empty formula written as "0", flag false.
QByteArray userVarsBytes(const std::vector<UserVarDefinition> &defs);
