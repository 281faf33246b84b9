// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PluralExpression.h"

namespace {

// Deeper nesting than this is no catalogue's plural rule, and the parser's recursion stays
// bounded whatever a header holds.
constexpr int DeepestNesting = 64;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// Recursive descent over the text, one function per level of C's precedence.
class TPluralParser
{
public:
    using TOperator = TPluralExpression::TOperator;

    TPluralParser(QByteArrayView text, TPluralExpression& expression)
        : FText(text), FExpression(expression)
    {
    }

    bool ParseWhole()
    {
        // An empty or blank text fails here, as Primary finds no operand and its -1 comes up
        // through each level.
        const int root = Conditional();
        SkipSpaces();
        // Anything left after a complete expression refuses the whole text: in "n 1" the parser
        // stops at the 1, short of the end. FRoot is set only on full success.
        if (root < 0 || FAt != FText.size())
            return false;
        FExpression.FRoot = root;
        return true;
    }

private:
    void SkipSpaces()
    {
        while (FAt < FText.size() && IsSpace(FText[FAt]))
            ++FAt;
    }

    // Takes token when it comes next; a one-character token is not taken when it begins a
    // two-character one (a '<' before '=', a '!' before '=').
    bool Take(QByteArrayView token)
    {
        // Spaces stay skipped even when the token is then refused. No caller minds, since spaces
        // may stand between any two tokens.
        SkipSpaces();
        if (!FText.sliced(FAt).startsWith(token))
            return false;
        if (token.size() == 1 && FAt + 1 < FText.size() && FText[FAt + 1] == '=' &&
            (token == "<" || token == ">" || token == "!" || token == "="))
            return false;
        if (token.size() == 1 && FAt + 1 < FText.size() &&
            ((token == "&" && FText[FAt + 1] == '&') || (token == "|" && FText[FAt + 1] == '|')))
            return false;
        FAt += token.size();
        return true;
    }

    // Appends a node and returns its index. Operands are parsed before the operator that joins
    // them, so a node's operands have lower indexes than its own. "n != 1" gives N at 0, Number at
    // 1 and NotEqual at 2 with operands 0 and 1. Indexes, unlike pointers, stay valid when FNodes
    // grows.
    int Node(TOperator op, int a = -1, int b = -1, int c = -1, unsigned long value = 0)
    {
        FExpression.FNodes.push_back({op, value, {a, b, c}});
        return static_cast<int>(FExpression.FNodes.size()) - 1;
    }

    // A left-associative level: operands from next, joined by any of the operators.
    template <std::size_t Count>
    int Binary(int (TPluralParser::*next)(),
               const std::pair<QByteArrayView, TOperator> (&operators)[Count])
    {
        // What is read so far becomes the left operand of the next operator, so "10-4-3" builds
        // (10-4)-3, which is 3, and not 10-(4-3).
        int left = (this->*next)();
        while (left >= 0) {
            bool found = false;
            for (const auto& [token, op] : operators) {
                if (Take(token)) {
                    const int right = (this->*next)();
                    // An operator was already taken, so a missing operand is an error and not the
                    // end of this level. There is no backtracking: -1 goes straight up to
                    // ParseWhole.
                    if (right < 0)
                        return -1;
                    left = Node(op, left, right);
                    found = true;
                    break;
                }
            }
            if (!found)
                break;
        }
        return left;
    }

    // The lowest level, where a whole text and each parenthesis start. Both branches are read by
    // Conditional itself, so "a ? b : c ? d : e" groups as a ? b : (c ? d : e), as in C.
    int Conditional()
    {
        // FDepth counts the open calls of Conditional together with the "!" being read. The whole
        // text takes one level and each parenthesis another, so "n" inside 63 pairs is read and
        // inside 64 pairs is refused. Failing paths leave FDepth raised, which does no harm
        // because a failure ends the whole parse.
        if (++FDepth > DeepestNesting)
            return -1;
        int result = Or();
        if (result >= 0 && Take("?")) {
            const int then = Conditional();
            const int otherwise = then >= 0 && Take(":") ? Conditional() : -1;
            result = otherwise < 0 ? -1 : Node(TOperator::Conditional, result, then, otherwise);
        }
        --FDepth;
        return result;
    }

