#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <variant>

class BinaryReader;
class BinaryWriter;

namespace runfile {

// One typed value as the analysis file and its window blocks store it: an i16
// type code, then the value in its own encoding.
class TaggedValue {
public:
    enum Type : int16_t {
        Empty = 0,    // no data; what a read past the end of a file gives
        Integer = 2,  // i16
        Long = 3,     // i32
        Single = 4,   // f32
        Text = 8,     // counted Windows-1252 text
        Boolean = 11, // i16 flag, 0 or -1
    };

    TaggedValue() = default; // Empty

    static TaggedValue fromInt16(int16_t v) { return TaggedValue(v); }
    static TaggedValue fromInt32(int32_t v) { return TaggedValue(v); }
    static TaggedValue fromSingle(float v) { return TaggedValue(v); }
    static TaggedValue fromText(QString v) { return TaggedValue(std::move(v)); }
    static TaggedValue fromFlag(bool v) { return TaggedValue(v); }

    Type type() const;

    // The value converted to the caller's target the way an assignment does:
    // numbers round half to even into whole numbers, texts are read as numbers
    // with "." as the decimal point, flags are -1 and 0, and Empty is 0, "" or
    // false. A value that does not fit raises KvError Overflow; a text that is
    // not a number (or "True"/"False" for a flag) raises KvError TypeMismatch.
    int16_t toInt16() const;
    int32_t toInt32() const;
    float toSingle() const;
    QString toText() const;
    bool toFlag() const;

    bool operator==(const TaggedValue &) const = default;

private:
    using Value = std::variant<std::monostate, int16_t, int32_t, float, QString, bool>;
    template <class T>
    explicit TaggedValue(T v) : m_value(std::move(v)) {}
    double toNumber() const;

    Value m_value;
};

// Writes one value at the writer's position: its type code, then its data.
// Empty is written as its type code alone.
void SaveValFile(const TaggedValue &value, BinaryWriter &file);

// Reads one value at the reader's position. A value cut off by the end of the
// data reads as zero or empty text; a type code read past the end reads as 0,
// which is Empty. Any type code other than those of TaggedValue::Type means
// the file is damaged: nothing is returned, and as the size of the value is
// unknown the reader's position is meaningless from then on.
std::optional<TaggedValue> LoadValFile(BinaryReader &file);

} // namespace runfile
