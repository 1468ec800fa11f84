#pragma once

#include "Responder.h"

#include <QByteArray>
#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace devsim {

// How a simulated firmware loader behaves (docs/devsim.md, "The loader").
// Record lines are counted from 1 in the order they arrive.
struct LoaderOptions {
    bool tk40Entry = false;    // entered with "F","M"; otherwise "R","M"
    // A KM60 meter that leaves its first loader entry unanswered and enters
    // only after the serial-mode bytes (254 x 7, 253), "V" and the entry again.
    bool needsWake = false;
    bool silent = false;       // answers nothing at all
    bool yWithCr = false;      // the entry answered "Y" and CR in one write
    int wrongAnswerAt = 0;     // this record line answered "?"
    bool dotForLast = false;   // the end-of-file record answered "." instead of "S"
    int slowAnswerMs = 0;      // each answer sent this late...
    int slowAnswerAt = 0;      // ...or only this record line's (0: every one)
    int earlyS = 0;            // this record line answered "S" though more follow
};

// The loader behind the line: it waits for its entry, then collects each
// record line a character at a time until it holds 11 + 2 x its byte count
// characters, checks it and answers "." ("S" for the end-of-file record, "E"
// for a record that does not check), and rebuilds the image from the data
// records, extended addresses applied. The gap before every byte from the
// host is kept.
class Loader : public Responder {
public:
    explicit Loader(LoaderOptions options);

    void receive(uint8_t byte) override;
    std::vector<Segment> takeOutput() override;
    bool discardUnsent() override { return false; }
    std::optional<int> quietLimitMs() const override { return std::nullopt; }
    void giveUp() override {}

    // Address -> byte of every data record accepted.
    const std::map<uint32_t, uint8_t> &image() const { return m_image; }
    // The record lines accepted, as they came.
    const std::vector<QByteArray> &records() const { return m_records; }
    // Nanoseconds between each byte from the host and the byte before it
    // (the first byte's gap counts from the start).
    const std::vector<int64_t> &gapsNs() const { return m_gaps; }
    bool complete() const { return m_complete; } // the end-of-file record was answered "S"
    int badRecords() const { return m_bad; }

private:
    enum class State { Command, Loader };
    void answer(const QByteArray &bytes, int recordLine = 0);
    void command(uint8_t byte);
    void loaderByte(uint8_t byte);
    void judgeRecord();

    LoaderOptions m_o;
    State m_state = State::Command;
    uint8_t m_previous = 0;
    int m_wakeBytes = 0;   // 254s in a row
    bool m_serialMode = false; // the 253 after them came
    bool m_woken = false;      // "V" in serial mode came
    QByteArray m_line;     // the record line being collected
    int m_lineNumber = 0;
    uint32_t m_base = 0;
    std::map<uint32_t, uint8_t> m_image;
    std::vector<QByteArray> m_records;
    std::vector<int64_t> m_gaps;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::vector<Segment> m_out;
    bool m_complete = false;
    int m_bad = 0;
};

} // namespace devsim
