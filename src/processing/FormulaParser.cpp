#include "processing/FormulaParser.h"

#include "common/KvError.h"

#include <muParserBase.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What each name means is decided once, in docs/formulas.md; keep the two
// together. muParser's built-in operators are switched off because its "="
// assigns to a variable and its division gives infinity, where a formula's
// "=" compares and a division by zero fails the row.

namespace {

const QString kSource = QStringLiteral("FormulaParser");

enum class Failure { None, DivisionByZero, OutsideDomain, Results };
constexpr qsizetype kMaxFormulaLength = 10000;

// A function whose argument lies outside its domain records the failure here
// and gives NaN; Evaluate reads it after the formula. Throwing instead would
// cost microseconds per row, and a channel divided by a speed that stands at
// zero fails on every stationary row. The callbacks are plain functions, so
// the record is per thread; a parser never leaves its thread.
thread_local Failure t_failure = Failure::None;

double fail(Failure why)
{
    if (t_failure == Failure::None)
        t_failure = why;
    return std::numeric_limits<double>::quiet_NaN();
}
double divisionByZero() { return fail(Failure::DivisionByZero); }
double outsideDomain() { return fail(Failure::OutsideDomain); }

KvError toKvError(const mu::ParserError &e)
{
    return KvError(KvError::InvalidProcedureCall, QString::fromStdString(e.GetMsg()), kSource);
}

// Operators.
double add(double a, double b) { return a + b; }
double subtract(double a, double b) { return a - b; }
double multiply(double a, double b) { return a * b; }
double divide(double a, double b)
{
    if (b == 0)
        return divisionByZero();
    return a / b;
}
double power(double x, double y)
{
    if (x == 0 && y < 0)
        return divisionByZero();
    if (x < 0 && y != std::trunc(y))
        return outsideDomain();
    return std::pow(x, y);
}
double equal(double a, double b) { return a == b ? 1 : 0; }
double notEqual(double a, double b) { return a != b ? 1 : 0; }
double less(double a, double b) { return a < b ? 1 : 0; }
double greater(double a, double b) { return a > b ? 1 : 0; }
double lessOrEqual(double a, double b) { return a <= b ? 1 : 0; }
double greaterOrEqual(double a, double b) { return a >= b ? 1 : 0; }
double negate(double a) { return -a; }
double identity(double a) { return a; }

// Functions.
double modulo(double a, double b)
{
    if (b == 0)
        return divisionByZero();
    return std::fmod(a, b); // the dividend's sign
}
double maximum(const double *v, int n)
{
    double m = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i] > m)
            m = v[i];
    return m;
}
double minimum(const double *v, int n)
{
    double m = v[0];
    for (int i = 1; i < n; ++i)
        if (v[i] < m)
            m = v[i];
    return m;
}
double logBase(double x, double base)
{
    if (!(x > 0) || !(base > 0) || base == 1)
        return outsideDomain();
    return std::log(x) / std::log(base);
}
double integerPower(double x, double n)
{
    n = std::trunc(n);
    if (x == 0 && n < 0)
        return divisionByZero();
    return std::pow(x, n);
}
double sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
double squareRoot(double x)
{
    if (x < 0)
        return outsideDomain();
    return std::sqrt(x);
}
double log10Of(double x)
{
    if (!(x > 0))
        return outsideDomain();
    return std::log10(x);
}
double naturalLog(double x)
{
    if (!(x > 0))
        return outsideDomain();
    return std::log(x);
}
double cotangent(double x)
{
    const double s = std::sin(x);
    if (s == 0)
        return divisionByZero();
    return std::cos(x) / s;
}
double square(double x) { return x * x; }
double floorOf(double x) { return std::floor(x); }
double ceilOf(double x) { return std::ceil(x); }
double truncOf(double x) { return std::trunc(x); }
double absOf(double x) { return std::fabs(x); }
double expOf(double x) { return std::exp(x); }
double tanOf(double x) { return std::tan(x); }
double coshOf(double x) { return std::cosh(x); }
double sinhOf(double x) { return std::sinh(x); }
double atanOf(double x) { return std::atan(x); }
double cosOf(double x) { return std::cos(x); }
double sinOf(double x) { return std::sin(x); }

// Uniform in [0, 1), the same on every platform. The generator starts afresh
// with every parser, so processing a run again gives the same values.
double unitRandom(void *generator) { return double((*static_cast<std::mt19937_64 *>(generator))() >> 11) * 0x1.0p-53; }
double rangeRandom(void *generator, double a, double b) { return a + (b - a) * unitRandom(generator); }

constexpr std::mt19937_64::result_type kRandomSeed = 5489;

