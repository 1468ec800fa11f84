/*
 * Tests FormulaParser through its calls: Expression sets the formula, Variable binds a name to a
 * double, and Value evaluates, throwing a KvError with source "FormulaParser" and an error number
 * on failure. evaluate wraps one such round in a fresh parser, turning a throw into an empty
 * value. The tests check a table of documented results in both capital and small letters, domain
 * errors and their numbers, formulas that must be refused, references to variables that stay
 * valid, IsVariableUsed, and repeatable random numbers.
 */
#include "processing/FormulaParser.h"

#include "common/KvError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The formula's value with x bound, or the error number it fails with.
struct Outcome {
    // Empty when Value threw; error then holds the KvError number.
    std::optional<double> value;
    int error = 0;
};

// Expression is set before x is bound, so a formula may name a variable that only exists
// afterwards. Only KvError is caught: any other exception leaves the test.
Outcome evaluate(const QString &formula, double x)
{
    FormulaParser p;
    p.Expression(formula);
    p.Variable(QStringLiteral("x"), x);
    try {
        return {p.Value(), 0};
    } catch (const KvError &e) {
        // Every failure must come from the parser itself, not from some other source of KvError.
        EXPECT_EQ(e.source(), "FormulaParser");
        return {std::nullopt, e.number()};
    }
}

struct Case {
    const char *formula;
    double x;
    double expected;
};

// docs/formulas.md, row by row. Every case also runs in small letters.
const Case kTable[] = {
    // conditionals: only the branch taken is evaluated
    {"IF(x > 1, 10, 20)", 2, 10},
    {"IF(x > 1, 10, 20)", 1, 20},
    {"IF(x <> 0, 1 / x, 0)", 0, 0},
    {"IF(x, IF(x - 1, 3, 4), 5) + 1", 1, 5},
    {"MAX(1, IF(x > 0, 9, 2), 5)", 1, 9},
    {"x > 1 ? 3 : 4", 1, 4},
    // functions
    {"MOD(7.5, 2)", 0, 1.5},
    {"MOD(-7, 3)", 0, -1},
    {"MAX(1, x, 3)", 5, 5},
    {"MAX(x)", -2, -2},
    {"MIN(4, x, 3)", -1, -1},
    {"LOGN(8, 2)", 0, 3},
    {"LOGN(x, 10)", 1000, 3},
    {"POW(2, 10)", 0, 1024},
    {"POW(-2, 3)", 0, -8},
    {"POW(0, 0)", 0, 1},
    {"INTPOW(2, 3.7)", 0, 8},
    {"INTPOW(-2, 3)", 0, -8},
    {"INTPOW(2, -1.5)", 0, 0.5},
    {"FLOOR(-1.5)", 0, -2},
    {"CEIL(-1.5)", 0, -1},
    {"TRUNC(-1.5)", 0, -1},
    {"TRUNC(1.5)", 0, 1},
    {"SIGN(x)", -3, -1},
    {"SIGN(x)", 0, 0},
    {"SIGN(x)", 0.1, 1},
    {"ABS(x)", -2.5, 2.5},
    {"SQRT(16)", 0, 4},
    {"SQR(x)", -3, 9},
    {"LOG(1000)", 0, 3},
    {"LN(EXP(2))", 0, 2},
    {"EXP(0)", 0, 1},
    {"TAN(PI / 4)", 0, 1},
    {"COTAN(PI / 4)", 0, 1},
    {"COSH(0)", 0, 1},
    {"SINH(0)", 0, 0},
    {"ATAN(1)", 0, kPi / 4},
    {"COS(PI)", 0, -1},
    {"SIN(PI / 2)", 0, 1},
    {"PI", 0, kPi},
    // operators, precedence and numbers
    {"2 + 3 * 4", 0, 14},
    {"7 - 2 - 1", 0, 4},
    {"8 / 2 / 2", 0, 2},
    {"-2 ^ 2", 0, -4},
    {"2 ^ 3 ^ 2", 0, 512},
    {"2 ^ -1", 0, 0.5},
    {"x * -2", 3, -6},
    {"x - -2", 3, 5},
    {"+x", 3, 3},
    {"x = 2", 2, 1},
    {"x = 2", 3, 0},
    {"x <> 2", 3, 1},
    {"x < 2", 1, 1},
    {"x > 2", 1, 0},
    {"x <= 2", 2, 1},
    {"x >= 2", 1, 0},
    {"1 + 2 < 4", 0, 1},
    {"1.5e3 + .5", 0, 1500.5},
    {"EXP(x)", 1000, HUGE_VAL}, // overflow is infinite, not an error
};

