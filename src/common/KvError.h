#pragma once

#include <QString>
#include <exception>
#include <string>

// A failure inside one of the system's procedures. It carries what the error
// report of the debug log shows: number, description, help context, the last
// operating-system error code and the component that raised it.
class KvError : public std::exception {
public:
    KvError(int number, QString description, QString source = QStringLiteral("Analysis"),
            int helpContext = 0, int lastDllError = 0);

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    int helpContext() const { return m_helpContext; }
    int lastDllError() const { return m_lastDllError; }

    const char *what() const noexcept override { return m_what.c_str(); }

    // The error numbers the runtime uses for its own failures.
    enum Number {
        Overflow = 6,
        OutOfMemory = 7,
        SubscriptOutOfRange = 9,
        DivisionByZero = 11,
        TypeMismatch = 13,
        BadFileName = 52,
        FileNotFound = 53,
        InputPastEnd = 62,
        DiskFull = 61,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        InvalidProcedureCall = 5,
    };

private:
    int m_number;
    QString m_description;
    QString m_source;
    int m_helpContext;
    int m_lastDllError;
    std::string m_what;
};
