// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TPoLexer.h"

#include <QColor>
#include <Qsci/qsciscintilla.h>
#include <QSet>

namespace {

// The AWK word classes. In PO text outside comments and strings only msgid, msgstr and their
// relatives occur, so these lists only matter for text a translator types by hand.
const QSet<QByteArray>& ReservedWords()
{
    // Built once, on the first call, and shared by later ones. The lookup is case-sensitive and
    // takes the whole word: "BEGIN" matches, "begin" does not.
    static const QSet<QByteArray> words{"BEGIN",    "END",   "function", "func",  "if",
                                        "else",     "while", "for",      "do",    "break",
                                        "continue", "next",  "nextfile", "exit",  "return",
                                        "delete",   "in",    "getline",  "print", "printf"};
    return words;
}

const QSet<QByteArray>& BuiltInFunctions()
{
    static const QSet<QByteArray> words{
        "atan2",  "cos",     "exp",     "int",    "log",   "rand",  "sin",     "sqrt",
        "srand",  "gsub",    "index",   "length", "match", "split", "sprintf", "sub",
        "substr", "tolower", "toupper", "system", "close", "fflush"};
    return words;
}

const QSet<QByteArray>& SpecialVariables()
{
    static const QSet<QByteArray> words{"ARGC",    "ARGV", "CONVFMT", "ENVIRON", "FILENAME", "FNR",
                                        "FS",      "NF",   "NR",      "OFMT",    "OFS",      "ORS",
                                        "RLENGTH", "RS",   "RSTART",  "SUBSEP"};
    return words;
}

bool IsWordStart(char c)
{
    // Only ASCII letters count. The bytes of a multi-byte UTF-8 character match none of these
    // classes, so StyleLine leaves them in the default style.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordPart(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSymbol(char c)
{
    // The double quote, the apostrophe and # are absent because StyleLine handles them before it
    // asks for symbols.
    static const QByteArray symbols = QByteArrayLiteral("!$%&()*+,-./:;<=>?@[\\]^{|}~");
    return symbols.contains(c);
}

} // namespace

TPoLexer::TPoLexer(const QFont& font, QObject* parent) : QsciLexerCustom(parent), FFont(font) {}

const char* TPoLexer::language() const
{
    return "PO";
}

QString TPoLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case String:
        return QStringLiteral("String");
    case Symbol:
        return QStringLiteral("Symbol");
    case ReservedWord:
        return QStringLiteral("Reserved word");
    case BuiltInFunction:
        return QStringLiteral("Built-in function");
    case SpecialVariable:
        return QStringLiteral("Special variable");
    case Identifier:
        return QStringLiteral("Identifier");
    case Number:
        return QStringLiteral("Number");
    default:
        // An empty name is how a QsciLexer says that a style number is not in use, so a new style
        // needs a case here too.
        return {};
    }
}

QColor TPoLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment:
        return QColor(0, 0, 255);
    case String:
        return QColor(0, 128, 128);
    case ReservedWord:
        return QColor(128, 0, 255);
    case BuiltInFunction:
        return QColor(128, 128, 64);
    case SpecialVariable:
        return QColor(255, 128, 0);
    // Symbols, identifiers, numbers and plain text all come out black; among them only symbols
    // stand apart, by the bold face defaultFont gives them.
    default:
        return QColor(Qt::black);
    }
}

QColor TPoLexer::defaultPaper(int) const
{
    return QColor(Qt::white);
}

QFont TPoLexer::defaultFont(int style) const
{
    QFont font = FFont;
    font.setBold(style == Symbol || style == ReservedWord || style == BuiltInFunction ||
                 style == SpecialVariable);
    return font;
}

