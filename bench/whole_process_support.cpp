// What scripts/bench needs beside runtool to time whole processes:
//
//   whole_process_support config FOLDER FAMILY [CARFILE]
//     writes FOLDER/Configuration with every channel the family's build
//     offers switched on (and CARFILE as its vehicle options), for
//     runtool --config; prints the folder.
//   whole_process_support read FILE
//     reads FILE into fresh memory (BenchSupport.h), the limit of a loader,
//     and prints the milliseconds it took. Nothing is warmed first.
#include "BenchContext.h"
#include "BenchSupport.h"
#include "SynthRun.h"

#include <QFile>
#include <cstdio>
#include <cstring>

namespace {

int config(int argc, char **argv)
{
    const Family family = synth::familyFromKey(QString::fromLocal8Bit(argv[3]));
    if (family == Family::None) {
        std::fprintf(stderr, "whole_process_support: unknown family %s\n", argv[3]);
        return 2;
    }
    BenchContext setup(QString::fromLocal8Bit(argv[2]), family);
    if (argc > 4) {
        QFile::remove(setup.ctx->paths.CarCfgPath);
        if (!QFile::copy(QString::fromLocal8Bit(argv[4]), setup.ctx->paths.CarCfgPath)) {
            std::fprintf(stderr, "whole_process_support: cannot copy %s\n", argv[4]);
            return 1;
        }
    }
    setup.activateEveryChannel();
    std::printf("%s\n", qPrintable(setup.ctx->paths.configurationFolder()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "config") == 0)
        return config(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        std::printf("%.3f\n", bench::readIntoFreshMemory(argv[2]) * 1e3);
        return 0;
    }
    std::fprintf(stderr, "usage: whole_process_support config FOLDER FAMILY [CARFILE]\n"
                         "       whole_process_support read FILE\n");
    return 2;
}
