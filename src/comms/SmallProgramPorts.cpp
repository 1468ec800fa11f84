/*
 * Builds the port lists of the small programs. Typed paths are taken from the command line and
 * added to the system's table, then the table is reduced to the entries or numbers that a list
 * shows. offeredPorts opens and closes each numbered port on the trial transport, while typed
 * entries pass untried. fixedPortNumbers and offersPort answer without opening anything.
 */
#include "comms/SmallProgramPorts.h"

#include "comms/SerialTransport.h"

QStringList typedPortPaths(const QStringList &arguments)
{
    const QString option = QStringLiteral("--port");
    const QString withValue = option + QLatin1Char('=');
    QStringList paths;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A "--port" given as the last argument has no value and is ignored. A "--port=" with
        // nothing after it is ignored too.
        if (a == option && i + 1 < arguments.size())
            paths << arguments[++i];
        else if (a.startsWith(withValue) && a.size() > withValue.size())
            paths << a.mid(withValue.size());
    }
    return paths;
}

PortTable smallProgramPorts(const QStringList &arguments, PortTable listed)
{
    // Paths are trimmed, and a path of only spaces is dropped.
    for (const QString &path : typedPortPaths(arguments))
        if (!path.trimmed().isEmpty())
            listed.addTyped(path.trimmed());
    return listed;
}

std::vector<PortEntry> offeredPorts(const PortTable &ports, SerialTransport &trial, int32_t lastNumber)
{
    std::vector<PortEntry> offered;
    for (const PortEntry &e : ports.entries()) {
        if (e.typed) {
            offered.push_back(e);
            continue;
        }
        // Numbered entries outside 1 to lastNumber are never opened.
        if (e.number < 1 || e.number > lastNumber)
            continue;
        if (trial.open(e.path))
            offered.push_back(e);
        // The close also runs after a failed open, so the trial port starts each try closed.
        trial.close();
    }
    return offered;
}

std::vector<int32_t> fixedPortNumbers(const PortTable &ports, int32_t lastNumber)
{
    std::vector<int32_t> numbers;
    for (int32_t n = 1; n <= lastNumber; ++n)
        numbers.push_back(n);
    for (const PortEntry &e : ports.entries())
        if (e.typed && e.number > lastNumber)
            numbers.push_back(e.number);
    return numbers;
}

bool offersPort(const PortTable &ports, int32_t lastNumber, int32_t number)
{
    if (number >= 1 && number <= lastNumber)
        return true;
    // A number beyond lastNumber counts only if its path belongs to a typed entry. For example,
    // with lastNumber 4, a system-listed port 7 gives false.
    const QString path = ports.pathFor(number);
    const PortEntry *e = path.isEmpty() ? nullptr : ports.find(path);
    return e && e->typed;
}

QString serialPortText(int32_t number) { return QStringLiteral("Serial Port ") + QString::number(number); }
