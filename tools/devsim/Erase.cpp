/*
 * Reads an erase fault from its command-line text into EraseOptions and plays out one erase reply
 * as timed pieces. start() arms the progress, nextTickNs() tells the caller when the next piece is
 * due, and each tick() returns that piece and sets the next due time. The run stays busy until the
 * piece holding the "Y", or until Silence has sent its `after` "N"s; Endless never ends it.
 */
#include "Erase.h"

#include <QStringList>
#include <algorithm>

namespace devsim {

bool parseEraseFault(const QString &text, EraseOptions &into, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    const QString kind = parts.value(0).trimmed();
    // Works on a copy, so a failed parse leaves `into` unchanged.
    EraseOptions o = into;
    if (kind == QLatin1String("silence")) {
        o.fault = EraseFault::Silence;
        // Without after=K, Silence sends no "N" at all, so "E" gets no answer.
        o.after = 0;
    } else if (kind == QLatin1String("endless")) {
        o.fault = EraseFault::Endless;
    } else if (kind == QLatin1String("other")) {
        o.fault = EraseFault::OtherChars;
    } else {
        *error = QStringLiteral("unknown erase fault \"") + kind + QStringLiteral("\" (silence, endless, other)");
        return false;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString key = parts[i].section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = parts[i].section(QLatin1Char('='), 1);
        bool ok = false;
        // Each key is accepted only for its own fault: "endless,after=3" or "silence,chars=x"
        // reaches the error branch.
        if (key == QLatin1String("after") && o.fault == EraseFault::Silence) {
            o.after = value.toInt(&ok);
            if (!ok || o.after < 0) {
                *error = QStringLiteral("after takes a count of \"N\"s");
                return false;
            }
        } else if (key == QLatin1String("chars") && o.fault == EraseFault::OtherChars) {
            o.other = value.toLatin1();
            if (o.other.contains('Y') || o.other.contains('N')) {
                *error = QStringLiteral("chars takes characters other than N and Y");
                return false;
            }
        } else {
            *error = QStringLiteral("silence takes after=K, other takes chars=TEXT, endless takes nothing");
            return false;
        }
    }
    into = o;
    return true;
}

void EraseProgress::start()
{
    m_running = true;
    // A due time of 0 makes the first piece due at once, whatever the clock reads.
    m_dueNs = 0;
    m_sent = 0;
}

std::optional<int64_t> EraseProgress::nextTickNs() const
{
    if (!m_running)
        return std::nullopt;
    return m_dueNs;
}

QByteArray EraseProgress::tick(int64_t nowNs, bool &erased)
{
    erased = false;
    if (!m_running)
        return {};
    // The next due time is set before the piece is chosen: at 1e9 ns with gapMs 500 it becomes
    // 1.5e9 ns.
    m_dueNs = nowNs + int64_t(std::max(m_options.gapMs, 0)) * 1000000;
    const int chunk = std::max(m_options.chunk, 1);
    switch (m_options.fault) {
    case EraseFault::Endless:
        return QByteArray(chunk, 'N');
    case EraseFault::Silence: {
        // With after 5 and chunk 2 the pieces are "NN", "NN", "N", and the run then stops without
        // erasing; with after 0 the first tick returns nothing and stops.
        const int n = std::min(chunk, m_options.after - m_sent);
        m_sent += std::max(n, 0);
        if (m_sent >= m_options.after)
            m_running = false;
        return n > 0 ? QByteArray(n, 'N') : QByteArray();
    }
    case EraseFault::None:
    case EraseFault::OtherChars:
        break;
    }
    // The reply's text is nCount "N"s and the "Y"; this piece is its next
    // `chunk` characters.
    const int nCount = std::max(m_options.nCount, 0);
    // With nCount 3 and chunk 2: "NN", then n is 1, below chunk, so "NY" and erased. With nCount 4
    // and chunk 2 the third tick has n 0 and sends "Y" alone.
    const int n = std::min(chunk, nCount - m_sent);
    QByteArray piece = m_options.fault == EraseFault::OtherChars ? m_options.other : QByteArray();
    piece += QByteArray(std::max(n, 0), 'N');
    m_sent += std::max(n, 0);
    if (n < chunk) {
        piece += 'Y';
        erased = true;
        m_running = false;
    }
    return piece;
}

} // namespace devsim