// A number: digits with an optional "." and exponent, whatever the locale.
// "inf", "nan" and hexadecimal forms are not numbers here.
int readNumber(const char *text, int *position, double *value)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[0]) && !(text[0] == '.' && digit(text[1])))
        return 0;
    const auto r = std::from_chars(text, text + std::strlen(text), *value, std::chars_format::general);
    if (r.ec != std::errc())
        return 0;
    *position += static_cast<int>(r.ptr - text);
    return 1;
}

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The arguments of the call whose "(" stands at `open`, split at the commas
// outside inner brackets; `close` is its ")". False when it is not closed.
bool splitArguments(const std::string &s, size_t open, std::vector<std::string> &args, size_t &close)
{
    int depth = 0;
    size_t start = open + 1;
    for (size_t k = open + 1; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth-- == 0) {
                args.push_back(s.substr(start, k - start));
                close = k;
                return true;
            }
        } else if (c == ',' && depth == 0) {
            args.push_back(s.substr(start, k - start));
            start = k + 1;
        }
    }
    return false;
}

// The formula with every IF(c, a, b) written as ((c)?(a):(b)), muParser's
// conditional, which evaluates only the branch it takes; so a guard such as
// IF(VAR_10 > 0, VAR_06 / VAR_10, 0) never divides by zero. An IF with
// another number of arguments stays as it is and fails as an unknown name.
std::string conditionalsOfIf(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (!isNameChar(s[i]) || (i > 0 && isNameChar(s[i - 1]))) {
            out += s[i++];
            continue;
        }
        size_t j = i;
        while (j < s.size() && isNameChar(s[j]))
            ++j;
        const std::string_view word(s.data() + i, j - i);
        std::vector<std::string> args;
        size_t close = 0;
        if ((word == "IF" || word == "if") && j < s.size() && s[j] == '(' && splitArguments(s, j, args, close) &&
            args.size() == 3) {
            out += "((" + conditionalsOfIf(args[0]) + ")?(" + conditionalsOfIf(args[1]) + "):(" +
                   conditionalsOfIf(args[2]) + "))";
            i = close + 1;
        } else {
            out.append(word);
            i = j;
        }
    }
    return out;
}

