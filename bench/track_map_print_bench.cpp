// The track map's hardcopy of 10 display slots of 30-minute runs written to
// a PDF file through the program's printer (every sample of every run is a
// segment on the page), first on a fresh store, with the slot colours and
// coloured by speed; printed beside the kernel's copy of the PDF file
// written and one pass over the position columns of the same rows.
// Goal: 5 s and 20 MB.
#include "BenchTiming.h"
#include "MapBenchRuns.h"
#include "graphs/ui/QtPrinterBackend.h"

#include <QApplication>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

struct Result {
    double seconds = 0, cpu = 0, drawing = 0, copy = 0, pass = 0;
    int64_t bytes = 0;
};

Result printMap(const MappedRun &m, const QString &colour, QtPrinterBackend &printer, const QString &folder)
{
    TenRunMap ten(m, colour);
    AppContext &ctx = ten.ctx;
    trackview::TrackMap &map = ten.map;
    map.ReDraw(); // the screen's view: the whole track in the 1600 x 1000 map

    Result r;
    const QString file = folder + QStringLiteral("/map-%1.pdf").arg(colour.size());
    printer.setPdfFile(file);
    const auto t0 = Steady::now();
    const bench::Stopwatch watch;
    auto document = printer.StartDoc(QStringLiteral("Track Map"));
    if (!document)
        return r;
    map.GenerateHardcopy(document->page());
    r.drawing = since(t0);
    document->EndDoc();
    r.seconds = since(t0);
    r.cpu = watch.cpuMs() / 1e3;
    r.bytes = QFileInfo(file).size();

    sync();
    const auto t1 = Steady::now();
    std::filesystem::copy_file(file.toStdString(), (file + QStringLiteral(".copy")).toStdString());
    r.copy = since(t1);

    r.pass = bestPass(ctx);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtPrinterBackend printer;
    printer.selectPrinter(static_cast<int32_t>(printer.printers().size() - 1));
    // The settings the dialog writes by default: high quality, colour, landscape.
    printer.setPrintQuality(-4);
    printer.setColourMode(2);
    printer.setOrientation(2);
    QTemporaryDir out;

    const MappedRun half = mappedRun(30);
    std::printf("Track map hardcopy of 10 slots x 30-minute runs (%.2f M rows) to PDF:\n",
                double(half.x.size()) * 10 / 1e6);
    for (const char *colour : {"No Color Coding", "speed"}) {
        const Result r = printMap(half, QString::fromLatin1(colour), printer, out.path());
        if (r.bytes <= 0) {
            std::printf("  no PDF was written\n");
            return 1;
        }
        std::printf("  %-16s %6.2f s (%.2f s of CPU; drawing %.2f s, the rest writing the file), %5.1f MB"
                    "   goal 5 s, 20 MB\n",
                    colour, r.seconds, r.cpu, r.drawing, double(r.bytes) / 1e6);
        std::printf("  %-16s kernel copy of that file %.3f s; one pass over X and Y of the rows %.1f ms\n", "",
                    r.copy, r.pass * 1e3);
    }
    return 0;
}
