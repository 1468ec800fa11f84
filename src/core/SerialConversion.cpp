/*
 * Gives a built-in serial conversion that maps packet bytes straight onto channel values, and
 * checks whichever conversion component the context's factory creates. The check creates the
 * component, validates its variable count and names, reads every value, and feeds it 101 generated
 * packets, reading all values after each one. Any exception from those steps ends the check with a
 * critical message and false. After a run without exceptions, the analysis configuration is
 * rewritten so that it holds one "S:" activation key per reported name, keeping earlier values and
 * every other key.
 */
#include "core/SerialConversion.h"

#include "common/KvError.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"

#include <QRandomGenerator>

#include <algorithm>

QString BuiltInSerialConversion::GetVariableName(int32_t index)
{
    // Out-of-range indices raise the same KvError the component reports, with its name as source.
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
    // The built-in component always reports 0 as the first value.
    first = 0;
    value = m_values[static_cast<size_t>(index)];
}

void BuiltInSerialConversion::ConvertSerialData(QByteArray &bytes, float)
{
    // Byte k of a packet feeds channel k.
    for (qsizetype k = 0; k < bytes.size() && k < static_cast<qsizetype>(m_values.size()); ++k)
        m_values[static_cast<size_t>(k)] = static_cast<uint8_t>(bytes[k]);
}

namespace {

const QString kComponentFile = QStringLiteral("\"ExternalSerialConversion.dll\"");

void critical(AppContext &ctx, const QString &text)
{
    ctx.prompts().ask(text, QString(), Buttons::Ok, Icon::Critical);
}

// Steps 1 to 3 of the check: the channel names the component reports, or a
// failure passed on as an exception.
QStringList exerciseComponent(AppContext &ctx, bool &result)
{
    // A missing factory and a factory that yields nothing both raise error 429, which
    // TestExternalSerialCode catches.
    std::unique_ptr<SerialConversion> component = ctx.serialConversion ? ctx.serialConversion->create() : nullptr;
    if (!component)
        throw KvError(429, QStringLiteral("The serial conversion component could not be created"),
                      QStringLiteral("ExternalSerialConversion"));

    const int32_t declared = component->VariableCount();
    // An illegal count marks the check as failed but does not stop it; a negative count makes the
    // loop below run no times.
    if (declared < 0 || declared > 48) {
        result = false;
        critical(ctx, QLatin1Char(' ') + kComponentFile + QStringLiteral(" is reporting an illegal number of variables"));
    }

    const int32_t count = component->VariableCount();
    ctx.DebugLog(QStringLiteral("External serial variables= ") + QString::number(count));
    QStringList names;
    bool badName = false;
    for (int32_t k = 0; k < count; ++k) {
        const QString name = component->GetVariableName(k);
        // A bad name is still collected and reported only once, after every name has been read.
        if (name.isEmpty() || name.size() > 30)
            badName = true;
        double first = 0;
        float value = 0;
        component->GetVariableValue(k, first, value);
        ctx.DebugLog(QStringLiteral("external serial variable ") + QString::number(k) + QStringLiteral(": ") + name +
                     QStringLiteral(" = ") + QString::number(value));
        names << name;
    }
    if (badName)
        critical(ctx, QLatin1Char(' ') + kComponentFile + QStringLiteral(" is reporting an illegal variable name(s)"));

    // A fixed seed gives the same packets on every check: r runs 0..100, so 101 packets of 2..21
    // bytes each, with time arguments 0.0 to 1.0.
    QRandomGenerator random(20250101);
    for (int r = 0; r <= 100; ++r) {
        QByteArray packet(2 + random.bounded(20), '\0');
        for (char &b : packet)
            b = static_cast<char>(random.bounded(256));
        component->ConvertSerialData(packet, static_cast<float>(r) / 100.0f);
        const int32_t n = component->VariableCount();
        for (int32_t k = 0; k < n; ++k) {
            double first = 0;
            float value = 0;
            // The values are read only to exercise the component; they are not checked.
            component->GetVariableValue(k, first, value);
        }
    }
    return names;
}

} // namespace

std::vector<ConfigPair> serialKeysRewritten(const std::vector<ConfigPair> &stored, const QStringList &names)
{
    // Output order: one "S:" key per reported name in reported order, then every other non-empty
    // key. With stored S:Rpm=0, S:Old=-1, Foo=3 and names Rpm, Boost, the result is S:Rpm=0,
    // S:Boost=-1, Foo=3; S:Old is dropped. A name reported twice gives its key twice.
    std::vector<ConfigPair> out;
    for (const QString &name : names) {
        const QString key = QStringLiteral("S:") + name;
        const auto found =
            std::find_if(stored.begin(), stored.end(), [&](const ConfigPair &p) { return p.key == key; });
        out.push_back(found != stored.end() ? *found : ConfigPair{key, QStringLiteral("-1"), {}});
    }
    for (const ConfigPair &pair : stored)
        if (!pair.key.isEmpty() && !pair.key.startsWith(QLatin1String("S:")))
            out.push_back(pair);
    return out;
}

bool TestExternalSerialCode(AppContext &ctx)
{
    bool result = true;
    QStringList names;
    try {
        names = exerciseComponent(ctx, result);
    } catch (...) {
        ctx.DebugLog(QStringLiteral("External serial component failed: ") +
                     toKvError(std::current_exception()).description());
        critical(ctx, QStringLiteral("An error occoured whilst communicating with ") + kComponentFile +
                          QStringLiteral("  "));
        return false;
    }

    // A file that cannot be written is left alone; the system file check
    // that follows reports it.
    const QString &file = ctx.paths.AnalysisCfgPath;
    if (FileReadable(ctx, file) && FileWriteable(ctx, file)) {
        QByteArray bytes;
        // A read failure also leaves the file as it is; a write failure is only logged and does
        // not change the result.
        if (kv::readFileWhole(file, bytes).ok) {
            const kv::FileResult written =
                kv::writeFileWhole(file, configText(serialKeysRewritten(parseConfigText(bytes), names)));
            if (!written.ok)
                ctx.DebugLog(QStringLiteral("Could not write ") + file + QStringLiteral(": ") + written.error);
        }
    }
    // Only an illegal variable count makes the result false; bad names are reported but still
    // pass.
    return result;
}