    int Or()
    {
        return Binary(&TPluralParser::And, {std::pair{QByteArrayView("||"), TOperator::Or}});
    }
    int And()
    {
        return Binary(&TPluralParser::Equality, {std::pair{QByteArrayView("&&"), TOperator::And}});
    }
    int Equality()
    {
        return Binary(&TPluralParser::Relational,
                      {std::pair{QByteArrayView("=="), TOperator::Equal},
                       {QByteArrayView("!="), TOperator::NotEqual}});
    }
    // "<=" and "<" cannot be confused whatever their order in this list, since Take refuses a "<"
    // that has "=" after it.
    int Relational()
    {
        return Binary(&TPluralParser::Additive,
                      {std::pair{QByteArrayView("<="), TOperator::LessOrEqual},
                       {QByteArrayView(">="), TOperator::GreaterOrEqual},
                       {QByteArrayView("<"), TOperator::Less},
                       {QByteArrayView(">"), TOperator::Greater}});
    }
    int Additive()
    {
        return Binary(&TPluralParser::Multiplicative,
                      {std::pair{QByteArrayView("+"), TOperator::Add},
                       {QByteArrayView("-"), TOperator::Subtract}});
    }
    int Multiplicative()
    {
        return Binary(&TPluralParser::Unary, {std::pair{QByteArrayView("*"), TOperator::Multiply},
                                              {QByteArrayView("/"), TOperator::Divide},
                                              {QByteArrayView("%"), TOperator::Modulo}});
    }

    // "!" binds tighter than any binary operator, so "!n*2" is (!n)*2. It calls itself to read
    // "!!n", which is why it counts depth too. There is no unary minus: "-1" fails in Primary.
    int Unary()
    {
        if (!Take("!"))
            return Primary();
        if (++FDepth > DeepestNesting)
            return -1;
        const int operand = Unary();
        --FDepth;
        return operand < 0 ? -1 : Node(TOperator::Not, operand);
    }

    int Primary()
    {
        SkipSpaces();
        // This must come before the reads of FText[FAt] below, which need a character to be there.
        if (FAt >= FText.size())
            return -1;
        if (Take("(")) {
            const int inner = Conditional();
            // The parentheses leave no node of their own; the inner expression's index stands for
            // the group.
            return inner >= 0 && Take(")") ? inner : -1;
        }
        if (FText[FAt] == 'n') {
            ++FAt;
            return Node(TOperator::N);
        }
        if (!IsDigit(FText[FAt]))
            return -1;
        unsigned long value = 0;
        while (FAt < FText.size() && IsDigit(FText[FAt])) {
            const unsigned long digit = static_cast<unsigned long>(FText[FAt] - '0');
            // Tests for overflow before it can happen. With a 32-bit unsigned long, whose largest
            // value is 4294967295, value 429496729 may still take the digit 5, since (4294967295 -
            // 5) / 10 is 429496729. For the digit 6 the bound is 429496728, and the number is
            // refused.
            if (value > (~0UL - digit) / 10)
                return -1; // a number no unsigned long holds
            value = value * 10 + digit;
            ++FAt;
        }
        return Node(TOperator::Number, -1, -1, -1, value);
    }

