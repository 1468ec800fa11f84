#include "processing/UserChannels.h"

#include "common/MathRoutines.h"
#include "common/NumberText.h"
#include "common/SafeFile.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/ErrorTrap.h"
#include "core/FileChecks.h"
#include "core/Notices.h"
#include "core/UserVarsFile.h"
#include "processing/FormulaParser.h"
#include "processing/PipelineSteps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kLimit = 1e20f;
constexpr double kSingleMax = std::numeric_limits<float>::max();

QString channelName(int32_t n) { return QStringLiteral("VAR_%1").arg(n, 2, 10, QLatin1Char('0')); }

QString constantName(int i)
{
    static const char *const kNames[] = {"CdA", "Roll", "Mass", "Temp", "Press", "Humid"};
    return i <= 10 ? QStringLiteral("CAR_%1").arg(i) : QString::fromLatin1(kNames[i - 11]);
}

// The value as single precision: beyond its range it becomes infinite.
float toSingle(double v)
{
    if (v > kSingleMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kSingleMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// What a row stores: the value clamped to -1e20 ... 1e20, not a number as -1e20.
float stored(double v)
{
    const float f = toSingle(v);
    if (f >= kLimit)
        return kLimit;
    if (f > -kLimit)
        return f;
    return -kLimit;
}

// The run's rows that the matrix holds; false when there are none.
bool runRows(const AppContext &ctx, int32_t r, int32_t &first, int32_t &last)
{
    const RunRecord &run = ctx.store.run(r);
    first = std::max(run.RunStart, 0);
    last = std::min(run.RunEnd, ctx.store.RunData.lastRow());
    return first <= last;
}

float *checkedColumn(AppContext &ctx, int32_t column)
{
    SampleMatrix &m = ctx.store.RunData;
    if (column < 0 || column >= m.columns())
        throw KvError(KvError::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return m.column(column);
}

// Channel n's column (the shared column when it is inactive) becomes 0 over the run.
void zeroChannel(AppContext &ctx, int32_t n, int32_t r)
{
    int32_t first = 0, last = 0;
    if (!runRows(ctx, r, first, last))
        return;
    float *col = checkedColumn(ctx, ctx.vars.column(n));
    std::fill(col + first, col + last + 1, 0.0f);
}

// Binds the constants the formula uses. A car constant passes through its
// text form (7 significant digits), as the options dialog shows it.
void bindConstants(const AppContext &ctx, FormulaParser &p, const FormulaConstants &used, const RunRecord &run)
{
    const QString &car = ctx.paths.CarCfgPath;
    for (int i = 1; i <= 10; ++i) {
        if (!used[size_t(i)])
            continue;
        QString text = kv::configNumber(GetConfig(ctx, car, QStringLiteral("Car Constant%1").arg(i)));
        p.Variable(constantName(i), kv::GetVal(text));
    }
    const double values[] = {GetConfig(ctx, car, QStringLiteral("CdaVal")),
                             GetConfig(ctx, car, QStringLiteral("RollingVal")),
                             GetConfig(ctx, car, QStringLiteral("CarMass")),
                             run.AmbientTemperature,
                             run.AmbientPressure,
                             run.AmbientHumidity};
    for (int i = 11; i <= 16; ++i)
        if (used[size_t(i)])
            p.Variable(constantName(i), values[i - 11]);
}

} // namespace

bool CheckInputsRequired(const AppContext &ctx, const QString &formula, std::vector<int32_t> &Inputs,
                         FormulaConstants &ConstantsUsed)
{
    bool checked = false;
    trapErrors(ctx, "CheckInputsRequired", [&] {
        bool result = true;
        FormulaParser p;
        p.Expression(formula);
        Inputs.assign(ch::Count, 0);
        for (int i = 1; i <= 16; ++i)
            p.Variable(constantName(i), 1);
        for (int32_t n = 1; n <= ch::NoData; ++n)
            p.Variable(channelName(n), 1);

        // Whatever fails here only refuses the formula.
        try {
            if (!(std::fabs(p.Value()) <= kSingleMax))
                result = false; // beyond single precision (or not a number)
        } catch (...) {
            result = false;
        }

        if (result) {
            int32_t count = 0;
            for (int32_t n = 1; n <= ch::NoData; ++n) {
                if (!p.IsVariableUsed(channelName(n)))
                    continue;
                ctx.DebugLog(ctx.vars.entry(n).Name + QStringLiteral(" is required"));
                Inputs[size_t(count++)] = n;
            }
            Inputs.resize(size_t(std::max(count, 1)));
        }
        ConstantsUsed.fill(false);
        for (int i = 1; i <= 16; ++i)
            ConstantsUsed[size_t(i)] = p.IsVariableUsed(constantName(i));
        p.FreeParseTree();
        checked = result;
    });
    return checked;
}

void CalculateUserVar(AppContext &ctx, const QString &formula, const std::vector<int32_t> &Inputs,
                      const FormulaConstants &ConstantsUsed, int32_t target, int32_t r)
{
    trapErrors(ctx, "CalculateUserVar", [&] {
        FormulaParser p;
        p.OptimizationOn(true);
        p.Expression(formula);
        bindConstants(ctx, p, ConstantsUsed, ctx.store.run(r));

        // Each channel the formula names, bound once; the rows then write
        // straight into the parser's storage. Entry 0 stands for "no channel",
        // a name no accepted formula holds, so it is not bound.
        struct Input {
            double *slot;
            const float *data;
        };
        std::vector<Input> inputs;
        for (int32_t c : Inputs)
            if (c != 0)
                inputs.push_back({&p.Variable(channelName(c)), checkedColumn(ctx, ctx.vars.column(c))});
        float *out = checkedColumn(ctx, target);
        int32_t first = 0, last = 0;
        if (!runRows(ctx, r, first, last))
            return;

        const bool keepGoing = trapMode(ctx.flags) == TrapMode::Leave;
        double v = 0;
        for (int32_t row = first; row <= last; ++row) {
            for (const Input &in : inputs)
                *in.slot = in.data[row];
            // On a failure, development mode passes it on and debug mode
            // reports it and ends this formula here. Otherwise the row keeps
            // the previous row's value and evaluation goes on.
            if (!p.Evaluate(v) && !keepGoing)
                throw p.LastError();
            out[row] = stored(v);
        }
    });
}

void CalculateUserChannels(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalculateUserChannels", [&] {
        ctx.DebugLog(QStringLiteral("calculate the user channels for run ") + QString::number(r));
        QByteArray bytes;
        if (!FileReadable(ctx, ctx.paths.UserVarsCfgPath) || !kv::readFileWhole(ctx.paths.UserVarsCfgPath, bytes).ok)
            return;
        int32_t n = ch::FirstUser; // the channel of the next definition
        for (const UserVarDefinition &d : parseUserVars(bytes)) {
            if (d.Name.isEmpty())
                continue;
            DispProg(ctx, QStringLiteral("Calculating ") + d.Name);
            ctx.DebugLog(QStringLiteral("Calculating ") + d.Name + QStringLiteral(" = ") + d.Formula);
            std::vector<int32_t> inputs;
            FormulaConstants constants{};
            if (CheckInputsRequired(ctx, d.Formula, inputs, constants)) {
                // Into the first channel of that name, so of two definitions
                // with one name the later one's values remain there.
                const QString channel = QStringLiteral("U:") + d.Name;
                const int32_t target = ctx.vars.FindVarIndex(channel);
                ctx.DebugLog(QStringLiteral("results will go to ") + channel);
                CalculateUserVar(ctx, d.Formula, inputs, constants, target, r);
            } else {
                ctx.DebugLog(QStringLiteral("error in user variable"));
                NormOkOnly(ctx, QStringLiteral("There is an error in the definition of user variable ") + d.Name);
                if (n <= ch::LastUser) // definitions beyond the hundredth have no channel
                    zeroChannel(ctx, n, r);
            }
            ++n;
        }
    });
}

void CalculateFormulaWheelSpeed(AppContext &ctx, int32_t r)
{
    trapErrors(ctx, "CalculateFormulaWheelSpeed", [&] {
        ctx.DebugLog(QStringLiteral("calculate the formula wheel speed for run ") + QString::number(r));
        const QString formula = GetConfigString(ctx, ctx.paths.CarCfgPath, QStringLiteral("WheelSpeedFormula"));
        std::vector<int32_t> inputs;
        FormulaConstants constants{};
        // An empty formula fails the check like any other that cannot be evaluated.
        if (CheckInputsRequired(ctx, formula, inputs, constants)) {
            CalculateUserVar(ctx, formula, inputs, constants, ctx.vars.column(ch::WheelSpeedKph), r);
        } else {
            ctx.DebugLog(QStringLiteral("error in user variable"));
            NormOkOnly(ctx, QStringLiteral("There is an error in the definition of user defined wheel speed "));
            zeroChannel(ctx, ch::WheelSpeedKph, r);
        }
    });
}
