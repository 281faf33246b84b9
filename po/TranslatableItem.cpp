// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/TranslatableItem.h"

#include "po/CodeShield.h"
#include "text/FindUnits.h"

using namespace Qt::StringLiterals;

namespace {
bool IsWordEnd(QChar c)
{
    return c == u' ' || c == u'!' || c == u',' || c == u'.' || c == u'?';
}

// The characters that mark a placeholder word.
constexpr QLatin1StringView Markers = "$@%*{"_L1;

bool IsMarker(QChar c)
{
    for (const char marker : Markers)
        if (c == QLatin1Char(marker))
            return true;
    return false;
}

// The full stops a page may end a sentence with in place of the "." it was sent: the ASCII
// one, the ideographic, full-width and half-width ones of Chinese and Japanese, the danda of
// the Indic scripts, the Urdu, Ethiopic, Armenian, Myanmar, Khmer and Mongolian ones. Question
// and exclamation marks are no full stops: a page that turns the sentence into a question keeps
// its own punctuation.
bool IsFullStop(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case 0x3002: // 。 ideographic full stop
    case 0xFF0E: // ． full-width full stop
    case 0xFF61: // ｡ half-width ideographic full stop
    case 0x0964: // । Devanagari danda (Hindi, Bengali, Marathi, Nepali...)
    case 0x06D4: // ۔ Arabic full stop (Urdu)
    case 0x1362: // ። Ethiopic full stop (Amharic)
    case 0x0589: // ։ Armenian full stop
    case 0x104B: // ။ Myanmar section mark
    case 0x17D4: // ។ Khmer sign khan
    case 0x1803: // ᠃ Mongolian full stop
        return true;
    default:
        return false;
    }
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// True when the full stop at index dot is the precision dot of a printf conversion, as in
// "%.2f", "%5.1f", "%.*s" or "%1$-8.3s". Cutting the conversion there would leave ".2f" outside
// the token, where a translator may change it, and msgfmt -c then rejects the catalogue; the same
// holds for the named conversions of Python ("%(value).1f"). A full
// stop after a complete conversion ("%s.") still ends the word.
bool IsPrecisionDot(const QString& text, qsizetype dot)
{
    // Backwards from the dot: optional width (digits or '*'), flags, optional "n$", then '%'.
    qsizetype i = dot - 1;
    if (i >= 0 && text[i] == u'*')
        --i;
    else
        while (i >= 0 && IsDigit(text[i]))
            --i;
    while (i >= 0 && (text[i] == u'-' || text[i] == u'+' || text[i] == u'#' || text[i] == u'0' ||
                      text[i] == u'\''))
        --i;
    if (i >= 0 && text[i] == u')') {
        // A named conversion, "%(value).1f": the name reaches back to its parenthesis.
        const qsizetype open = text.lastIndexOf(u'(', i);
        if (open < 1)
            return false;
        i = open - 1;
    } else if (i >= 0 && text[i] == u'$') {
        --i;
        qsizetype digits = 0;
        while (i >= 0 && IsDigit(text[i])) {
            --i;
            ++digits;
        }
        if (digits == 0)
            return false;
    }
    if (i < 0 || text[i] != u'%')
        return false;
    // A "%%" before is a literal percent sign, not the start of a conversion.
    qsizetype percents = 0;
    for (qsizetype k = i; k >= 0 && text[k] == u'%'; --k)
        ++percents;
    if (percents % 2 == 0)
        return false;

    // Forwards from the dot: precision, length modifiers, then the conversion letter.
    qsizetype j = dot + 1;
    if (j < text.size() && text[j] == u'*')
        ++j;
    else
        while (j < text.size() && IsDigit(text[j]))
            ++j;
    while (j < text.size() && QStringView(u"hlLqjzt").contains(text[j]))
        ++j;
    return j < text.size() && QStringView(u"diouxXeEfFgGaAcsprn").contains(text[j]);
}

bool EndsWord(const QString& text, qsizetype index)
{
    const QChar c = text[index];
    return IsWordEnd(c) && !(c == u'.' && IsPrecisionDot(text, index));
}

// Index of the first marker character at or after from, or the text's size.
qsizetype NextMarker(const QString& text, qsizetype from)
{
    return FindFirstOf(text, from, Markers);
}

// The start of the word that holds the character at index, looking back no further than from
// (a word start).
qsizetype WordStart(const QString& text, qsizetype from, qsizetype index)
{
    for (qsizetype q = index; q > from; --q)
        if (EndsWord(text, q - 1))
            return q;
    return from;
}
} // namespace

