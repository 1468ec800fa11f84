#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace devsim {

// How a device answers "E" (both the logger and the meter erase their run
// memory on it).
enum class EraseFault {
    None,
    Silence,    // only the first `after` "N"s go out (none: "E" gets no answer); nothing is erased
    Endless,    // "N"s for ever, never "Y"; nothing is erased
    OtherChars, // `other` goes ahead of every piece; the erase itself goes as usual
};

// The reply to "E" is nCount "N"s and a "Y", written `chunk` characters at a
// time, gapMs apart (nCount 3, chunk 2: "NN", then "NY"). The run memory is
// empty once the piece holding the "Y" has been written.
struct EraseOptions {
    int nCount = 4;
    int chunk = 1;
    int gapMs = 500;
    EraseFault fault = EraseFault::None;
    int after = 0;                  // Silence
    QByteArray other = "?\r\n";     // OtherChars
};

// An erase fault from its text on the devsim command line: "silence",
// "silence,after=K", "endless", "other" or "other,chars=TEXT". False, with a
// reason in error, for text it cannot read.
bool parseEraseFault(const QString &text, EraseOptions &into, QString *error);

// One erase, from "E" to its last piece, without I/O: the pieces come out on
// the line's ticks.
class EraseProgress {
public:
    explicit EraseProgress(EraseOptions options) : m_options(std::move(options)) {}

    // "E" has come: the first piece is due at once.
    void start();
    // The device is erasing: it hears the host but takes no command.
    bool busy() const { return m_running; }
    // When the next piece is due (nanoseconds on the line's clock); nothing
    // while no erase runs.
    std::optional<int64_t> nextTickNs() const;
    // The piece due now. `erased` is set when it holds the "Y": the memory
    // is then empty.
    QByteArray tick(int64_t nowNs, bool &erased);

private:
    const EraseOptions m_options;
    bool m_running = false;
    int64_t m_dueNs = 0;
    int m_sent = 0; // "N"s written so far
};

} // namespace devsim
