#pragma once

#include "common/KvError.h"

#include <QString>
#include <memory>

// The expression evaluator of formula channels (user channels and the TK7
// wheel-speed formula), over muParser.
//
// A formula can use numbers ("." as decimal point, exponent form allowed),
// the variables bound with Variable, and the operators, functions and the
// constant listed in docs/formulas.md; nothing else. Every one of them is
// defined here; none of muParser's own defaults is in force. An unknown name
// is an error, and no name can reach a file, a command or the network.
//
// A new parser serves one check or one evaluation; it is neither copied nor
// shared between threads.
class FormulaParser {
public:
    FormulaParser();
    ~FormulaParser();
    FormulaParser(const FormulaParser &) = delete;
    FormulaParser &operator=(const FormulaParser &) = delete;

    // The formula text. Setting it checks nothing; Value parses it.
    void Expression(const QString &formula);
    // The storage bound to the name, created holding 0 when the name is new.
    // The reference stays valid as long as the parser, so a loop binds a
    // name once and then writes its values straight into it.
    double &Variable(const QString &name);
    void Variable(const QString &name, double value) { Variable(name) = value; }
    // Folds the constant parts of the formula when it is parsed. Off until set.
    void OptimizationOn(bool on);
    // Parses the formula when needed and evaluates it with the variables'
    // current values. Throws KvError (source "FormulaParser") when the formula
    // cannot be parsed or this evaluation fails (a division by zero, an
    // argument outside a function's domain).
    double Value();
    // Value without raising, for row loops: false, with result untouched, when
    // the formula cannot be parsed or this evaluation fails; LastError then
    // says why.
    bool Evaluate(double &result);
    KvError LastError() const;
    // Whether the formula names the variable; false while it cannot be parsed.
    bool IsVariableUsed(const QString &name);
    // Drops the parsed form; the next Value parses the formula again.
    void FreeParseTree();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
