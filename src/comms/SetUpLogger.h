#pragma once

#include <QString>

class AppContext;
class SerialLink;

// The entries of the logger configuration dialog as numbers: volts and g.
struct LoggerEntries {
    double lower = 0;
    double upper = 0;
    double trigger = 0;
};

// Reads the four entries ("," or "." as decimal point; text without a number
// reads 0) and checks them in the order the user is told: the lower
// threshold above 0 V, the upper below 12 V, the lower below the upper and,
// only where the logger has auto start, the trigger from 0.1 to 0.5 g. The
// first notice that applies, or an empty text when all pass.
QString CheckLoggerEntries(const QString &lower, const QString &upper, const QString &trigger, bool autoStart,
                           LoggerEntries &read);

// The logger configuration dialog (frmSetUpLogger, "Set Up Logger") without
// its window: the TK40 logger's analogue spans, digital thresholds and auto
// start as its controls hold them. The logger is read before the dialog
// shows and written on OK, each over a connection of its own.
class SetUpLogger {
public:
    explicit SetUpLogger(SerialLink &link);

    // The spans: Anal15vFSD / Anal25vFSD chosen ("Maximum 5v"), otherwise
    // Anal112vFSD / Anal212vFSD ("Maximum 12v").
    bool Anal15vFSD = false;
    bool Anal25vFSD = false;
    QString DigitalLowerThres = QStringLiteral("0");
    QString DigitalUpperThres = QStringLiteral("0");
    // AutoStartFrm and its controls: enabled when the logger has auto start.
    bool AutoStartEnabled = true;
    bool AutoStartChkBox = false;
    QString StartAccelTxtBox = QStringLiteral("N/A");

    // A connection with the logger is under way.
    bool busy() const { return m_busy; }

    // Reads the logger into the controls. False when there is no
    // connection (the connection has told the user why): the dialog is
    // then not shown.
    bool Form_load();
    // Checks the entries first: a refused entry is told to the user, the
    // dialog stays open (false) and nothing is sent. Otherwise writes the
    // spans, the thresholds and, where the logger has it, auto start with its
    // trigger, and the dialog closes (true), also when the connection failed.
    bool OK_Click();

private:
    AppContext &m_ctx;
    SerialLink &m_link;
    bool m_busy = false;
};