// Lowercases the whole formula, function names and PI included, so each table case is also checked
// in small letters; mixed case such as "Sin(x)" is refused further down.
QString smallLetters(const char *formula)
{
    // x is the only name that is not a function or a constant here.
    return QString::fromLatin1(formula).toLower();
}

} // namespace

TEST(FormulaParser, EveryOperatorFunctionAndConstantHasItsDocumentedMeaning)
{
    for (const Case &c : kTable) {
        for (const QString &formula : {QString::fromLatin1(c.formula), smallLetters(c.formula)}) {
            const Outcome o = evaluate(formula, c.x);
            ASSERT_TRUE(o.value.has_value()) << formula.toStdString() << " fails with " << o.error;
            // EXPECT_NEAR cannot compare infinities, since infinity minus infinity is NaN, so
            // overflow is compared exactly.
            if (std::isinf(c.expected))
                EXPECT_EQ(*o.value, c.expected) << formula.toStdString();
            else
                EXPECT_NEAR(*o.value, c.expected, 1e-12) << formula.toStdString() << " with x = " << c.x;
        }
    }
}

// Each case must fail with exactly the listed KvError number, not merely fail.
TEST(FormulaParser, ArgumentsOutsideTheDomainFailTheEvaluation)
{
    const struct {
        const char *formula;
        double x;
        int error;
    } cases[] = {
        {"1 / x", 0, KvError::DivisionByZero},
        {"MOD(1, x)", 0, KvError::DivisionByZero},
        {"x ^ -1", 0, KvError::DivisionByZero},
        {"POW(x, -2)", 0, KvError::DivisionByZero},
        {"INTPOW(x, -1)", 0, KvError::DivisionByZero},
        {"COTAN(x)", 0, KvError::DivisionByZero},
        {"SQRT(x)", -1, KvError::InvalidProcedureCall},
        {"LOG(x)", 0, KvError::InvalidProcedureCall},
        {"LN(x)", -1, KvError::InvalidProcedureCall},
        {"LOGN(x, 1)", 2, KvError::InvalidProcedureCall},
        {"LOGN(2, x)", -2, KvError::InvalidProcedureCall},
        {"POW(x, 0.5)", -4, KvError::InvalidProcedureCall},
        {"x ^ 0.5", -4, KvError::InvalidProcedureCall},
    };
    for (const auto &c : cases) {
        const Outcome o = evaluate(QString::fromLatin1(c.formula), c.x);
        EXPECT_FALSE(o.value) << c.formula;
        EXPECT_EQ(o.error, c.error) << c.formula;
    }
}

TEST(FormulaParser, RefusesWhatIsNotInTheTable)
{
    // Every entry is evaluated with x = 1 and must give no value; the message prints what an
    // accepted formula evaluated to.
    for (const char *formula : {
             "",                          // empty
             "x +", "(x", "x)", "x x",    // syntax
             "y", "X", "Sin(x)", "SIN (x)", // unknown names, mixed case, a blank before the bracket
             "sum(x, 1)", "avg(x)", "rint(x)", "_pi", "_e", "e", // muParser's own defaults
             "inf", "nan", "0x10", "1e400",                     // not numbers here
             "1,5", "(1, 2)", "x, 1",                           // a comma only between arguments
             "x == 1", "x != 1", "x && 1", "x || 1", "x = = 1", // C operators
             "IF(x, 1)", "IF(x, 1, 2, 3)", "IF(x, 1, 2",        // IF takes three arguments
             "MAX()", "SQRT(1, 2)", "RND(1)",                   // argument counts
             "\"text\"", "x # 1",
         }) {
        const Outcome o = evaluate(QString::fromLatin1(formula), 1);
        EXPECT_FALSE(o.value) << "accepted: " << formula << " = " << o.value.value_or(0);
    }
    // Any text may stand in a vehicle options file.
    const QString nested = QString("IF(1,").repeated(200000) + "1" + QString(",1)").repeated(200000);
    // Every IF here has its three arguments, so only the depth of 200000 nested calls is at stake,
    // and it must still give no value.
    EXPECT_FALSE(evaluate(nested, 1).value);
}

