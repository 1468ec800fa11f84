/*
 * Reads back a PDF written by the program's printer without a PDF library. readPdf scans the raw
 * bytes for the page count, the first MediaBox and the /Title string. objectsOf then splits the
 * file into numbered objects with their streams inflated. textOf maps each content stream's hex
 * glyph runs through the ToUnicode map of the font selected before them. Everything is matched by
 * regular expressions over a Latin-1 view of the bytes, where one byte is one character, so
 * offsets in the string and in the array are the same.
 */
#include "support/PdfFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

namespace {

struct PdfObject {
    QByteArray dict;
    QByteArray stream; // inflated when it was deflated
};

QByteArray inflate(const QByteArray &deflated)
{
    // qUncompress wants the expected size in front; it grows beyond it.
    QByteArray sized(4, '\0');
    // The size guess is eight times the compressed length plus 1024, e.g. 1824 for 100 deflated
    // bytes; the four-byte big-endian prefix is what qUncompress reads before the zlib data.
    qToBigEndian<quint32>(quint32(deflated.size() * 8 + 1024), sized.data());
    return qUncompress(sized + deflated);
}

QHash<int, PdfObject> objectsOf(const QByteArray &bytes)
{
    QHash<int, PdfObject> out;
    // Only generation-0 object headers are recognised; the captured number keys the object.
    static const QRegularExpression head(QStringLiteral("(\\d+) 0 obj"));
    const QString latin = QString::fromLatin1(bytes);
    for (auto it = head.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype from = m.capturedEnd();
        const qsizetype end = bytes.indexOf("endobj", from);
        // Without a closing "endobj" the scan stops, and any later objects are left out.
        if (end < 0)
            break;
        PdfObject o;
        const QByteArray body = bytes.mid(from, end - from);
        const qsizetype streamAt = body.indexOf("stream");
        o.dict = streamAt < 0 ? body : body.left(streamAt);
        if (streamAt >= 0) {
            // 6 is the length of "stream"; the line break after the keyword, CRLF or LF, is
            // skipped so the data starts at its first byte.
            qsizetype data = streamAt + 6;
            if (body.mid(data, 2) == "\r\n")
                data += 2;
            else if (body.at(data) == '\n')
                data += 1;
            // The data runs up to the last "endstream" in the body, so a stream that contains that
            // word itself still keeps all of its data.
            const QByteArray raw = body.mid(data, body.lastIndexOf("endstream") - data);
            o.stream = o.dict.contains("/FlateDecode") ? inflate(raw) : raw;
        }
        // A repeated object number replaces the earlier entry.
        out.insert(m.captured(1).toInt(), o);
    }
    return out;
}

// A ToUnicode map's glyphs: "<from> <to> [<u> ...]", "<from> <to> <u>" and
// "<glyph> <u>".
QHash<uint, QString> glyphMap(const QByteArray &cmap)
{
    QHash<uint, QString> map;
    const QString text = QString::fromLatin1(cmap);
    // Turns a hex destination into UTF-16 code units four digits at a time, e.g. "00410042" gives
    // "AB"; trailing digits short of four are ignored.
    const auto unit = [](const QString &hex) {
        QString s;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        // The space glyph maps to a tab in Qt's maps.
        return s == QStringLiteral("\t") ? QStringLiteral(" ") : s;
    };
    static const QRegularExpression section(QStringLiteral("begin(bfrange|bfchar)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:\\[([^\\]]*)\\]|<([0-9A-Fa-f]+)>)"));
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    static const QRegularExpression item(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const QRegularExpressionMatch sm = s.next();
        if (sm.captured(1) == QStringLiteral("bfchar")) {
            for (auto p = pair.globalMatch(sm.captured(2)); p.hasNext();) {
                const QRegularExpressionMatch m = p.next();
                map.insert(m.captured(1).toUInt(nullptr, 16), unit(m.captured(2)));
            }
            continue;
        }
        for (auto it = range.globalMatch(sm.captured(2)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const uint from = m.captured(1).toUInt(nullptr, 16), to = m.captured(2).toUInt(nullptr, 16);
            // No fourth capture means the bracketed array form: successive items go to glyphs from
            // `from` upward, stopping at `to` or when the items run out.
            if (m.capturedStart(4) < 0) {
                uint g = from;
                for (auto i = item.globalMatch(m.captured(3)); i.hasNext() && g <= to; ++g)
                    map.insert(g, unit(i.next().captured(1)));
                continue;
            }
            // A single destination counts up from its first code unit, e.g. <0003> <0005> <0041>
            // maps 3, 4 and 5 to A, B and C; an empty destination maps nothing.
            const QString first = unit(m.captured(4));
            for (uint g = from; g <= to && !first.isEmpty(); ++g)
                map.insert(g, QString(QChar(char16_t(first.at(0).unicode() + (g - from)))));
        }
    }
    return map;
}

// The texts of the content streams: "/F<n> <size> Tf" picks font object n,
// "<glyphs> Tj" prints, "ET" ends a text.
QString textOf(const QHash<int, PdfObject> &objects)
{
    QHash<int, QHash<uint, QString>> fonts;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+) 0 R"));
    // Any object whose dictionary names a ToUnicode stream counts as a font, keyed by its own
    // object number, which /F<n> in the content is matched against.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QRegularExpressionMatch m = toUnicode.match(QString::fromLatin1(it->dict));
        if (m.hasMatch())
            fonts.insert(it.key(), glyphMap(objects.value(m.captured(1).toInt()).stream));
    }
    QString text;
    static const QRegularExpression op(QStringLiteral("/F(\\d+)\\s+[-0-9.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\bET\\b"));
    for (const PdfObject &o : objects) {
        // Only streams that contain "BT" are read as page content.
        if (o.stream.isEmpty() || !o.stream.contains("BT"))
            continue;
        const QHash<uint, QString> *font = nullptr;
        QString line;
        for (auto it = op.globalMatch(QString::fromLatin1(o.stream)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(1).isNull()) {
                // A font with no glyph map leaves font null, so its glyphs read as "?".
                font = fonts.contains(m.captured(1).toInt()) ? &fonts[m.captured(1).toInt()] : nullptr;
            } else if (!m.captured(2).isNull()) {
                const QString hex = m.captured(2);
                // Glyph codes are two bytes, four hex digits each; a code missing from the map
                // also reads as "?".
                for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
                    line += font ? font->value(hex.mid(i, 4).toUInt(nullptr, 16), QStringLiteral("?"))
                                 : QStringLiteral("?");
            } else if (!line.isEmpty()) {
                text += line + QLatin1Char('\n');
                line.clear();
            }
        }
    }
    return text;
}

} // namespace

