// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/CodeShield.h"

#include <algorithm>
#include <QRegularExpression>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TCodeRule
{
    const char* Kind;
    const char* Pattern;
};

// What a translator keeps verbatim, one kind a row. Where two kinds could start at the same
// character, the row above wins; the leftmost piece always wins. No pattern takes a full stop,
// comma or closing bracket at its end, so the sentence's punctuation stays in the text.
constexpr TCodeRule CodeRules[] = {
    // Runs of PO escapes: \n, \t, \", \\, octal and hexadecimal ones.
    {"escape", R"((?:\\(?:[0-7]{1,3}|x[0-9A-Fa-f]{1,2}|.))+)"},
    {"url", R"(\b(?:(?:https?|ftps?|file|git|ssh|sftp)://|www\.)[^\s<>"'\\]*[^\s<>"'\\.,;:!?)\]])"},
    {"email", R"(\b[A-Za-z0-9][A-Za-z0-9._+-]*@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)+\b)"},
    // -n, --width, --width=WIDTH, --color[=WHEN], and an upper-case metavariable after a space
    // (-o FILE).
    {"option",
     R"((?<![\w\-])(?:--[A-Za-z0-9][A-Za-z0-9_-]*|-[A-Za-z0-9?][A-Za-z0-9]*)(?:=[A-Za-z0-9_-]+|\[=[A-Za-z0-9_-]+\])?(?: [A-Z][A-Z0-9_]+(?![\w'])|(?![\w])))"},
    // /etc/passwd, ~/.config, ./configure, ../po
    {"path", R"((?<![\w.~/\-])(?:~|\.\.?)?(?:/\.?[A-Za-z0-9_+~-]+(?:\.[A-Za-z0-9_+~-]+)*)+/?)"},
    {"tag", R"(</?[A-Za-z][A-Za-z0-9:._-]*(?:\s[^<>]*)?/?>)"},
    {"entity", R"(&(?:[A-Za-z][A-Za-z0-9]*|#[0-9]+|#[xX][0-9A-Fa-f]+);)"},
    {"placeholder",
     R"(\{[A-Za-z_][A-Za-z0-9_.]*(?:![rsa])?(?::[^{}\s]*)?\}|\{[0-9]+\}|%\([A-Za-z_][A-Za-z0-9_]*\)[-+ #0]*(?:\*|[0-9]+)?(?:\.(?:\*|[0-9]+))?[hlL]?[diouxXeEfFgGcrsa])"},
    // A command line between quotes, 'git pull', `popd +1', \"apt list --upgradable\": a
    // lower-case program word, then its arguments (options, lower-case words, metavariables,
    // paths); the quotes stay in the text. Whether it is a command or quoted prose ('quick
    // substitution') is judged after the match.
    {"command",
     R"((?<=(?<![\w])'|`|\\"|‘|“)[a-z][a-z0-9]*(?:[-_.+][a-z0-9]+)*(?: (?:[-+]{1,2}[A-Za-z0-9][A-Za-z0-9_-]*(?:=[^\s'"`\\]+)?|[a-z0-9][a-z0-9._/:@=-]*|[A-Z][A-Z0-9_]+(?:=[A-Z0-9_]+)?|<[^<>\s'"`\\]+>|\[[^\[\]'"`\\]+\]|[~./][^\s'"`\\]*|\.\.\.)(?:\.\.\.)?)+(?=(?:'|`|\\"|’|”)(?![\w])))"},
    // FILE, NUM, LC_ALL, ARGP_HELP_FMT: two characters or more, not glued to other letters.
    {"name", R"((?<![\w'\-])[A-Z][A-Z0-9_]+(?![\w']))"},
    // The names of a program's own functions and variables: wait_for, xtrace_set,
    // shell_input_line_size, x86_64. Lower-case first, so that a label's accelerator ("Save
    // _As", "Pr_eferences") stays a word.
    {"identifier", R"((?<![\w\-])_*[a-z][a-z0-9]*(?:_+[A-Za-z0-9]+)+_*(?![\w]))"},
};

// Programs whose name alone, before plain lower-case words, makes a command ('git pull', 'apt
// upgrade'): names that are no English words, so that quoted prose ('make it so', 'go ahead')
// stays prose.
constexpr const char* ProgramWords[] = {
    "apt", "cargo", "cd",         "dnf",     "dpkg",      "flatpak", "git",
    "gpg", "hg",    "journalctl", "kubectl", "npm",       "pip",     "pip3",
    "rpm", "ssh",   "sudo",       "svn",     "systemctl", "yum",     "zypper",
};

// The shell's reserved words that start a line of code in a help text's example
// ("\twhile (( EXP2 )); do", "\tdone").
constexpr const char* ShellWords[] = {
    "case",     "do", "done", "elif",   "else", "esac", "fi",    "for",
    "function", "if", "in",   "select", "then", "time", "until", "while",
};

// Words that English writes in capitals for emphasis or as a label; a capitalised word that is
// one of them, or stands beside one of them, belongs to a sentence and is translated.
constexpr const char* EmphasisWords[] = {
    "A",      "ALL",    "ALWAYS",  "AN",    "AND",  "ANY",    "ARE",     "AS",        "AT",
    "BE",     "BEFORE", "AFTER",   "BOTH",  "BUT",  "BY",     "CAN",     "CANNOT",    "CAUTION",
    "DANGER", "DO",     "DOES",    "DON",   "EACH", "EITHER", "ERROR",   "EVER",      "EVERY",
    "FATAL",  "FOR",    "FROM",    "HAS",   "HAVE", "HERE",   "IF",      "IMPORTANT", "IN",
    "INTO",   "IS",     "IT",      "MAY",   "MORE", "MUST",   "NEITHER", "NEVER",     "NEW",
    "NO",     "NONE",   "NOR",     "NOT",   "NOTE", "NOTICE", "NOW",     "OF",        "OFF",
    "OK",     "ON",     "ONE",     "ONLY",  "OR",   "OTHER",  "OUT",     "OVER",      "PLEASE",
    "REALLY", "SAME",   "SHOULD",  "SO",    "SOME", "STOP",   "SURE",    "THAN",      "THAT",
    "THE",    "THEN",   "THERE",   "THESE", "THIS", "THOSE",  "TO",      "TOO",       "UNDER",
    "UP",     "VERY",   "WARNING", "WAS",   "WE",   "WERE",   "WHAT",    "WHEN",      "WHERE",
    "WILL",   "WITH",   "WITHOUT", "YES",   "YOU",  "YOUR",
};

bool IsEmphasisWord(QStringView word)
{
    for (const char* emphasis : EmphasisWords)
        if (word == QLatin1StringView(emphasis))
            return true;
    return false;
}

bool IsCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// The capitalised word that ends just before index, or the one that starts at index.
QStringView CapitalWordBefore(const QString& text, qsizetype index)
{
    qsizetype start = index;
    while (start > 0 && IsCapital(text[start - 1]))
        --start;
    return QStringView(text).sliced(start, index - start);
}

QStringView CapitalWordAt(const QString& text, qsizetype index)
{
    qsizetype end = index;
    while (end < text.size() && IsCapital(text[end]))
        ++end;
    return QStringView(text).sliced(index, end - index);
}

// A capitalised word that is code, not emphasis: not one of the words above, and neither of its
// neighbours across a single space is one either ("DO NOT EDIT THIS FILE" is a sentence).
bool IsCodeName(const QString& text, qsizetype start, qsizetype end)
{
    if (IsEmphasisWord(QStringView(text).sliced(start, end - start)))
        return false;
    if (start >= 2 && text[start - 1] == u' ' && IsEmphasisWord(CapitalWordBefore(text, start - 1)))
        return false;
    if (end + 1 < text.size() && text[end] == u' ' && IsEmphasisWord(CapitalWordAt(text, end + 1)))
        return false;
    return true;
}

bool IsOneOf(QStringView word, const auto& table)
{
    for (const char* entry : table)
        if (word == QLatin1StringView(entry))
            return true;
    return false;
}

// A quoted run of lower-case words that is a command line, not prose: its program holds more
// than letters (apt-get, python3), an argument is code (an option, a metavariable, a path, a
// bracketed argument, a name with a hyphen, digit or dot such as 'man apt-cdrom'), or the
// program is a well-known one. A prose pair such as 'quick substitution' has none of them.
bool IsQuotedCommand(QStringView command)
{
    const qsizetype space = command.indexOf(u' ');
    const QStringView program = command.first(space);
    for (const QChar c : program)
        if (!(c >= u'a' && c <= u'z'))
            return true;
    for (const QStringView argument : command.sliced(space + 1).split(u' ')) {
        if (argument.isEmpty())
            continue;
        if (QStringView(u"-+<[~./").contains(argument.front()))
            return true;
        for (const QChar c : argument)
            if (!(c >= u'a' && c <= u'z'))
                return true;
    }
    return IsOneOf(program, ProgramWords);
}

QString ShellWordsPattern()
{
    QString words;
    for (const char* word : ShellWords)
        words += (words.isEmpty() ? u"(?:"_s : u"|"_s) + QLatin1StringView(word);
    return words + uR"()(?![\w\-']))"_s;
}

// A reserved word and the rest of its line, up to the next line break escape or the end of
// the text ("\\n" there is a backslash and an n).
const QRegularExpression& ShellLinePattern()
{
    static const QRegularExpression pattern(ShellWordsPattern() + uR"(((?:[^\\]|\\[^n])*))"_s);
    return pattern;
}

// What makes the rest of such a line code: nothing at all, an arithmetic or conditional
// bracket, or a semicolon before the next reserved word or the line's end. A wrapped
// description ("\t\tthen vi", "\tfor directories given") has none of them.
const QRegularExpression& ShellSyntaxPattern()
{
    static const QRegularExpression pattern(uR"(^\s*$|\(\(|\[\[|;\s*(?:$|)"_s +
                                            ShellWordsPattern() + u')');
    return pattern;
}

// The end of the line of shell code that starts at from, right after a tab escape, or -1 when
// the line is prose: a help text indents its examples and its wrapped descriptions alike.
qsizetype ShellLineEnd(const QString& text, qsizetype from)
{
    const QRegularExpressionMatch match = ShellLinePattern().match(
        text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch() || !ShellSyntaxPattern().match(match.capturedView(1)).hasMatch())
        return -1;
    // The blanks before the line break stay in the text.
    qsizetype end = match.capturedEnd();
    while (end > from && text[end - 1] == u' ')
        --end;
    return end;
}

const QRegularExpression& CodePattern()
{
    static const QRegularExpression pattern = [] {
        QString joined;
        for (const TCodeRule& rule : CodeRules) {
            if (!joined.isEmpty())
                joined += u'|';
            joined += u"(?<"_s + QLatin1StringView(rule.Kind) + u'>' +
                      QLatin1StringView(rule.Pattern) + u')';
        }
        QRegularExpression expression(joined, QRegularExpression::UseUnicodePropertiesOption);
        if (!expression.isValid())
            qFatal("code pattern at %d: %s", int(expression.patternErrorOffset()),
                   qPrintable(expression.errorString()));
        expression.optimize();
        return expression;
    }();
    return pattern;
}

struct TPiece
{
    qsizetype Start;
    qsizetype End;
};

// The length of the run of escapes that starts at from, which may be 0.
qsizetype EscapeRun(const QString& text, qsizetype from)
{
    qsizetype i = from;
    while (i + 1 < text.size() && text[i] == u'\\')
        i += 2;
    return i - from;
}

// Head and tail: escapes are read from the start of the text in pairs, so that the "\\n" of a
// PO string ends in the letter n, not in an escape.
void TakeEnds(QString& text, TShieldedCode& shielded)
{
    const qsizetype head = EscapeRun(text, 0);
    qsizetype tail = text.size();
    for (qsizetype i = head; i < text.size();) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const qsizetype run = EscapeRun(text, i);
            if (i + run == text.size()) {
                tail = i;
                break;
            }
            i += run;
        } else
            ++i;
    }
    if (head >= tail)
        return; // nothing but escapes: they are shielded inside the text instead
    shielded.Head = text.first(head);
    shielded.Tail = text.sliced(tail);
    text = text.sliced(head, tail - head);
}

