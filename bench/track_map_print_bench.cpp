// The track map's hardcopy of 10 display slots of 30-minute runs written to
// a PDF file through the program's printer (every sample of every run is a
// segment on the page), with the slot colours and coloured by speed: the
// first call in a fresh process on a fresh store, beside the kernel's copy
// of the PDF file it wrote (BenchSupport.h). Goal: 5 s and 20 MB.
//
//   track_map_print_bench [samples]
#include "BenchSupport.h"
#include "DrawingTiming.h"
#include "MapBenchRuns.h"
#include "graphs/ui/QtPrinterBackend.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

enum Figure { First, Limit, Drawing, Bytes, kFigures };

void printMap(int samples, const MappedRun &m, const char *colour, const QString &folder)
{
    const QString file = folder + QStringLiteral("/map.pdf");
    const std::string copy = (folder + QStringLiteral("/copy.pdf")).toStdString();
    const auto results = bench::measure<kFigures>(samples, Limit, size_t(256) << 20, [&](int) {
        bench::ChildApplication<QApplication> app("track_map_print_bench");
        QtPrinterBackend printer;
        printer.selectPrinter(static_cast<int32_t>(printer.printers().size() - 1));
        // The settings the dialog writes by default: high quality, colour, landscape.
        printer.setPrintQuality(-4);
        printer.setColourMode(2);
        printer.setOrientation(2);
        TenRunMap ten(m, QString::fromLatin1(colour));
        ten.map.ReDraw(); // the screen's view: the whole track in the 1600 x 1000 map

        std::array<double, kFigures> f{};
        printer.setPdfFile(file);
        const auto t0 = bench::Clock::now();
        auto document = printer.StartDoc(QStringLiteral("Track Map"));
        if (!document)
            bench::fail("no document");
        ten.map.GenerateHardcopy(document->page());
        f[Drawing] = bench::since(t0);
        document->EndDoc();
        f[First] = bench::since(t0);
        f[Bytes] = double(QFileInfo(file).size());
        return f;
    }, [&](const std::array<double, kFigures> &) { return bench::kernelCopy(file.toStdString(), copy, false); });
    if (results.front()[Bytes] <= 0)
        bench::fail("no PDF was written");
    std::printf("%s, %.1f MB of PDF, goal 5 s and 20 MB:\n", colour, results.front()[Bytes] / 1e6);
    bench::printAgainstLimit(results, First, "first call: hardcopy to PDF", Limit,
                             "limit: the kernel's copy of the PDF file", "");
    bench::printTime("of which drawing (the rest writes the file)", bench::medianOf(results, Drawing));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int samples = bench::samplesFromArgs(argc, argv, 3);
    bench::printMachine(samples);
    QTemporaryDir out;
    const MappedRun half = mappedRun(30);
    std::printf("Track map hardcopy of 10 slots x 30-minute runs (%.2f M rows) to PDF:\n",
                double(half.x.size()) * 10 / 1e6);
    for (const char *colour : {"No Color Coding", "speed"})
        printMap(samples, half, colour, out.path());
    return 0;
}
