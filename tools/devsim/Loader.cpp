/*
 * Emulates a firmware loader fed one host byte at a time: receive() times each byte and passes it
 * to command() until the entry is seen, then to loaderByte(), which assembles Intel HEX record
 * lines for judgeRecord(). Every reply goes through answer(), which queues it with its delay until
 * takeOutput() takes the batch. After the end-of-file record the loader returns to command mode
 * and keeps its image, base and line count.
 */
#include "Loader.h"

namespace devsim {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte of the two hex digits at i; -1 when they are not both hex digits.
int hexByte(const QByteArray &s, qsizetype i)
{
    if (i + 1 >= s.size())
        return -1;
    const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// The version reply a meter sends to "V": four bytes.
const QByteArray kVersionReply = QByteArray::fromHex("020104d2");

} // namespace

Loader::Loader(LoaderOptions options) : m_o(options) {}

std::vector<Segment> Loader::takeOutput()
{
    std::vector<Segment> out;
    // Swapping leaves m_out empty, so each queued answer is handed over exactly once.
    out.swap(m_out);
    return out;
}

void Loader::answer(const QByteArray &bytes, int recordLine)
{
    if (m_o.silent)
        return;
    int gap = 0;
    if (m_o.slowAnswerMs > 0 && (m_o.slowAnswerAt == 0 || m_o.slowAnswerAt == recordLine))
        gap = m_o.slowAnswerMs;
    m_out.push_back({bytes, gap});
}

void Loader::receive(uint8_t byte)
{
    const auto now = std::chrono::steady_clock::now();
    m_gaps.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_last).count());
    m_last = now;
    if (m_state == State::Loader)
        loaderByte(byte);
    else
        command(byte);
    m_previous = byte;
}

void Loader::command(uint8_t byte)
{
    // Any other byte ends a run of 254s, so 253 sets serial mode only straight after seven or more
    // of them.
    if (byte == 254) {
        ++m_wakeBytes;
        return;
    }
    if (byte == 253 && m_wakeBytes >= 7)
        m_serialMode = true;
    m_wakeBytes = 0;
    if (byte == 'V') {
        if (m_serialMode)
            m_woken = true;
        answer(kVersionReply);
        return;
    }
    const uint8_t entry = m_o.tk40Entry ? 'F' : 'R';
    // m_previous is the byte before this one, because receive() updates it only after dispatch.
    if (byte == 'M' && m_previous == entry) {
        if (m_o.needsWake && !m_woken)
            return; // not in its command mode yet: the entry goes unheard
        m_state = State::Loader;
        m_line.clear();
        answer(m_o.yWithCr ? QByteArrayLiteral("Y\r") : QByteArrayLiteral("Y"));
    }
}

void Loader::loaderByte(uint8_t byte)
{
    if (byte == ':') {
        m_line = QByteArray(1, ':');
        return;
    }
    if (m_line.isEmpty())
        return; // nothing but a record starts with ":"
    m_line.append(char(byte));
    if (m_line.size() < 3)
        return;
    const int count = hexByte(m_line, 1);
    // A bad count ends the line at once as a bad record. Otherwise the line is judged when it
    // holds ':' plus 10 + 2 × count characters, which is 11 for ":00000001FF".
    if (count < 0 || m_line.size() == 11 + 2 * count)
        judgeRecord();
}

void Loader::judgeRecord()
{
    ++m_lineNumber;
    const QByteArray line = m_line;
    m_line.clear();
    const int count = hexByte(line, 1);
    bool sound = count >= 0 && line.size() == 11 + 2 * count;
    QByteArray bytes;
    for (qsizetype i = 1; sound && i < line.size(); i += 2) {
        const int b = hexByte(line, i);
        sound = b >= 0;
        bytes.append(char(b));
    }
    uint8_t sum = 0;
    for (char b : bytes)
        sum = uint8_t(sum + uint8_t(b));
    // The sum includes the check byte, so a sound record sums to 0 mod 256.
    if (!sound || sum != 0) {
        ++m_bad;
        answer(QByteArrayLiteral("E"), m_lineNumber);
        return;
    }
    m_records.push_back(line);
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.constData());
    const uint8_t type = b[3];
    const uint32_t offset = uint32_t(b[1] << 8 | b[2]);
    // Type 4 with 0001 and type 2 with 1000 both set the base to 0x10000; other records leave the
    // base unchanged.
    if (type == 0)
        for (int i = 0; i < count; ++i)
            m_image[m_base + offset + uint32_t(i)] = b[4 + i];
    else if (type == 2 && count == 2)
        m_base = uint32_t(b[4] << 8 | b[5]) << 4;
    else if (type == 4 && count == 2)
        m_base = uint32_t(b[4] << 8 | b[5]) << 16;

    // The wrong answer wins even for the end-of-file record, which then leaves the loader
    // collecting records.
    if (m_lineNumber == m_o.wrongAnswerAt) {
        answer(QByteArrayLiteral("?"), m_lineNumber);
    } else if (type == 1) {
        m_state = State::Command; // the new firmware starts
        if (m_o.dotForLast) {
            answer(QByteArrayLiteral("."), m_lineNumber);
        } else {
            m_complete = true;
            answer(QByteArrayLiteral("S"), m_lineNumber);
        }
    } else {
        answer(m_lineNumber == m_o.earlyS ? QByteArrayLiteral("S") : QByteArrayLiteral("."), m_lineNumber);
    }
}

} // namespace devsim