// The one-argument Variable returns a reference to the bound value; setting it to 3 and evaluating
// "x = 5" gives 0 (3 is not 5), and x must still read 3 afterwards.
TEST(FormulaParser, EqualsComparesAndNeverAssigns)
{
    FormulaParser p;
    double &x = p.Variable(QStringLiteral("x"));
    x = 3;
    p.Expression(QStringLiteral("x = 5"));
    EXPECT_EQ(p.Value(), 0);
    EXPECT_EQ(x, 3);
}

// The expression is set before a and b exist, and 50 more names are added between them; the
// references must still reach the values Value reads. 2 × 10 + 1 = 21, then 4 × 10 + 1 = 41, then
// b set to 5 by the two-argument Variable gives 45.
TEST(FormulaParser, VariablesAreBoundToStableStorage)
{
    FormulaParser p;
    p.OptimizationOn(true);
    p.Expression(QStringLiteral("a * 10 + b"));
    double &a = p.Variable(QStringLiteral("a"));
    for (int i = 0; i < 50; ++i) // names created later move nothing
        p.Variable(QStringLiteral("n%1").arg(i), i);
    double &b = p.Variable(QStringLiteral("b"));
    a = 2;
    b = 1;
    EXPECT_EQ(p.Value(), 21);
    a = 4;
    EXPECT_EQ(p.Value(), 41) << "a new value is read without a new binding";
    p.Variable(QStringLiteral("b"), 5);
    EXPECT_EQ(p.Value(), 45);
    EXPECT_EQ(&p.Variable(QStringLiteral("a")), &a);
}

TEST(FormulaParser, IsVariableUsedNamesEveryVariableOfTheFormula)
{
    FormulaParser p;
    for (const char *name : {"a", "b", "c", "d"})
        p.Variable(QString::fromLatin1(name), 1);
    // With all four variables at 1, the value is a + c = 1 + 1 = 2, which is checked after the
    // tree is freed.
    p.Expression(QStringLiteral("a + IF(b > 0, c, 0)"));
    EXPECT_TRUE(p.IsVariableUsed("a"));
    EXPECT_TRUE(p.IsVariableUsed("b"));
    EXPECT_TRUE(p.IsVariableUsed("c")) << "a branch not taken still names its variables";
    EXPECT_FALSE(p.IsVariableUsed("d"));
    p.FreeParseTree();
    EXPECT_EQ(p.Value(), 2) << "the formula parses again after its tree is freed";

    // A formula with an unclosed bracket must report no variable at all, even one it names.
    p.Expression(QStringLiteral("a + (b"));
    EXPECT_FALSE(p.IsVariableUsed("a")) << "a formula that cannot be read names nothing";
}

TEST(FormulaParser, RandomNumbersStayInTheirRangeAndRepeatForEveryParser)
{
    // Draws 2000 values from one parser, so a range of more than 0.9 shows the values are spread
    // and not repeated.
    auto draws = [](const char *formula) {
        FormulaParser p;
        p.OptimizationOn(true); // never folded into one constant
        p.Expression(QString::fromLatin1(formula));
        std::vector<double> v;
        for (int i = 0; i < 2000; ++i)
            v.push_back(p.Value());
        return v;
    };
    for (const char *formula : {"RND()", "rnd()"}) {
        const std::vector<double> v = draws(formula);
        EXPECT_GE(*std::min_element(v.begin(), v.end()), 0);
        EXPECT_LT(*std::max_element(v.begin(), v.end()), 1);
        EXPECT_GT(*std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end()), 0.9);
    }
    const std::vector<double> r = draws("RANDOM(-5, 5)");
    EXPECT_GE(*std::min_element(r.begin(), r.end()), -5);
    EXPECT_LT(*std::max_element(r.begin(), r.end()), 5);
    EXPECT_LT(*std::min_element(r.begin(), r.end()), -4);
    EXPECT_GT(*std::max_element(r.begin(), r.end()), 4);
    // Two fresh parsers, one spelling in small letters, must give the same 2000 values.
    EXPECT_EQ(draws("random(-5, 5)"), r) << "a fresh parser gives the same sequence";
}