    QByteArrayView FText;
    TPluralExpression& FExpression;
    qsizetype FAt = 0;
    int FDepth = 0;
};

std::optional<TPluralExpression> TPluralExpression::Parse(QByteArrayView text)
{
    TPluralExpression expression;
    TPluralParser parser(text, expression);
    if (!parser.ParseWhole())
        return std::nullopt;
    return expression;
}

std::optional<unsigned long> TPluralExpression::Evaluate(unsigned long n) const
{
    // A default-constructed expression has no root, and so no form for any n.
    if (FRoot < 0)
        return std::nullopt;
    return Evaluate(FRoot, n);
}

// Computes the subtree under index. A nullopt from any operand that is computed becomes the result
// of the whole.
std::optional<unsigned long> TPluralExpression::Evaluate(int index, unsigned long n) const
{
    const TNode& node = FNodes[std::size_t(index)];
    switch (node.Operator) {
    case TOperator::Number:
        return node.Value;
    case TOperator::N:
        return n;
    case TOperator::Conditional: {
        const auto condition = Evaluate(node.Operands[0], n);
        if (!condition)
            return std::nullopt;
        // Only the chosen branch is computed, so a division by zero in the other one does not
        // matter for this n.
        return Evaluate(node.Operands[*condition != 0 ? 1 : 2], n);
    }
    case TOperator::And:
    case TOperator::Or: {
        // As in C, the right operand is computed only when the left does not decide.
        const auto left = Evaluate(node.Operands[0], n);
        if (!left)
            return std::nullopt;
        // One test for both operators: a nonzero left decides "||" as 1 and a zero left decides
        // "&&" as 0. For n = 0, "n!=0 && 10%n" gives 0 here without reaching the modulo by zero.
        if ((*left != 0) == (node.Operator == TOperator::Or))
            return node.Operator == TOperator::Or ? 1UL : 0UL;
        const auto right = Evaluate(node.Operands[1], n);
        if (!right)
            return std::nullopt;
        return *right != 0 ? 1UL : 0UL;
    }
    default:
        break;
    }
    const auto a = Evaluate(node.Operands[0], n);
    if (!a)
        return std::nullopt;
    // Not has a single operand and its second index is -1, so it must return before Operands[1] is
    // used below.
    if (node.Operator == TOperator::Not)
        return *a == 0 ? 1UL : 0UL;
    const auto b = Evaluate(node.Operands[1], n);
    if (!b)
        return std::nullopt;
    switch (node.Operator) {
    case TOperator::Multiply:
        return *a * *b;
    case TOperator::Divide:
        // Division by zero is undefined in C++, so it is caught before the operator runs and
        // reported as no form.
        return *b == 0 ? std::nullopt : std::optional(*a / *b);
    case TOperator::Modulo:
        return *b == 0 ? std::nullopt : std::optional(*a % *b);
    case TOperator::Add:
        return *a + *b;
    case TOperator::Subtract:
        // Unsigned arithmetic wraps: for n = 1, "n-2" is the largest unsigned long, so "n-2<3" is
        // false.
        return *a - *b;
    case TOperator::Less:
        return *a < *b ? 1UL : 0UL;
    case TOperator::Greater:
        return *a > *b ? 1UL : 0UL;
    case TOperator::LessOrEqual:
        return *a <= *b ? 1UL : 0UL;
    case TOperator::GreaterOrEqual:
        return *a >= *b ? 1UL : 0UL;
    case TOperator::Equal:
        return *a == *b ? 1UL : 0UL;
    case TOperator::NotEqual:
        return *a != *b ? 1UL : 0UL;
    default:
        return std::nullopt;
    }
}

namespace {

// The n msgfmt tries a plural expression on.
constexpr unsigned long LargestCheckedN = 1000;

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && IsSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsSpace(text.back()))
        text.chop(1);
    return text;
}

} // namespace

// Settings may come in any order, names are matched in exact case, and unknown names are skipped.
// When a name is repeated, the last one counts, but a malformed one refuses the value even if a
// good one follows.
std::optional<TPluralForms> TPluralForms::Parse(QByteArrayView value)
{
    std::optional<int> count;
    std::optional<TPluralExpression> expression;
    // "name=value" settings separated by semicolons; an expression holds none.
    for (qsizetype from = 0; from < value.size();) {
        qsizetype end = value.indexOf(';', from);
        if (end < 0)
            end = value.size();
        const QByteArrayView setting = Trimmed(value.sliced(from, end - from));
        // Without a final semicolon end is the size of value, so from passes it and the loop ends.
        from = end + 1;
        // The first "=" splits name from text, so the comparisons of an expression stay whole:
        // "plural=n==1" gives "plural" and "n==1".
        const qsizetype equals = setting.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView name = Trimmed(setting.first(equals));
        const QByteArrayView text = Trimmed(setting.sliced(equals + 1));
        if (name == "nplurals") {
            bool ok = false;
            const int number = text.toInt(&ok);
            if (!ok || number < 1 || number > 100)
                return std::nullopt;
            count = number;
        } else if (name == "plural") {
            expression = TPluralExpression::Parse(text);
            if (!expression)
                return std::nullopt;
        }
    }
    if (!count || !expression)
        return std::nullopt;
    return TPluralForms{*count, std::move(*expression)};
}

// "n!=1" passes. "n>1" fails at once, since it gives form 0 for n = 0 as well.
bool TPluralForms::FormZeroIsSingular() const
{
    for (unsigned long n = 0; n <= LargestCheckedN; ++n) {
        const auto form = Expression.Evaluate(n);
        // The two sides must agree for each n: form 0 exactly when n is 1.
        if (!form || ((*form == 0) != (n == 1)))
            return false;
    }
    return true;
}

// The singular need not be form 0: with two forms and "plural=n==1", n = 1 gives form 1, which is
// returned.
int TPluralForms::SingularForm() const
{
    const auto form = Expression.Evaluate(1);
    // The form is compared as unsigned long before it is narrowed, so the cast below cannot lose
    // anything.
    if (Count < 2 || !form || *form >= static_cast<unsigned long>(Count))
        return -1;
    return int(*form);
}

// With a Count of 2, the expression "n" fails at n = 2, the first form that is out of range.
bool TPluralForms::FitsCount() const
{
    for (unsigned long n = 0; n <= LargestCheckedN; ++n) {
        const auto form = Expression.Evaluate(n);
        if (!form || *form >= static_cast<unsigned long>(Count))
            return false;
    }
    return true;
}
