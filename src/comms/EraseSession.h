#pragma once

#include <QByteArray>
#include <cstdint>

class SerialLink;

// The device's answer to the erase command "E", taken chunk by chunk as it
// arrives: any number of "N"s while the device erases, then a "Y" once its
// memory is empty, in any grouping. Other characters are ignored.
class EraseSession {
public:
    enum class State {
        Waiting, // nothing yet, or only other characters
        Erasing, // "N"s have come
        Erased,  // a chunk held a "Y"
        Failed,  // the device went quiet (or the user stopped it) before its "Y"
    };

    // Counts the chunk's "N"s and "Y"s. True once the erase is complete.
    bool take(const QByteArray &chunk);
    // The wait for the next chunk ended without one.
    void fail();

    State state() const { return m_state; }
    bool done() const { return m_state == State::Erased || m_state == State::Failed; }
    int32_t nCount() const { return m_nCount; }
    int32_t yCount() const { return m_yCount; }

private:
    State m_state = State::Waiting;
    int32_t m_nCount = 0;
    int32_t m_yCount = 0;
};

enum class EraseResult {
    Erased,
    NoResponse, // more than 3 s without a character before the "Y"
    TooLong,    // no "Y" within the erase's overall limit
    Stopped,    // the link's wait was interrupted (the user closed the dialog)
};

// The longest an erase may take from "E" to its "Y", in seconds. A device
// reports its progress with an "N" every few seconds, and an erase of a full
// memory is expected to take about a minute; ten minutes leaves a wide
// margin and still ends the erase of a device that answers "N" for ever.
constexpr double kEraseLimitSeconds = 600.0;

// Erases the memory of the device on a connected link: "E", then the
// device's chunks into the session until one holds a "Y". The device must
// send something at least every 3 s (the link's silence limit), and the "Y"
// must come within limitSeconds of "E". Nothing is read and dropped before
// "E".
EraseResult EraseDeviceMemory(SerialLink &link, EraseSession &session, double limitSeconds = kEraseLimitSeconds);