// Returns one style byte for each byte of line, which must hold no line break. It scans from left
// to right, and each token moves i past its end, so a # inside a closed string never starts a
// comment. For msgid "a", bytes 0 to 4 become Identifier, byte 5 stays Default and bytes 6 to 8
// become String.
QByteArray TPoLexer::StyleLine(const QByteArray& line)
{
    QByteArray styles(line.size(), char(Default));
    const int length = line.size();
    int i = 0;
    auto fill = [&](int from, int to, TStyle style) {
        for (int k = from; k < to; ++k)
            styles[k] = char(style);
    };
    while (i < length) {
        const char c = line[i];
        if (c == '#') {
            fill(i, length, Comment);
            break;
        }
        if (c == '"' || c == '\'') {
            // A string runs to the next double quote not preceded by a backslash on this line;
            // without one the rest of the line stays plain.
            int close = -1;
            // In "a\"b" the quote at index 3 follows a backslash and is passed over; the one at
            // index 5 closes the string, so bytes 0 to 5 are styled.
            for (int k = i + 1; k < length; ++k) {
                if (line[k] == '"' && line[k - 1] != '\\') {
                    close = k;
                    break;
                }
            }
            if (close < 0)
                break;
            fill(i, close + 1, String);
            i = close + 1;
            continue;
        }
        // Words are tested before digits, and a word may contain digits: x86 is one identifier,
        // while 86x gives the number 86 and then the identifier x.
        if (IsWordStart(c)) {
            int k = i;
            while (k < length && IsWordPart(line[k]))
                ++k;
            const QByteArray word = line.mid(i, k - i);
            // The three lists share no word, so the order of the tests does not affect the result.
            TStyle style = Identifier;
            if (ReservedWords().contains(word))
                style = ReservedWord;
            else if (BuiltInFunctions().contains(word))
                style = BuiltInFunction;
            else if (SpecialVariables().contains(word))
                style = SpecialVariable;
            fill(i, k, style);
            i = k;
            continue;
        }
        if (IsDigit(c)) {
            int k = i;
            // Any run of digits and dots counts as one number, so 1.2.3 is a single token. A
            // leading dot is styled as a symbol instead.
            while (k < length && (IsDigit(line[k]) || line[k] == '.'))
                ++k;
            fill(i, k, Number);
            i = k;
            continue;
        }
        if (IsSymbol(c))
            styles[i] = char(Symbol);
        // Reached for symbols, blanks and other bytes alike; the branches above move i themselves
        // and continue.
        ++i;
    }
    return styles;
}

// Scintilla asks for a range of bytes that may begin in the middle of a line. The range is widened
// back to that line's start, split into lines for StyleLine, and the collected styles are handed
// over together.
void TPoLexer::styleText(int start, int end)
{
    QsciScintilla* scintilla = editor();
    // editor() is null while the lexer is attached to no editor.
    if (!scintilla || end <= start)
        return;
    // Styling is line-local, so restarting at the first requested line's start is always right.
    const long firstLine = scintilla->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start);
    const long from = scintilla->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine);
    QByteArray bytes(end - from, '\0');
    // Scintilla writes a terminating NUL after the text; it lands on the extra byte QByteArray
    // keeps beyond its size.
    scintilla->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, from, long(end), bytes.data());
    // The whole range is styled in one call: scrolling to the end of a large catalogue styles
    // everything before it at once.
    QByteArray styles(bytes.size(), char(Default));
    qsizetype lineStart = 0;
    while (lineStart < bytes.size()) {
        qsizetype lineEnd = lineStart;
        // Either break character ends a line. With CRLF the LF then counts as an empty line of its
        // own, which is harmless, and the break bytes keep the default style.
        while (lineEnd < bytes.size() && bytes[lineEnd] != '\n' && bytes[lineEnd] != '\r')
            ++lineEnd;
        const QByteArray line = StyleLine(bytes.mid(lineStart, lineEnd - lineStart));
        // StyleLine returns as many bytes as it was given, so the copy fits exactly over the
        // line's place in the range.
        std::copy(line.cbegin(), line.cend(), styles.begin() + lineStart);
        lineStart = lineEnd + 1;
    }
    // Styling must begin at from, not start, because the first style byte belongs to the widened
    // range; starting elsewhere would shift every colour.
    startStyling(int(from));
    scintilla->SendScintilla(QsciScintilla::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles.size()),
                             styles.constData());
}
