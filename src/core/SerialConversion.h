#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The external serial conversion component: it names the external serial
// channels of TK7 and KW60 builds and converts serial bytes into values. It is
// created for each use and released afterwards. The program uses the built-in
// implementation below; nothing is loaded from a file at run time.
class SerialConversion {
public:
    virtual ~SerialConversion() = default;
    virtual int32_t VariableCount() = 0;
    virtual QString GetVariableName(int32_t index) = 0;
    // first: a value the callers do not read; value: the channel's value.
    virtual void GetVariableValue(int32_t index, double &first, float &value) = 0;
    virtual void ConvertSerialData(QByteArray &bytes, float timeSeconds) = 0;
};

class SerialConversionFactory {
public:
    virtual ~SerialConversionFactory() = default;
    // nullptr when the component cannot be created.
    virtual std::unique_ptr<SerialConversion> create() const = 0;
};

// The built-in component: the channels it names are configured in code (none
// by default); each value is the last serial byte received for that channel.
class BuiltInSerialConversion : public SerialConversion {
public:
    explicit BuiltInSerialConversion(QStringList names = {}) : m_names(std::move(names)), m_values(m_names.size(), 0.0f) {}
    int32_t VariableCount() override { return static_cast<int32_t>(m_names.size()); }
    QString GetVariableName(int32_t index) override;
    void GetVariableValue(int32_t index, double &first, float &value) override;
    void ConvertSerialData(QByteArray &bytes, float timeSeconds) override;

private:
    QStringList m_names;
    std::vector<float> m_values;
};

class BuiltInSerialConversionFactory : public SerialConversionFactory {
public:
    explicit BuiltInSerialConversionFactory(QStringList names = {}) : m_names(std::move(names)) {}
    std::unique_ptr<SerialConversion> create() const override
    {
        return std::make_unique<BuiltInSerialConversion>(m_names);
    }

private:
    QStringList m_names;
};

class AppContext;

// The start-up check of the component (every build): creates it, checks the
// number and names of its channels, feeds it 101 packets of random bytes and
// then rewrites the "S:" activation keys of the analysis configuration file
// to the channels it reports (a new channel starts active), when that file
// is readable and writeable. False, after its message, when the component
// cannot be created or fails; start-up then ends.
bool TestExternalSerialCode(AppContext &ctx);

struct ConfigPair;

// The "S:" keys for the reported channel names (each as stored, or -1 when
// new), followed by every other pair of the file except those with an empty
// key: the file TestExternalSerialCode writes.
std::vector<ConfigPair> serialKeysRewritten(const std::vector<ConfigPair> &stored, const QStringList &names);