std::string lowerCase(std::string name)
{
    for (char &c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

// muParser with exactly our names. ParserBase brings no functions,
// constants or operators of its own beyond brackets, the argument comma and
// the conditional "c ? a : b".
class Engine final : public mu::ParserBase {
public:
    explicit Engine(std::mt19937_64 *random) : m_random(random)
    {
        AddValIdent(readNumber);
        InitCharSets();
        InitFun();
        InitConst();
        InitOprt();
        EnableOptimizer(false);
    }

    void InitCharSets() override
    {
        DefineNameChars("0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        DefineOprtChars("+-*/^<>=");
        DefineInfixOprtChars("+-");
    }

    void InitFun() override
    {
        // Each name in upper and in lower case. A function that can fail is
        // never folded into a constant, so its failure shows at every row.
        auto both = [this](const char *name, auto f, bool pure = true) {
            DefineFun(name, f, pure);
            DefineFun(lowerCase(name), f, pure);
        };
        both("MOD", modulo, false);
        both("MAX", maximum);
        both("MIN", minimum);
        both("LOGN", logBase, false);
        both("POW", power, false);
        both("INTPOW", integerPower, false);
        both("FLOOR", floorOf);
        both("CEIL", ceilOf);
        both("TRUNC", truncOf);
        both("SIGN", sign);
        both("ABS", absOf);
        both("SQRT", squareRoot, false);
        both("LOG", log10Of, false);
        both("LN", naturalLog, false);
        both("EXP", expOf);
        both("TAN", tanOf);
        both("COTAN", cotangent, false);
        both("COSH", coshOf);
        both("SINH", sinhOf);
        both("ATAN", atanOf);
        both("COS", cosOf);
        both("SIN", sinOf);
        both("SQR", square);
        for (const char *name : {"RANDOM", "random"})
            DefineFunUserData(name, rangeRandom, m_random, false);
        for (const char *name : {"RND", "rnd"})
            DefineFunUserData(name, unitRandom, m_random, false);
        // IF is no function: conditionalsOfIf turns it into the conditional.
    }

    void InitConst() override
    {
        DefineConst("PI", 3.14159265358979323846);
        DefineConst("pi", 3.14159265358979323846);
    }

    void InitOprt() override
    {
        EnableBuiltInOprt(false);
        DefineOprt("=", equal, mu::prCMP, mu::oaLEFT, true);
        DefineOprt("<>", notEqual, mu::prCMP, mu::oaLEFT, true);
        DefineOprt("<", less, mu::prCMP, mu::oaLEFT, true);
        DefineOprt(">", greater, mu::prCMP, mu::oaLEFT, true);
        DefineOprt("<=", lessOrEqual, mu::prCMP, mu::oaLEFT, true);
        DefineOprt(">=", greaterOrEqual, mu::prCMP, mu::oaLEFT, true);
        DefineOprt("+", add, mu::prADD_SUB, mu::oaLEFT, true);
        DefineOprt("-", subtract, mu::prADD_SUB, mu::oaLEFT, true);
        DefineOprt("*", multiply, mu::prMUL_DIV, mu::oaLEFT, true);
        DefineOprt("/", divide, mu::prMUL_DIV, mu::oaLEFT, false);
        DefineOprt("^", power, mu::prPOW, mu::oaRIGHT, false);
        // Signs bind less tightly than "^": -2^2 is -4.
        DefineInfixOprt("-", negate, mu::prINFIX, true);
        DefineInfixOprt("+", identity, mu::prINFIX, true);
    }

private:
    std::mt19937_64 *m_random;
};

} // namespace

struct FormulaParser::Impl {
    std::mt19937_64 random{kRandomSeed};
    Engine engine{&random};
    // Node-based, so the storage of a name never moves.
    std::map<std::string, double> variables;
    std::string text;
    // Set when the text itself was refused; every evaluation fails with it.
    std::optional<KvError> refused;
    // Why the last evaluation failed: a recorded failure, or muParser's message.
    Failure failure = Failure::None;
    std::optional<KvError> parseError;
    std::set<std::string> used;
    bool usedKnown = false;
};

FormulaParser::FormulaParser() : d(std::make_unique<Impl>()) {}

FormulaParser::~FormulaParser() = default;

void FormulaParser::Expression(const QString &formula)
{
    d->refused.reset();
    d->usedKnown = false;
    // muParser's own limit, applied before IF is rewritten: the rewriting
    // recurses once for every IF nested in another.
    if (formula.size() > kMaxFormulaLength) {
        d->text.clear();
        d->refused = KvError(KvError::InvalidProcedureCall, QStringLiteral("The formula is too long"), kSource);
        return;
    }
    d->text = conditionalsOfIf(formula.toStdString());
    try {
        d->engine.SetExpr(d->text);
    } catch (const mu::ParserError &e) {
        d->refused = toKvError(e);
    }
}

double &FormulaParser::Variable(const QString &name)
{
    const std::string key = name.toStdString();
    auto [it, isNew] = d->variables.try_emplace(key, 0.0);
    if (isNew) {
        try {
            d->engine.DefineVar(key, &it->second);
        } catch (const mu::ParserError &e) {
            d->variables.erase(it);
            throw toKvError(e);
        }
        d->usedKnown = false;
    }
    return it->second;
}

void FormulaParser::OptimizationOn(bool on)
{
    d->engine.EnableOptimizer(on);
}

bool FormulaParser::Evaluate(double &result)
{
    d->failure = Failure::None;
    if (d->refused) {
        d->parseError = d->refused;
        return false;
    }
    t_failure = Failure::None;
    double v = 0;
    try {
        v = d->engine.Eval();
    } catch (const mu::ParserError &e) {
        d->parseError = toKvError(e);
        return false;
    }
    d->failure = t_failure;
    // muParser reads "1,5" as two results; a formula has one.
    if (d->failure == Failure::None && d->engine.GetNumResults() != 1)
        d->failure = Failure::Results;
    if (d->failure != Failure::None) {
        d->parseError.reset();
        return false;
    }
    result = v;
    return true;
}

KvError FormulaParser::LastError() const
{
    switch (d->failure) {
    case Failure::DivisionByZero: return KvError(KvError::DivisionByZero, QStringLiteral("Division by zero"), kSource);
    case Failure::OutsideDomain:
        return KvError(KvError::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"), kSource);
    case Failure::Results:
        return KvError(KvError::InvalidProcedureCall,
                       QStringLiteral("A comma stands only between the arguments of a function"), kSource);
    case Failure::None: break;
    }
    return d->parseError.value_or(KvError(KvError::InvalidProcedureCall, QStringLiteral("No error"), kSource));
}

double FormulaParser::Value()
{
    double v = 0;
    if (!Evaluate(v))
        throw LastError();
    return v;
}

bool FormulaParser::IsVariableUsed(const QString &name)
{
    if (!d->usedKnown) {
        d->used.clear();
        if (!d->refused) {
            try {
                for (const auto &entry : d->engine.GetUsedVar())
                    d->used.insert(entry.first);
            } catch (const mu::ParserError &) {
                d->used.clear(); // a formula that cannot be parsed names nothing
            }
        }
        d->usedKnown = true;
    }
    return d->used.count(name.toStdString()) > 0;
}

void FormulaParser::FreeParseTree()
{
    d->usedKnown = false;
    d->used.clear();
    if (!d->refused)
        d->engine.SetExpr(d->text); // accepted before, so it is accepted again
}
