#include "comms/SmallProgramPorts.h"

#include "comms/SerialTransport.h"

QStringList typedPortPaths(const QStringList &arguments)
{
    const QString option = QStringLiteral("--port");
    const QString withValue = option + QLatin1Char('=');
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == option && i + 1 < arguments.size())
            paths << arguments[++i];
        else if (a.startsWith(withValue) && a.size() > withValue.size())
            paths << a.mid(withValue.size());
    }
    return paths;
}

PortTable smallProgramPorts(const QStringList &arguments, PortTable listed)
{
    for (const QString &path : typedPortPaths(arguments))
        if (!path.trimmed().isEmpty())
            listed.addTyped(path.trimmed());
    return listed;
}

std::vector<PortEntry> openablePorts(const PortTable &ports, SerialTransport &trial, int32_t lastNumber)
{
    std::vector<PortEntry> open;
    for (const PortEntry &e : ports.entries()) {
        if (e.number < 1 || e.number > lastNumber)
            continue;
        if (trial.open(e.path))
            open.push_back(e);
        trial.close();
    }
    return open;
}

QString serialPortText(int32_t number) { return QStringLiteral("Serial Port ") + QString::number(number); }
