// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/PoQuickSyntax.h"

#include <algorithm>
#include <QHash>
#include <type_traits>
#include <vector>

namespace {

// libgettextpo builds every message of the file in memory and converts every character it
// reads: some 2 s for a million-line catalogue, several times what opening it takes. Most
// catalogues are written by gettext's own tools in a narrow form, which this scan recognises in
// one pass over the lines; only a text that it cannot prove well-formed is read by
// libgettextpo, which then says what is wrong. The scan accepts a subset of what libgettextpo
// reads without error: any line, escape or order that it does not know sends the text there.
//
// It reads the lines as UTF-16 (a line list: a file just read) or as UTF-8 (the source text as
// it is edited); Unit gives a code unit of either.
char16_t Unit(QStringView text, qsizetype at)
{
    return text[at].unicode();
}

char16_t Unit(QByteArrayView text, qsizetype at)
{
    return static_cast<unsigned char>(text[at]);
}

template <typename View> bool IsBlankAt(View text, qsizetype at)
{
    const char16_t c = Unit(text, at);
    return c == u' ' || c == u'\t';
}

template <typename View> View SkipBlanks(View text)
{
    qsizetype at = 0;
    while (at < text.size() && IsBlankAt(text, at))
        ++at;
    return text.sliced(at);
}

template <typename View> bool StartsWith(View text, QLatin1StringView word)
{
    if (text.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (Unit(text, i) != char16_t(word[i].unicode()))
            return false;
    return true;
}

// Characters beyond ASCII as the encoding of the line has them: UTF-16 pairs whole (a lone
// surrogate stands for a byte of the file that was not UTF-8), UTF-8 well-formed.
bool WellEncoded(QStringView text, qsizetype& at)
{
    const char16_t c = Unit(text, at);
    if (c < 0xD800 || c >= 0xE000)
        return true;
    if (c >= 0xDC00 || at + 1 == text.size() || Unit(text, at + 1) < 0xDC00 ||
        Unit(text, at + 1) >= 0xE000)
        return false;
    ++at;
    return true;
}

bool WellEncoded(QByteArrayView text, qsizetype&)
{
    // The whole line once; the caller needs no more answers after the first.
    return text.isValidUtf8();
}

qsizetype IndexOfQuote(QStringView text, qsizetype from)
{
    return text.indexOf(u'"', from);
}

qsizetype IndexOfQuote(QByteArrayView text, qsizetype from)
{
    return text.indexOf('"', from);
}

// Whether text holds anything but printable ASCII other than the quote and the backslash;
// without branches, the common case of the scan.
template <typename View> bool AllPlain(View text)
{
    unsigned special = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = Unit(text, at);
        special |= unsigned(c < 0x20) | unsigned(c >= 0x7F) | unsigned(c == u'\\');
    }
    return special == 0;
}

// A quoted PO string and nothing but blanks after it: its content between the quotes, as
// written. Only the escapes every PO tool writes; no control characters. A string of these is
// the same message exactly when its written form is the same, so written forms can be compared.
template <typename View> bool ParseString(View text, View& content)
{
    if (text.isEmpty() || Unit(text, 0) != u'"')
        return false;
    // Most strings end at the first quote and hold nothing to look at more closely.
    if (const qsizetype end = IndexOfQuote(text, 1); end > 0) {
        const View inside = text.sliced(1, end - 1);
        if (AllPlain(inside)) {
            content = inside;
            return SkipBlanks(text.sliced(end + 1)).isEmpty();
        }
    }
    bool checked = false;
    for (qsizetype at = 1; at < text.size(); ++at) {
        const char16_t c = Unit(text, at);
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\')
            continue;
        if (c == u'"') {
            content = text.sliced(1, at - 1);
            return SkipBlanks(text.sliced(at + 1)).isEmpty();
        }
        if (c == u'\\') {
            if (++at == text.size())
                return false;
            switch (Unit(text, at)) {
            case u'n':
            case u't':
            case u'r':
            case u'a':
            case u'b':
            case u'f':
            case u'v':
            case u'\\':
            case u'"':
                break;
            default:
                return false;
            }
        } else if (c < 0x20 || c == 0x7F) {
            return false;
        } else if (c >= 0x80) {
            if constexpr (std::is_same_v<View, QByteArrayView>) {
                if (!checked && !WellEncoded(text, at))
                    return false;
                checked = true;
            } else if (!WellEncoded(text, at)) {
                return false;
            }
        }
    }
    return false;
}

enum class TKeyword
{
    None, // a string alone: a continuation
    Msgctxt,
    Msgid,
    MsgidPlural,
    Msgstr,
    MsgstrForm
};

template <typename View> struct TToken
{
    TKeyword Keyword = TKeyword::None;
    int Form = 0;
    View Content;
};

// A keyword with its string, or a string alone, on one line.
template <typename View> bool ParseTokenLine(View text, TToken<View>& token)
{
    text = SkipBlanks(text);
    if (!text.isEmpty() && Unit(text, 0) == u'"') {
        token.Keyword = TKeyword::None;
        return ParseString(text, token.Content);
    }
    qsizetype length = 0;
    if (StartsWith(text, QLatin1StringView("msgctxt"))) {
        token.Keyword = TKeyword::Msgctxt;
        length = 7;
    } else if (StartsWith(text, QLatin1StringView("msgid_plural"))) {
        token.Keyword = TKeyword::MsgidPlural;
        length = 12;
    } else if (StartsWith(text, QLatin1StringView("msgid"))) {
        token.Keyword = TKeyword::Msgid;
        length = 5;
    } else if (StartsWith(text, QLatin1StringView("msgstr["))) {
        token.Keyword = TKeyword::MsgstrForm;
        length = 7;
        int form = 0;
        int digits = 0;
        while (length < text.size() && digits < 3 && Unit(text, length) >= u'0' &&
               Unit(text, length) <= u'9') {
            form = form * 10 + (Unit(text, length++) - u'0');
            ++digits;
        }
        if (digits == 0 || length == text.size() || Unit(text, length) != u']')
            return false;
        ++length;
        token.Form = form;
    } else if (StartsWith(text, QLatin1StringView("msgstr"))) {
        token.Keyword = TKeyword::Msgstr;
        length = 6;
    } else {
        return false;
    }
    if (length == text.size() || !IsBlankAt(text, length))
        return false;
    return ParseString(SkipBlanks(text.sliced(length)), token.Content);
}

// A comment line: anything, but no control character and nothing ill-encoded, which libgettextpo
// reports in comments too. gettext's lexer reads a backslash before a line feed as no break at
// all, so a comment that ends in one takes in the next line.
template <typename View> bool SoundComment(View text)
{
    unsigned special = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = Unit(text, at);
        special |= unsigned(c < 0x20 && c != u'\t') | unsigned(c >= 0x7F);
    }
    if (special == 0)
        return Unit(text, text.size() - 1) != u'\\';
    bool checked = false;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t c = Unit(text, at);
        if (c < 0x20 && c != u'\t')
            return false;
        if (c >= 0x80) {
            if constexpr (std::is_same_v<View, QByteArrayView>) {
                if (!checked && !WellEncoded(text, at))
                    return false;
                checked = true;
            } else if (!WellEncoded(text, at)) {
                return false;
            }
        }
    }
    return text.isEmpty() || Unit(text, text.size() - 1) != u'\\';
}

