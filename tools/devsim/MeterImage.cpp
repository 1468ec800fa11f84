/*
 * Builds and serves the KM60 set-up memory. factoryMeterImage() or meterImageFrom() supplies the
 * starting 256 bytes, and parseMemoryFault() turns command-line text into rules. A MeterImage
 * holds both and answers dumps and line writes from an image that the writes change. Rules are
 * looked up on every command, the first match winning, so a fault lasts for the meter's life.
 */
#include "MeterImage.h"

#include <QFile>

namespace devsim {

namespace {

constexpr int kLines = kMeterImageBytes / kMeterLineBytes;

// The factory image's fields (the meter's own layout, written from its
// memory table; unnamed bytes are 0).
void put16(QByteArray &image, int address, int value)
{
    // High byte first: 1000 is stored as 0x03, 0xE8.
    image[address] = char(value >> 8);
    image[address + 1] = char(value);
}

std::optional<int> intValue(const QString &text, int low, int high)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Both bounds are inclusive; text that is not a whole number is refused the same way as one
    // out of range.
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

} // namespace

QByteArray factoryMeterImage()
{
    QByteArray image(kMeterImageBytes, '\0');
    put16(image, 14, 0);    // time between speeds: 0 ...
    put16(image, 16, 1000); // ... to 100, x 10
    put16(image, 18, 1000); // time over distance: 1000 (m)
    put16(image, 20, 10);   // trigger 0.10 g, x 100
    image[26] = char(10);   // sample interval 0.10 s, x 100
    image[27] = char(0x22); // increments and 0-60 / 0-100 shown in the quarter mile
    image[28] = char(0x01); // rollout on (12 inch)
    image[30] = char(0x0E); // kph, km, kW and kg
    image[36] = char(10);   // power off after 10 minutes
    image[41] = char(0x01); // runs stored by default
    for (int v = 0; v < 4; ++v) {
        // Four 28-byte vehicle blocks start at address 128. Each begins with a 16-character name
        // padded with spaces, so "Vehicle 1" is followed by 7 spaces.
        const int base = 128 + 28 * v;
        const QByteArray name = QByteArray("Vehicle ") + QByteArray::number(v + 1);
        for (int k = 0; k < 16; ++k)
            image[base + k] = k < name.size() ? name[k] : ' ';
        put16(image, base + 16, 1200); // kg
        image[base + 18] = char(20);   // roll factor 0.020
        image[base + 19] = char(20);   // tilt factor 0.020
        put16(image, base + 20, 65);   // CdA 0.65 m2
        image[base + 22] = char(15);   // rolling resistance 0.015
        image[base + 23] = char(100);  // smoothing 0.100
    }
    return image;
}

std::optional<QByteArray> meterImageFrom(const QByteArray &bytes, const QString &file, QString *error)
{
    QByteArray image = bytes;
    // Given bytes win over the file, and the file is read only when no bytes came. The factory
    // image is used only when neither is given, and it skips the size check because it is always
    // 256 bytes.
    if (image.isEmpty() && !file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the meter image ") + file + QStringLiteral(" cannot be read");
            return std::nullopt;
        }
        image = f.readAll();
    } else if (image.isEmpty()) {
        return factoryMeterImage();
    }
    // The check applies to given bytes and file contents alike: a 255- or 257-byte image is
    // refused, never padded.
    if (image.size() != kMeterImageBytes) {
        *error = QStringLiteral("a meter image is 256 bytes, not ") + QString::number(image.size());
        return std::nullopt;
    }
    return image;
}