// A tab escape glued to the shell's word that starts a line of code ("\twhile (( EXP2 )); do")
// makes one piece with the whole line: the word is no English word there, and the page would
// translate it ("\tmientras"). The pieces found inside the line join it. atStart: the text
// starts such a line, its tab kept out as the head.
void JoinShellLines(const QString& text, bool atStart, std::vector<TPiece>& pieces)
{
    std::vector<TPiece> joined;
    auto join = [&](TPiece line, std::size_t& next) {
        while (next < pieces.size() && pieces[next].Start < line.End)
            line.End = std::max(line.End, pieces[next++].End);
        joined.push_back(line);
    };
    std::size_t next = 0;
    if (atStart)
        if (const qsizetype end = ShellLineEnd(text, 0); end > 0)
            join({0, end}, next);
    while (next < pieces.size()) {
        const TPiece piece = pieces[next++];
        const QStringView span = QStringView(text).sliced(piece.Start, piece.End - piece.Start);
        // A run of escapes is read in pairs: one that ends in "\t" ends in a tab.
        if (span.startsWith(u'\\') && span.endsWith(u"\\t"))
            if (const qsizetype end = ShellLineEnd(text, piece.End); end > piece.End) {
                join({piece.Start, end}, next);
                continue;
            }
        joined.push_back(piece);
    }
    pieces.swap(joined);
}

