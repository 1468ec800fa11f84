/*
 * Checks CheckLoggerEntries against a table of threshold and trigger texts. Each case expects
 * either an empty string, meaning the entries are accepted, or the first notice that applies, in
 * the order lower, upper, the order of the two, then trigger. A last call checks that accepted
 * entries written with a comma as decimal point are parsed into the LoggerEntries fields.
 */
#include "comms/SetUpLogger.h"

#include <gtest/gtest.h>

namespace {

const char *const kLower = "The digital lower threshold must be greater than 0v";
const char *const kUpper = "The digital upper threshold must be less than 12v";
const char *const kOrder = "The digital upper threshold must be greater than the lower threshold";
const char *const kTriggerLow = "The trigger acceleration must be greater than 0.1g";
const char *const kTriggerHigh = "The trigger acceleration must be less than 0.5g";

} // namespace

TEST(CheckLoggerEntries, TheFirstNoticeThatApplies)
{
    struct Case {
        const char *lower, *upper, *trigger;
        bool autoStart;
        const char *notice; // "" when accepted
    };
    // Non-numbers and empty text fail like zero or less, so "volts" gives the lower notice and
    // "N/A" the trigger notice. The limits 0.1 and 0.5 are accepted, while an upper of 12 is
    // refused and 11.99 passes.
    const Case cases[] = {
        {"3", "9", "0.3", true, ""},
        {"3,5", "9", "0.3", true, ""},
        {"3", "12", "0.3", true, kUpper},
        {"3", "11.99", "0.3", true, ""},
        {"5", "5", "0.3", true, kOrder},
        {"6", "5", "0.3", true, kOrder},
        {"0", "9", "0.3", true, kLower},
        {"-1", "9", "0.3", true, kLower},
        {"volts", "9", "0.3", true, kLower},
        {"", "", "", true, kLower},
        {"0", "15", "0.9", true, kLower}, // the lower threshold is told first
        {"3", "15", "0.9", true, kUpper},
        {"3", "9", "0.09", true, kTriggerLow},
        {"3", "9", "0.51", true, kTriggerHigh},
        {"3", "9", "0.1", true, ""},
        {"3", "9", "0.5", true, ""},
        {"3", "9", "0,5", true, ""},
        {"3", "9", "N/A", true, kTriggerLow},
        {"3", "9", "N/A", false, ""}, // no auto start: the trigger is not checked
        {"3", "9", "0.9", false, ""},
    };
    for (const Case &c : cases) {
        // The trace names the failing row, since every row shares one EXPECT.
        SCOPED_TRACE(std::string(c.lower) + " / " + c.upper + " / " + c.trigger + (c.autoStart ? "" : ", no auto start"));
        LoggerEntries read;
        EXPECT_EQ(CheckLoggerEntries(QString::fromLatin1(c.lower), QString::fromLatin1(c.upper),
                                     QString::fromLatin1(c.trigger), c.autoStart, read),
                  QString::fromLatin1(c.notice));
    }
    LoggerEntries read;
    EXPECT_TRUE(CheckLoggerEntries("3,5", "11,99", "0,3", true, read).isEmpty());
    EXPECT_DOUBLE_EQ(read.lower, 3.5);
    EXPECT_DOUBLE_EQ(read.upper, 11.99);
    EXPECT_DOUBLE_EQ(read.trigger, 0.3);
}
