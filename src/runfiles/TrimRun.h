#pragma once

#include <QString>
#include <cstdint>

class AppContext;

// Trimming a run: keeping only the stretch between two times and removing
// the rest of the run's raw data and rows from the run store.

// Keeps run r's rows firstRow..lastRow (counted from the run's first row,
// 0 <= firstRow < lastRow < Length) and the raw data they come from:
//   - TK40: the records of those rows, GPS blocks included;
//   - KM60: the records of those rows with the two records before them and
//     the four after them, which give no rows, so the kept records give
//     those rows again when processed;
//   - TK7, KW60: the stream from the time stamp that starts the first row
//     (from the run's first byte when that is row 0) up to the stamp that
//     starts the row after the last (to the run's end when the last row is
//     the run's last), and the closing 0 byte the loader adds.
// The run keeps exactly the rows its processing fills: they are counted
// from the kept raw data as a load counts them, the kept rows move down to
// the run's first row (rows past them are zero until the run is processed
// again) and the later runs move by the rows and raw data removed, their
// records following; the arrays are then cut to the last run. Highlighted
// sections of the run are cleared, those of later runs follow their rows,
// and the markers' crossing lists are emptied for the refresh to count.
// Nothing is moved twice and no second copy of the arrays is made. False,
// with nothing changed, when the run or the rows are out of range or the
// memory for the rows cannot be had.
bool TrimRunData(AppContext &ctx, int32_t r, int32_t firstRow, int32_t lastRow);

// A time typed into the trim dialog as a row from the run's first: the text
// read with GetVal ("," or "." as the point, no digits 0) in hundredths,
// rounded down, the hundredths taken as typed ("9.99" is row 999 although
// 9.99 x 100 falls just below 999 in binary).
int64_t trimTimeRow(const QString &text);
// The notice that refuses two times for a run of `length` rows, or an empty
// text when they are accepted. Checked in this order: the end after the
// start, the start not negative, the end not after the run's last row.
QString trimRefusal(int64_t startRow, int64_t endRow, int32_t length);

// The logic of the trim dialog frmTrimRun. The window copies its boxes into
// StartTime and EndTime before OkBtn_Click and shows the members after
// Form_Activate.
class TrimRun {
public:
    TrimRun(AppContext &ctx, int32_t runNumber) : RunNumber(runNumber), m_ctx(ctx) {}

    // The caption and the two times: "0.00" and the time of the run's last
    // row, in the user's decimal separator.
    void Form_Activate();
    // Checks the two times (a notice for the first fault, and nothing
    // changes) and trims. True when the dialog is to close.
    bool OkBtn_Click();

    const int32_t RunNumber;
    QString Caption = QStringLiteral("Trim Run");
    QString StartTime;
    QString EndTime;

private:
    AppContext &m_ctx;
};
