#pragma once

#include "core/AppContext.h"
#include "core/ScriptedServices.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

// What the fuzz targets share: a program tree in a temporary folder, made once
// per process; a fresh application context of a build for each input; and the
// checks that stop the fuzzer when an input breaks what the program relies on.
namespace fuzz {

QByteArray bytes(const uint8_t *data, size_t size);
// Writes a file into the tree's scratch folder; returns its path.
QString writeFile(const QString &name, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// A build of the family over empty configuration files, its store cleared as
// at start-up, with the run-file, analysis-file, processing and track hooks
// the program installs. Every
// question is answered Yes (raw runs are processed as they load), the open
// dialog is cancelled (a refused choice ends the load), and the machine
// offers 1 GB to the store, so a file claiming more is refused.
class Context {
public:
    explicit Context(Family family);
    AppContext &ctx() { return *m_ctx; }
    ScriptedPrompts &prompts() { return m_services.prompts; }

private:
    ScriptedServices m_services;
    std::unique_ptr<AppContext> m_ctx;
};

// The device family a run file's type code belongs to, or `otherwise` for a
// file that is no run file of a known code.
Family familyOfFile(const QByteArray &file, Family otherwise);

// A small raw run file of the family, as the user's own run beside the input.
QByteArray smallRawRun(Family family);

// Stops the fuzzer, naming what broke, unless the condition holds.
void require(bool condition, const char *what);
// Stops the fuzzer unless the store's invariants hold (storeFault).
void requireSoundStore(const AppContext &ctx, const char *after);

// Everything of the store and the channel table, for "nothing changed".
struct StoreCopy {
    RunStore store;
    ChannelTable vars;
    explicit StoreCopy(const AppContext &ctx) : store(ctx.store), vars(ctx.vars) {}
};
bool unchanged(const StoreCopy &before, const AppContext &ctx);

} // namespace fuzz
