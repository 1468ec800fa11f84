/*
 * Tests the check of the external serial conversion component and the rewrite of the analysis
 * file's "S:" channel keys. ScriptedFactory hands out ScriptedComponent instances that each copy
 * one Script, which sets the reported count and names, whether reading a value throws KvError and
 * where fed packets are recorded. A factory that returns null stands for a component that cannot
 * be created. serialKeysRewritten is tested on parsed text; TestExternalSerialCode is tested
 * through its result, the prompts shown and the file it leaves behind.
 */
#include "common/KvError.h"
#include "core/ConfigFiles.h"
#include "core/SerialConversion.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

namespace {

// A component scripted by the test: its count, names, and where it fails.
struct Script {
    // The number VariableCount reports, which may exceed the names given.
    int32_t count = 0;
    QStringList names;
    // When set, GetVariableValue throws, the failure inside the component.
    bool failOnValue = false;
    // What ConvertSerialData was given: packet lengths and times.
    std::vector<std::pair<int, float>> *packets = nullptr;
};

class ScriptedComponent : public SerialConversion {
public:
    explicit ScriptedComponent(Script s) : m_s(std::move(s)) {}
    int32_t VariableCount() override { return m_s.count; }
    // QStringList::value gives an empty string for an index past the list, so a count above the
    // names yields empty names.
    QString GetVariableName(int32_t k) override { return m_s.names.value(k); }
    void GetVariableValue(int32_t, double &first, float &value) override
    {
        if (m_s.failOnValue)
            throw KvError(5, "Invalid procedure call");
        first = 0;
        value = 1;
    }
    void ConvertSerialData(QByteArray &bytes, float time) override
    {
        if (m_s.packets)
            m_s.packets->emplace_back(static_cast<int>(bytes.size()), time);
    }

private:
    Script m_s;
};

class ScriptedFactory : public SerialConversionFactory {
public:
    explicit ScriptedFactory(Script s) : m_s(std::move(s)) {}
    // Each created component copies the script; only the packets pointer is shared, so every
    // component records into the test's vector.
    std::unique_ptr<SerialConversion> create() const override { return std::make_unique<ScriptedComponent>(m_s); }

private:
    Script m_s;
};

// The component's file name with its quotes, as it appears inside the messages.
const QString kFile = "\"ExternalSerialConversion.dll\"";

} // namespace

TEST(SerialKeysRewritten, ReportedChannelsFirstThenEveryOtherKeyButEmptyOnes)
{
    // Holds an old S:Old key no longer reported, an unquoted S:Oil line, a key with an empty name,
    // and ordinary keys.
    const QByteArray stored = "\"S:Old\",\"0\"\r\n\"MappingMode\",\"0\"\r\nS:Oil , 0\r\n\"RunPath\",\"/runs\"\r\n"
                              "\"\",\"stray\"\r\n\"Kept\",\"1\"\r\n";
    // Reported channels come first in reported order: the existing S:Oil line kept as written, a
    // new S:Water set to -1. S:Old and the empty key are dropped, and the other keys keep their
    // order.
    EXPECT_EQ(configText(serialKeysRewritten(parseConfigText(stored), {"Oil", "Water"})),
              "S:Oil , 0\r\n\"S:Water\",\"-1\"\r\n\"MappingMode\",\"0\"\r\n\"RunPath\",\"/runs\"\r\n"
              "\"Kept\",\"1\"\r\n");
}

TEST(TestExternalSerialCode, OutcomeAndMessages)
{
    // A 31-character name, one of the three names in the illegal-names case.
    const QString thirtyOne(31, 'x');
    struct Case {
        const char *what;
        Script script;
        bool created;
        bool result;
        QStringList shown;
        // An empty value means the file is not checked for that case.
        QByteArray file; // afterwards, from "\"S:Gone\",\"0\"\r\n\"Key\",\"1\"\r\n"
    };
    // Each case starts from one old S:Gone key and one ordinary key.
    const QByteArray before = "\"S:Gone\",\"0\"\r\n\"Key\",\"1\"\r\n";
    const Case cases[] = {
        {"no channels", {}, true, true, {}, "\"Key\",\"1\"\r\n"},
        {"two channels", {2, {"Oil", "Water"}}, true, true, {}, "\"S:Oil\",\"-1\"\r\n\"S:Water\",\"-1\"\r\n\"Key\",\"1\"\r\n"},
        {"illegal count", {49, {}}, true, false, {"ask:  " + kFile + " is reporting an illegal number of variables", "ask:  " + kFile + " is reporting an illegal variable name(s)"}, {}},
        {"illegal names", {3, {"", "Ok", thirtyOne}}, true, true, {"ask:  " + kFile + " is reporting an illegal variable name(s)"}, {}},
        {"failure inside", {1, {"Oil"}, true}, true, false, {"ask: An error occoured whilst communicating with " + kFile + "  "}, before},
        {"cannot be created", {}, false, false, {"ask: An error occoured whilst communicating with " + kFile + "  "}, before},
    };
    for (const Case &c : cases) {
        TestContext t;
        // The written file is the one AnalysisCfgPath names in a default context, since that path
        // is read back below.
        t.write("programs/Analysis/Configuration/TK40_Analysis.cfg", before);
        ScriptedFactory factory(c.script);
        struct None : SerialConversionFactory {
            std::unique_ptr<SerialConversion> create() const override { return nullptr; }
        } none;
        // The cast gives both branches of the conditional the same pointer type.
        t.ctx().serialConversion = c.created ? static_cast<SerialConversionFactory *>(&factory) : &none;
        EXPECT_EQ(TestExternalSerialCode(t.ctx()), c.result) << c.what;
        EXPECT_EQ(t.prompts().shown, c.shown) << c.what;
        if (!c.file.isEmpty()) {
            EXPECT_EQ(TempDir::read(t.ctx().paths.AnalysisCfgPath), c.file) << c.what;
        }
    }
}

TEST(TestExternalSerialCode, FeedsOneHundredAndOnePackets)
{
    TestContext t;
    std::vector<std::pair<int, float>> packets;
    // One channel, with every packet fed to ConvertSerialData recorded.
    ScriptedFactory factory(Script{1, {"Oil"}, false, &packets});
    t.ctx().serialConversion = &factory;
    ASSERT_TRUE(TestExternalSerialCode(t.ctx()));
    ASSERT_EQ(packets.size(), 101u);
    for (size_t r = 0; r < packets.size(); ++r) {
        EXPECT_GE(packets[r].first, 2);
        EXPECT_LE(packets[r].first, 21);
        // Times run from 0 to 1.0 in steps of 0.01: packet 37 is fed at 0.37.
        EXPECT_FLOAT_EQ(packets[r].second, r / 100.0f);
    }
}

TEST(TestExternalSerialCode, KeepsEveryKeyOfALargeFile)
{
    TestContext t;
    QByteArray text;
    for (int i = 0; i < 700; ++i)
        text += "\"K" + QByteArray::number(i) + "\",\"" + QByteArray::number(i) + "\"\r\n";
    t.write("programs/Analysis/Configuration/TK40_Analysis.cfg", text);
    // With no factory set, the built-in component reports no channels, so the file of 700 keys
    // must come back unchanged.
    ASSERT_TRUE(TestExternalSerialCode(t.ctx())); // the built-in component: no channels
    EXPECT_EQ(TempDir::read(t.ctx().paths.AnalysisCfgPath), text);
    EXPECT_EQ(GetConfig(t.ctx(), t.ctx().paths.AnalysisCfgPath, "K699"), 699.0f);
}