// The written form of a context or a msgid, whatever lines it is split over: the piece of its
// one line where it has one, otherwise the pieces joined.
template <typename View> class TWritten
{
public:
    void Clear()
    {
        FPieces = 0;
        FFirst = View();
        FJoined.resize(0);
    }
    void Add(View piece)
    {
        if (FPieces == 0)
            FFirst = piece;
        else if (FPieces == 1)
            FJoined.append(FFirst).append(piece);
        else
            FJoined.append(piece);
        ++FPieces;
    }
    size_t Hash(size_t seed) const
    {
        return FPieces <= 1 ? qHash(FFirst, seed) : qHash(View(FJoined), seed);
    }

private:
    int FPieces = 0;
    View FFirst;
    std::conditional_t<std::is_same_v<View, QStringView>, QString, QByteArray> FJoined;
};

template <typename View> class TWellFormedScan
{
public:
    template <typename Lines> bool Scan(const Lines& lines)
    {
        FSeen.reserve(static_cast<size_t>(lines.Count() / 4));
        for (int i = 0; i < lines.Count(); ++i)
            if (!Line(Get(lines, i)))
                return false;
        if (FState != TState::Idle && !EndEntry())
            return false;
        // Sorted once rather than kept in a set: a set's node for each of 170,000 messages
        // costs more than the reading.
        std::sort(FSeen.begin(), FSeen.end());
        return std::adjacent_find(FSeen.begin(), FSeen.end()) == FSeen.end();
    }

private:
    static QStringView Get(const TLineList& lines, int i) { return lines.Get(i); }
    static QByteArrayView Get(const TUtf8Lines& lines, int i) { return lines.Bytes(i); }

    enum class TState
    {
        Idle,
        PreviousContext,
        PreviousMsgid,
        PreviousPlural,
        Context,
        Msgid,
        Plural,
        Msgstr,
        Forms
    };

    bool Complete() const { return FState == TState::Msgstr || FState == TState::Forms; }

    bool Line(View line)
    {
        if (line.isEmpty())
            return true;
        bool obsolete = false;
        bool previous = false;
        const char16_t first = Unit(line, 0);
        if (first == u'#') {
            const char16_t second = line.size() > 1 ? Unit(line, 1) : u'\0';
            if (second == u'~') {
                obsolete = true;
                line = line.sliced(2);
                if (!line.isEmpty() && Unit(line, 0) == u'|') {
                    previous = true;
                    line = line.sliced(1);
                }
                if (SkipBlanks(line).isEmpty())
                    return true;
            } else if (second == u'|') {
                previous = true;
                line = line.sliced(2);
            } else {
                // A comment ends an entry; inside one it is a syntax error.
                if (!SoundComment(line) || (FState != TState::Idle && !EndEntry()))
                    return false;
                return true;
            }
        } else if (first == u' ' || first == u'\t') {
            const View rest = SkipBlanks(line);
            if (rest.isEmpty())
                return true;
            // Where a comment may begin after blanks is the lexer's business.
            if (Unit(rest, 0) == u'#')
                return false;
        }
        TToken<View> token;
        if (!ParseTokenLine(line, token))
            return false;
        return previous ? Previous(token, obsolete) : Current(token, obsolete);
    }

    // A line that begins a new entry.
    bool Begin(bool obsolete)
    {
        if (FState != TState::Idle && !EndEntry())
            return false;
        FObsolete = obsolete;
        FContext.Clear();
        FMsgid.Clear();
        return true;
    }

    bool EndEntry()
    {
        if (!Complete())
            return false;
        FState = TState::Idle;
        // A repeated value is a duplicate message definition or, rarely, two messages that
        // hash alike: either way libgettextpo decides. A message without a context and one
        // with an empty context count as the same here.
        FSeen.push_back(FMsgid.Hash(FContext.Hash(0x04)));
        return true;
    }

    bool Previous(const TToken<View>& token, bool obsolete)
    {
        switch (token.Keyword) {
        case TKeyword::Msgctxt:
            if (!Begin(obsolete))
                return false;
            FState = TState::PreviousContext;
            return true;
        case TKeyword::Msgid:
            if (FState == TState::PreviousContext) {
                FState = TState::PreviousMsgid;
                return obsolete == FObsolete;
            }
            if (!Begin(obsolete))
                return false;
            FState = TState::PreviousMsgid;
            return true;
        case TKeyword::MsgidPlural:
            if (FState != TState::PreviousMsgid || obsolete != FObsolete)
                return false;
            FState = TState::PreviousPlural;
            return true;
        case TKeyword::None:
            return obsolete == FObsolete &&
                   (FState == TState::PreviousContext || FState == TState::PreviousMsgid ||
                    FState == TState::PreviousPlural);
        default:
            return false;
        }
    }

    bool AfterPrevious() const
    {
        return FState == TState::PreviousMsgid || FState == TState::PreviousPlural;
    }

    bool Current(const TToken<View>& token, bool obsolete)
    {
        if (AfterPrevious() && token.Keyword != TKeyword::Msgctxt &&
            token.Keyword != TKeyword::Msgid)
            return false;
        const bool sameEntry = obsolete == FObsolete;
        switch (token.Keyword) {
        case TKeyword::Msgctxt:
            if (AfterPrevious()) {
                if (!sameEntry)
                    return false;
            } else if (!Begin(obsolete)) {
                return false;
            }
            FState = TState::Context;
            FContext.Add(token.Content);
            return true;
        case TKeyword::Msgid:
            if (FState == TState::Context || AfterPrevious()) {
                if (!sameEntry)
                    return false;
            } else if (!Begin(obsolete)) {
                return false;
            }
            FState = TState::Msgid;
            FMsgid.Add(token.Content);
            return true;
        case TKeyword::MsgidPlural:
            if (FState != TState::Msgid || !sameEntry)
                return false;
            FState = TState::Plural;
            return true;
        case TKeyword::Msgstr:
            if (FState != TState::Msgid || !sameEntry)
                return false;
            FState = TState::Msgstr;
            return true;
        case TKeyword::MsgstrForm:
            if (!sameEntry)
                return false;
            if (FState == TState::Plural && token.Form == 0) {
                FState = TState::Forms;
                FForm = 0;
                return true;
            }
            if (FState == TState::Forms && token.Form == FForm + 1) {
                ++FForm;
                return true;
            }
            return false;
        case TKeyword::None:
            if (!sameEntry || FState == TState::Idle || FState == TState::PreviousContext)
                return false;
            if (FState == TState::Context)
                FContext.Add(token.Content);
            else if (FState == TState::Msgid)
                FMsgid.Add(token.Content);
            return true;
        }
        return false;
    }

    TState FState = TState::Idle;
    bool FObsolete = false;
    int FForm = 0;
    TWritten<View> FContext;
    TWritten<View> FMsgid;
    std::vector<size_t> FSeen;
};

} // namespace

bool PoSyntaxProvedSound(const TUtf8Lines& text)
{
    return TWellFormedScan<QByteArrayView>().Scan(text);
}

bool PoSyntaxProvedSound(const TLineList& lines)
{
    return TWellFormedScan<QStringView>().Scan(lines);
}
