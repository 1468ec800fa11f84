#include "monitors/ReceiveAdapter.h"

#include "comms/SerialTransport.h"

#include <QIODevice>

namespace monitors {

ReceiveAdapter::ReceiveAdapter(SerialTransport &port, QObject *parent) : QObject(parent), m_port(port) {}

void ReceiveAdapter::attach(QIODevice *device)
{
    if (m_device)
        disconnect(m_device, nullptr, this, nullptr);
    m_device = device;
    if (!device)
        return;
    connect(device, &QIODevice::readyRead, this, &ReceiveAdapter::pump);
    connect(device, &QIODevice::aboutToClose, this, &ReceiveAdapter::portGone);
}

void ReceiveAdapter::start()
{
    m_running = true;
    pump();
}

void ReceiveAdapter::stop()
{
    m_running = false;
    m_pending.clear();
}

void ReceiveAdapter::pump()
{
    // Reading the port can announce the same bytes again from inside the
    // read; they are taken by the loop below.
    if (!m_running || m_inPump)
        return;
    m_inPump = true;
    m_pending += m_port.readAll();
    while (m_running && RThreshold > 0 && m_pending.size() >= RThreshold) {
        const qsizetype n = InputLen > 0 ? std::min<qsizetype>(InputLen, m_pending.size()) : m_pending.size();
        const QByteArray block = m_pending.left(n);
        m_pending.remove(0, n);
        if (OnComm)
            OnComm(CommEvent::Receive, block);
        if (m_pending.size() < RThreshold)
            m_pending += m_port.readAll();
    }
    m_inPump = false;
}

void ReceiveAdapter::portGone()
{
    // Only a port that fails closes itself while the events are on.
    if (!m_running)
        return;
    m_running = false;
    m_pending.clear();
    if (OnComm)
        OnComm(CommEvent::Error, QByteArray());
}

} // namespace monitors