bool IsMarker(QChar c, QLatin1StringView markers)
{
    return markers.contains(c);
}

// Drops every piece that touches a space-separated run holding a marker outside the pieces,
// again until none is dropped: a dropped piece's own markers count from then on.
void DropPiecesNearMarkers(const QString& text, QLatin1StringView markers,
                           std::vector<TPiece>& pieces)
{
    for (bool dropped = true; dropped;) {
        dropped = false;
        std::vector<bool> covered(std::size_t(text.size()), false);
        for (const TPiece& piece : pieces)
            for (qsizetype i = piece.Start; i < piece.End; ++i)
                covered[std::size_t(i)] = true;
        std::vector<bool> dirty(std::size_t(text.size()), false);
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = text.indexOf(u' ', start);
            if (end < 0)
                end = text.size();
            bool marked = false;
            for (qsizetype i = start; i < end && !marked; ++i)
                marked = IsMarker(text[i], markers) && !covered[std::size_t(i)];
            for (qsizetype i = start; i < end; ++i)
                dirty[std::size_t(i)] = marked;
            start = end + 1;
        }
        std::vector<TPiece> kept;
        for (const TPiece& piece : pieces) {
            bool touches = false;
            for (qsizetype i = piece.Start; i < piece.End && !touches; ++i)
                touches = dirty[std::size_t(i)];
            if (touches)
                dropped = true;
            else
                kept.push_back(piece);
        }
        pieces.swap(kept);
    }
}

} // namespace

