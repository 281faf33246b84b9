// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// The plural expression of a catalogue's Plural-Forms header field: the small C-like grammar
// gettext reads ("?:", "||", "&&", comparisons, "+ - * / %", "!", "n", numbers, parentheses),
// computed in unsigned long arithmetic as gettext computes it.
class TPluralExpression
{
public:
    // The expression of text, or nullopt when it is no well-formed expression (or is nested
    // too deeply to be one a catalogue would carry).
    static std::optional<TPluralExpression> Parse(QByteArrayView text);

    // The form for n, or nullopt when the expression divides by zero for it.
    std::optional<unsigned long> Evaluate(unsigned long n) const;

private:
    enum class TOperator : unsigned char
    {
        Number,
        N,
        Not,
        Multiply,
        Divide,
        Modulo,
        Add,
        Subtract,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual,
        Equal,
        NotEqual,
        And,
        Or,
        Conditional
    };
    struct TNode
    {
        TOperator Operator = TOperator::Number;
        unsigned long Value = 0;
        // Operands, as indexes into FNodes; -1 when unused.
        int Operands[3] = {-1, -1, -1};
    };
    friend class TPluralParser;

    std::optional<unsigned long> Evaluate(int node, unsigned long n) const;

    std::vector<TNode> FNodes;
    int FRoot = -1;
};

// What a Plural-Forms field says: how many forms a plural entry has, and which one serves n.
struct TPluralForms
{
    int Count = 2;
    TPluralExpression Expression;

    // The forms of a Plural-Forms value such as "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);",
    // or nullopt when it does not give both well-formed.
    static std::optional<TPluralForms> Parse(QByteArrayView value);

    // True when form 0 serves n = 1 and no other n of 0 to 1000 (msgfmt's range of checks):
    // that form translates the singular msgid, every other one the msgid_plural. False too when
    // the expression fails for some n of that range.
    bool FormZeroIsSingular() const;
    // The form that serves n = 1, which translates the singular msgid (every other form the
    // msgid_plural), or -1 when there is a single form, which serves every n and so takes the
    // msgid_plural, or when the expression fails for n = 1.
    int SingularForm() const;
    // True when the expression gives a form below Count for every n of 0 to 1000.
    bool FitsCount() const;
};