PdfFacts readPdf(const QString &path)
{
    PdfFacts f;
    QFile file(path);
    // An unreadable file returns the defaults, with exists false and no pages.
    if (!file.open(QIODevice::ReadOnly))
        return f;
    const QByteArray bytes = file.readAll();
    f.exists = bytes.startsWith("%PDF");
    // The negative lookahead keeps "/Pages" tree nodes out of the count.
    f.pages = static_cast<int>(
        QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    // Only the first MediaBox with origin 0 0 is read; page stays empty when none matches.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    if (const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes)); m.hasMatch())
        f.page = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    // The title as UTF-16 with its byte-order mark, between parentheses.
    const qsizetype at = bytes.indexOf("/Title");
    if (at >= 0) {
        // The title is taken between the first '(' after /Title and the next ')'; the escapes for
        // parentheses and backslash are then undone.
        const qsizetype open = bytes.indexOf('(', at), close = bytes.indexOf(')', open);
        QByteArray raw = bytes.mid(open + 1, close - open - 1);
        raw.replace("\\(", "(").replace("\\)", ")").replace("\\\\", "\\");
        // After the FE FF mark, each pair of bytes is one big-endian code unit; any other title is
        // read as Latin-1.
        if (raw.startsWith("\xFE\xFF")) {
            for (qsizetype i = 2; i + 1 < raw.size(); i += 2)
                f.title += QChar(static_cast<char16_t>((uchar(raw[i]) << 8) | uchar(raw[i + 1])));
        } else {
            f.title = QString::fromLatin1(raw);
        }
    }
    f.text = textOf(objectsOf(bytes));
    return f;
}