QString CodeToken(int n)
{
    return TPlaceholder{n, true, {}}.Token();
}

TShieldedCode ShieldCode(QString& text, QLatin1StringView markers)
{
    TShieldedCode shielded;
    // The ill-formed bytes that a source file may keep reach the text as lone surrogates, which
    // the pattern cannot be run on: such a message is left to the placeholder protection.
    if (!QStringView(text).isValidUtf16())
        return shielded;
    TakeEnds(text, shielded);

    std::vector<TPiece> pieces;
    QRegularExpressionMatchIterator matches = CodePattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const TPiece piece{match.capturedStart(), match.capturedEnd()};
        if (match.capturedStart(u"name") >= 0 && !IsCodeName(text, piece.Start, piece.End))
            continue;
        if (match.capturedStart(u"command") >= 0 && !IsQuotedCommand(match.capturedView()))
            continue;
        // A message that is nothing but an identifier is a syntax's metavariable shown on its
        // own ("table_name" in a database's help), which translators translate.
        if (match.capturedStart(u"identifier") == 0 && piece.End == text.size())
            continue;
        pieces.push_back(piece);
    }
    JoinShellLines(text, shielded.Head.endsWith(u"\\t"), pieces);
    DropPiecesNearMarkers(text, markers, pieces);
    if (pieces.empty())
        return shielded;

    QString changed;
    changed.reserve(text.size() + qsizetype(pieces.size()) * 4);
    qsizetype done = 0;
    for (const TPiece& piece : pieces) {
        TPlaceholder placeholder{
            int(shielded.Placeholders.size()) + 1, true,
            QStringView(text).sliced(piece.Start, piece.End - piece.Start).toString()};
        changed += QStringView(text).sliced(done, piece.Start - done);
        changed += placeholder.Token();
        shielded.Placeholders.append(std::move(placeholder));
        done = piece.End;
    }
    changed += QStringView(text).sliced(done);
    text = std::move(changed);
    return shielded;
}