TTranslatableItem::TTranslatableItem(QString text, bool intelligent, bool keepCode)
    : FText(std::move(text)), FIntelligent(intelligent)
{
    if (!FIntelligent)
        return;
    // The text's own copy, with room for the full stop that may be added.
    FText.reserve(FText.size() + 1);
    TShieldedCode code;
    if (keepCode)
        code = ShieldCode(FText, Markers);
    ProtectPlaceholders();
    if (keepCode) {
        FPlaceholders.append(std::move(code.Placeholders));
        FKeptHeadSize = int(code.Head.size());
        FKeptEnds = code.Head + code.Tail;
    }
    FText.remove(u'&');
    if (FText.size() < 2) {
        FBracketed = true;
        FText = u'[' + FText + u']';
    } else if (FText.front().isUpper() && FText.back() != u'.' && FText.back() != u'?' &&
               FText.back() != u'!') {
        FPeriodAdded = true;
        FText += u'.';
    }
    // Items live as long as the work list, a hundred thousand and more of them for a large
    // catalogue: the room that growing the text left over is given back.
    if (FText.capacity() > FText.size() + 8)
        FText.squeeze();
}

// Every word (the characters since the previous word end) that holds a marker character is
// swapped for the next numbered token, and the scan starts again on the changed text. Each
// token removes at least one marker and holds none, so the scan ends.
//
// Starting again at the changed word rather than at the first character gives the same result:
// every word before it was looked at already and holds no marker, and the token changes nothing
// before the word. For the same reason the scan goes straight from a word start to the word of
// the next marker: the words in between hold none and change nothing.
void TTranslatableItem::ProtectPlaceholders()
{
    qsizetype start = 0; // index of the first character of the current word
    qsizetype p = 0;     // 1-based position of the last character taken; 0 is before the first
    bool marked = false; // the current word holds a marker character
    while (p < FText.size()) {
        if (p == start && !marked) {
            const qsizetype marker = NextMarker(FText, p);
            if (marker == FText.size())
                return;
            start = p = WordStart(FText, p, marker);
        }
        // Characters that neither mark nor end a word change nothing, unless the text ends
        // with them: most of a message is passed over here.
        const QChar* text = std::as_const(FText).constData();
        const qsizetype size = FText.size();
        while (p + 1 < size && !IsMarker(text[p]) && !IsWordEnd(text[p]))
            ++p;
        ++p;
        const QChar c = text[p - 1];
        marked = marked || IsMarker(c);
        const bool last = p == size;
        if (!(last || EndsWord(FText, p - 1)))
            continue;
        if (marked) {
            const QStringView word = QStringView(FText).sliced(start, p - start);
            const QStringView span = last ? word : word.chopped(1);
            TPlaceholder placeholder{int(FPlaceholders.size()) + 1, false, span.toString()};
            const QString token = placeholder.Token();
            const qsizetype at = FText.indexOf(placeholder.Span);
            FText.replace(at, placeholder.Span.size(), token);
            FPlaceholders.append(std::move(placeholder));
            p = at == start ? start : 0;
            marked = false;
        }
        start = p;
    }
}

QString TTranslatableItem::GetTranslatedText()
{
    if (FRestored)
        return FTranslation;
    FTranslation = Restored(std::move(FTranslation));
    FTranslation.squeeze();
    FRestored = true;
    return FTranslation;
}

QString TTranslatableItem::Restored(QString translation) const
{
    if (!FIntelligent)
        return translation;
    if (FPeriodAdded) {
        // The page may drop the full stop, or write its own script's: only a full stop at the
        // end is the one added, and anything else there is the translation's own last letter.
        if (!translation.isEmpty() && IsFullStop(translation.back()))
            translation.chop(1);
    } else if (FBracketed) {
        translation =
            translation.size() < 3 ? QString() : translation.mid(1, translation.size() - 2);
    }
    // Nothing left is no translation: the escapes kept from the ends alone would make a msgstr
    // that msgfmt -c refuses (a line break the msgid has not at its start), or one that it
    // takes for a translation of nothing but a tab.
    if (translation.isEmpty())
        return translation;
    for (const TPlaceholder& placeholder : std::as_const(FPlaceholders))
        translation.replace(placeholder.Token(), placeholder.Span);
    if (!FKeptEnds.isEmpty()) {
        translation.prepend(KeptHead());
        translation.append(KeptTail());
    }
    return translation;
}
