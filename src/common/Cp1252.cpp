#include "common/Cp1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace {

// Bytes 0x80 to 0x9F; the other bytes are the same as Latin-1. The five bytes
// the set leaves undefined map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::unordered_map<char16_t, char> &reverseHigh()
{
    static const std::unordered_map<char16_t, char> map = [] {
        std::unordered_map<char16_t, char> m;
        for (int i = 0; i < 32; ++i)
            m.emplace(kHigh[i], static_cast<char>(0x80 + i));
        return m;
    }();
    return map;
}

} // namespace

namespace cp1252 {

QString decode(const char *data, qsizetype n)
{
    QString out(n, Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        o[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

namespace {

// The byte of a character, or nothing when the set does not hold it.
std::optional<char> byteOf(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    const auto &rev = reverseHigh();
    const auto it = rev.find(c);
    if (it == rev.end())
        return std::nullopt;
    return it->second;
}

} // namespace

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *o = out.data();
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        o[i] = byteOf(in[i].unicode()).value_or('?');
    return out;
}

bool holds(const QString &text)
{
    for (QChar c : text)
        if (!byteOf(c.unicode()))
            return false;
    return true;
}

QByteArray encodeText(const QString &text) { return holds(text) ? encode(text) : text.toUtf8(); }

QString decodeText(const QByteArray &bytes)
{
    const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) == 0; });
    if (!plain) {
        // A leading byte-order mark is kept as text, so the bytes come back as they were.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        const QString text = utf8(bytes);
        if (!utf8.hasError() && !holds(text))
            return text;
    }
    return decode(bytes);
}

} // namespace cp1252
