/*
 * Converts a tagged value between its stored type and the types callers ask for, and reads and
 * writes it in the file encoding. Each conversion returns the stored alternative unchanged when
 * the types match. Otherwise it goes through toNumber as a double and is then narrowed with
 * rounding and a range check. SaveValFile writes the type code and then the payload through the
 * matching conversion. LoadValFile reads the code and lets it decide how many bytes follow.
 */
#include "runfiles/TaggedValue.h"

#include "common/BinaryIO.h"
#include "common/KvError.h"
#include "common/NumberText.h"
#include "common/Numeric.h"

#include <cmath>
#include <limits>

namespace runfile {

namespace {

// Alternative index of the variant -> type code.
constexpr TaggedValue::Type kTypes[] = {TaggedValue::Empty, TaggedValue::Integer,
                                        TaggedValue::Long,  TaggedValue::Single,
                                        TaggedValue::Text,  TaggedValue::Boolean};

[[noreturn]] void typeMismatch()
{
    throw KvError(KvError::TypeMismatch, QStringLiteral("Type mismatch"));
}

// " 2.5 " gives 2.5. "abc" and "1e999" (infinite) both raise TypeMismatch.
double parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok); // "." whatever the locale
    if (!ok || !std::isfinite(v))
        typeMismatch();
    return v;
}

} // namespace

// kTypes must list the codes in the variant's alternative order, since the index picks the code.
TaggedValue::Type TaggedValue::type() const { return kTypes[m_value.index()]; }

double TaggedValue::toNumber() const
{
    switch (type()) {
    case Empty: return 0;
    case Integer: return std::get<int16_t>(m_value);
    case Long: return std::get<int32_t>(m_value);
    case Single: return std::get<float>(m_value);
    case Text: return parseNumber(std::get<QString>(m_value));
    // True is -1, so toInt16 of a true flag gives -1.
    case Boolean: return std::get<bool>(m_value) ? -1 : 0;
    }
    return 0;
}

int16_t TaggedValue::toInt16() const
{
    // Other types go through toNumber, so the text "40000" reaches CInt and its range test.
    if (type() == Integer)
        return std::get<int16_t>(m_value);
    return kv::CInt(toNumber());
}

int32_t TaggedValue::toInt32() const
{
    if (type() == Long)
        return std::get<int32_t>(m_value);
    return kv::CLng(toNumber());
}

float TaggedValue::toSingle() const
{
    if (type() == Single)
        return std::get<float>(m_value);
    const double v = toNumber();
    // A Long of 2147483647 passes this test and is rounded to float precision. Only a value above
    // about 3.4e38 overflows.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        throw KvError(KvError::Overflow, QStringLiteral("Overflow"));
    return static_cast<float>(v);
}

QString TaggedValue::toText() const
{
    switch (type()) {
    case Empty: return QString();
    case Integer: return kv::intText(std::get<int16_t>(m_value));
    case Long: return kv::intText(std::get<int32_t>(m_value));
    case Single: return kv::configNumber(std::get<float>(m_value));
    case Text: return std::get<QString>(m_value);
    case Boolean: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

bool TaggedValue::toFlag() const
{
    if (type() == Boolean)
        return std::get<bool>(m_value);
    // "true" or " FALSE " are recognised in any case before any number is parsed. Other text such
    // as "yes" raises TypeMismatch through parseNumber.
    if (type() == Text) {
        const QString t = std::get<QString>(m_value).trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Any non-zero number is true and Empty is false.
    return toNumber() != 0;
}

void SaveValFile(const TaggedValue &value, BinaryWriter &file)
{
    // The payload below uses the same-type branch of each conversion, so the stored value is
    // written as it is.
    file.i16(value.type());
    switch (value.type()) {
    case TaggedValue::Empty: break;
    case TaggedValue::Integer: file.i16(value.toInt16()); break;
    case TaggedValue::Long: file.i32(value.toInt32()); break;
    case TaggedValue::Single: file.f32(value.toSingle()); break;
    case TaggedValue::Text: file.text(value.toText()); break;
    case TaggedValue::Boolean: file.flag(value.toFlag()); break;
    }
}

std::optional<TaggedValue> LoadValFile(BinaryReader &file)
{
    // The code decides the payload width. An unknown code returns nothing without reading more
    // bytes.
    switch (file.i16()) {
    case TaggedValue::Empty: return TaggedValue();
    case TaggedValue::Integer: return TaggedValue::fromInt16(file.i16());
    case TaggedValue::Long: return TaggedValue::fromInt32(file.i32());
    case TaggedValue::Single: return TaggedValue::fromSingle(file.f32());
    case TaggedValue::Text: return TaggedValue::fromText(file.text());
    case TaggedValue::Boolean: return TaggedValue::fromFlag(file.flag());
    default: return std::nullopt;
    }
}

} // namespace runfile