std::optional<MemoryFaultRule> parseMemoryFault(const QString &text, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    MemoryFaultRule rule;
    const QString kind = parts.value(0).trimmed();
    if (kind == QLatin1String("refuse"))
        rule.fault = MemoryFault::RefuseLine;
    else if (kind == QLatin1String("check"))
        rule.fault = MemoryFault::BadDumpCheck;
    else if (kind == QLatin1String("cut"))
        rule.fault = MemoryFault::CutDump;
    else if (kind == QLatin1String("silence"))
        rule.fault = MemoryFault::Silence;
    else {
        *error = QStringLiteral("unknown memory fault \"") + kind + QStringLiteral("\" (refuse, check, cut, silence)");
        return std::nullopt;
    }
    bool lineGiven = false, bytesGiven = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // section() splits at the first '=', so a part without one has an empty value, which
        // intValue refuses. A key given twice keeps its last value.
        const QString key = parts[i].section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = parts[i].section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("line")) {
            const auto v = intValue(value, 0, kLines - 1);
            if (!v) {
                *error = QStringLiteral("line takes 0 to 15");
                return std::nullopt;
            }
            rule.line = *v;
            lineGiven = true;
        } else if (key == QLatin1String("bytes")) {
            const auto v = intValue(value, 0, kMeterDumpBytes - 1);
            if (!v) {
                *error = QStringLiteral("bytes takes 0 to 271");
                return std::nullopt;
            }
            rule.bytes = *v;
            bytesGiven = true;
        } else {
            *error = QStringLiteral("unknown key \"") + key + QStringLiteral("\" in a memory fault");
            return std::nullopt;
        }
    }
    const bool needsLine = rule.fault == MemoryFault::RefuseLine || rule.fault == MemoryFault::BadDumpCheck;
    // Each kind must carry exactly its own key, so "cut,bytes=10,line=2" and a bare "refuse" are
    // both refused.
    if (needsLine != lineGiven || (rule.fault == MemoryFault::CutDump) != bytesGiven) {
        *error = QStringLiteral("refuse and check take line=K, cut takes bytes=N, silence takes nothing");
        return std::nullopt;
    }
    return rule;
}

MeterImage::MeterImage(QByteArray image, std::vector<MemoryFaultRule> faults)
    : m_image(std::move(image)), m_faults(std::move(faults))
{
    // Pads a short image with zeros and cuts a long one to 256, so dump() and writeLine() can
    // index every line.
    m_image.resize(kMeterImageBytes, '\0');
}

const MemoryFaultRule *MeterImage::rule(MemoryFault fault, int line) const
{
    for (const MemoryFaultRule &r : m_faults)
        if (r.fault == fault && (line < 0 || r.line == line))
            return &r;
    return nullptr;
}

QByteArray MeterImage::dump() const
{
    if (rule(MemoryFault::Silence))
        return {};
    QByteArray out;
    for (int line = 0; line < kLines; ++line) {
        const QByteArray data = m_image.mid(line * kMeterLineBytes, kMeterLineBytes);
        uint8_t sum = 0;
        for (char c : data)
            sum = uint8_t(sum + uint8_t(c));
        // The negated sum makes the 17 bytes total 0 mod 256; a line summing to 0x30 gets check
        // byte 0xD0.
        uint8_t check = uint8_t(-sum);
        if (rule(MemoryFault::BadDumpCheck, line))
            check = uint8_t(check + 1);
        out += data;
        out += char(check);
    }
    if (const MemoryFaultRule *cut = rule(MemoryFault::CutDump))
        out.truncate(cut->bytes);
    return out;
}

QByteArray MeterImage::writeLine(const QByteArray &arguments)
{
    if (rule(MemoryFault::Silence) || arguments.size() != kLineWriteArguments)
        return {};
    const uint8_t address = uint8_t(arguments[0]);
    uint8_t sum = address;
    for (int j = 1; j <= kMeterLineBytes; ++j)
        sum = uint8_t(sum + uint8_t(arguments[j]));
    const int line = address / kMeterLineBytes;
    if (sum != uint8_t(arguments[kLineWriteArguments - 1]) || address % kMeterLineBytes != 0 ||
        rule(MemoryFault::RefuseLine, line))
        return QByteArray("N");
    m_image.replace(address, kMeterLineBytes, arguments.mid(1, kMeterLineBytes));
    return QByteArray("Y");
}

} // namespace devsim
