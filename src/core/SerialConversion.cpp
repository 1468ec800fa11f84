#include "core/SerialConversion.h"

#include "common/KvError.h"

QString BuiltInSerialConversion::GetVariableName(int32_t index)
{
    if (index < 0 || index >= m_names.size())
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                      QStringLiteral("ExternalSerialConversion"));
    return m_names.at(index);
}

void BuiltInSerialConversion::GetVariableValue(int32_t index, double &first, float &value)
{
    if (index < 0 || index >= static_cast<int32_t>(m_values.size()))
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"),
                      QStringLiteral("ExternalSerialConversion"));
    first = 0;
    value = m_values[static_cast<size_t>(index)];
}

void BuiltInSerialConversion::ConvertSerialData(QByteArray &bytes, float)
{
    // Byte k of a packet feeds channel k.
    for (qsizetype k = 0; k < bytes.size() && k < static_cast<qsizetype>(m_values.size()); ++k)
        m_values[static_cast<size_t>(k)] = static_cast<uint8_t>(bytes[k]);
}
