// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/TranslationChecks.h"

#include "po/DestinationAssembly.h"
#include "text/Escapes.h"

#include <algorithm>
#include <gettext-po.h>
#include <memory>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// "[n]" or the code shield's "[#n]", and the same between other brackets or with spaces in it:
// the forms machine translators give a token.
const QRegularExpression& AlteredToken()
{
    static const QRegularExpression pattern(
        QStringLiteral(u"[\\[【［〔]\\s*(#?)\\s*(\\d+)\\s*[\\]】］〕]"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

int NumberOf(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits) {
        const int digit = c.digitValue();
        if (digit < 0 || value > 100000)
            return -1;
        value = value * 10 + digit;
    }
    return value;
}

// The token as written by the item ("[2]", "[#2]") for a match of AlteredToken.
QString TokenOf(const QRegularExpressionMatch& match)
{
    return u'[' + match.captured(1) + QString::number(NumberOf(match.capturedView(2))) + u']';
}

// Puts back the tokens the page altered where that is unambiguous: a token missing as written
// and found altered exactly once. Returns the failure when a token is then missing or repeated
// (the first token's in their order), and in detail every token it holds for.
TCheckFailure RepairTokens(const TTranslatableItem& item, QString& translation, QString& detail)
{
    QStringList tokens;
    for (const TPlaceholder& placeholder : item.Placeholders())
        tokens << placeholder.Token();
    for (const QString& token : std::as_const(tokens)) {
        if (translation.count(token) > 0)
            continue;
        qsizetype at = -1;
        qsizetype length = 0;
        int found = 0;
        for (const QRegularExpressionMatch& match : AlteredToken().globalMatch(translation)) {
            if (TokenOf(match) != token)
                continue;
            ++found;
            at = match.capturedStart();
            length = match.capturedLength();
        }
        if (found == 1)
            translation.replace(at, length, token);
    }
    TCheckFailure failure = TCheckFailure::None;
    QStringList found;
    for (const QString& token : std::as_const(tokens)) {
        const qsizetype count = translation.count(token);
        const TCheckFailure of = count == 0  ? TCheckFailure::PlaceholdersLost
                                 : count > 1 ? TCheckFailure::PlaceholdersRepeated
                                             : TCheckFailure::None;
        if (of == TCheckFailure::None || (failure != TCheckFailure::None && of != failure))
            continue;
        failure = of;
        found << token;
    }
    detail = found.join(u", ");
    return failure;
}

// A PO string's line break at its start or end: the escape as written, or the character.
qsizetype LeadingBreak(QStringView text)
{
    if (text.startsWith(u'\n'))
        return 1;
    return text.startsWith(u"\\n") ? 2 : 0;
}

qsizetype TrailingBreak(QStringView text)
{
    if (text.endsWith(u'\n'))
        return 1;
    if (!text.endsWith(u"\\n"))
        return 0;
    // "\\n" at the end is a backslash and an n, not a line break.
    qsizetype backslashes = 0;
    for (qsizetype i = text.size() - 2; i >= 0 && text[i] == u'\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1 ? 2 : 0;
}

// As msgfmt -c demands and msgmerge's users do by hand: the translation begins and ends with a
// line break exactly when the message does.
void MatchLineBreaks(const QString& msgid, QString& translation)
{
    const bool leading = LeadingBreak(msgid) > 0;
    if (leading && LeadingBreak(translation) == 0)
        translation.prepend(u"\\n");
    else if (!leading)
        while (const qsizetype length = LeadingBreak(translation))
            translation.remove(0, length);
    const bool trailing = TrailingBreak(msgid) > 0;
    if (trailing && TrailingBreak(translation) == 0)
        translation.append(u"\\n");
    else if (!trailing)
        while (const qsizetype length = TrailingBreak(translation))
            translation.chop(length);
}

// A blank of a PO string at index (a space or tab character of any kind, or the escape "\t"
// as written): its length, 0 when there is none. Read forwards from a place where escapes
// start, such as the string's start or the end of its leading line break.
qsizetype BlankAt(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    if (c == u'\t' || c.category() == QChar::Separator_Space)
        return 1;
    return c == u'\\' && index + 1 < text.size() && text[index + 1] == u't' ? 2 : 0;
}

// The same for the blank that ends just before end, read backwards: "\\t" there is a
// backslash and a t.
qsizetype BlankBefore(QStringView text, qsizetype end)
{
    const QChar c = text[end - 1];
    if (c == u'\t' || c.category() == QChar::Separator_Space)
        return 1;
    if (c != u't' || end < 2 || text[end - 2] != u'\\')
        return 0;
    qsizetype backslashes = 0;
    for (qsizetype i = end - 2; i >= 0 && text[i] == u'\\'; --i)
        ++backslashes;
    return backslashes % 2 == 1 ? 2 : 0;
}

// Where the blanks at either end of a PO string lie, inside its leading and trailing line
// breaks: [LeadStart, LeadEnd) and [TrailStart, TrailEnd). A string of nothing but blanks and
// line breaks has LeadEnd == TrailStart.
struct TBlankEnds
{
    qsizetype LeadStart = 0;
    qsizetype LeadEnd = 0;
    qsizetype TrailStart = 0;
    qsizetype TrailEnd = 0;

    bool OnlyBlanks() const { return LeadEnd == TrailStart; }
};

TBlankEnds BlankEnds(QStringView text)
{
    TBlankEnds ends;
    ends.LeadStart = LeadingBreak(text);
    ends.TrailEnd = std::max(ends.LeadStart, text.size() - TrailingBreak(text));
    ends.LeadEnd = ends.LeadStart;
    while (ends.LeadEnd < ends.TrailEnd) {
        const qsizetype length = BlankAt(text, ends.LeadEnd);
        if (length == 0 || ends.LeadEnd + length > ends.TrailEnd)
            break;
        ends.LeadEnd += length;
    }
    ends.TrailStart = ends.TrailEnd;
    while (ends.TrailStart > ends.LeadEnd) {
        const qsizetype length = BlankBefore(text, ends.TrailStart);
        if (length == 0 || ends.TrailStart - length < ends.LeadEnd)
            break;
        ends.TrailStart -= length;
    }
    return ends;
}

// A page drops a word at the start or the end of a sentence and leaves the space before it,
// or spaces a full stop off from the last word ("espacio ."): the message's own blanks at its
// ends are what the translation carries there, as the indentation and alignment of a help
// text need. Returns false when the translation is nothing but blanks and line breaks, which
// is no translation of a message that holds more.
bool MatchBlanks(const QString& msgid, QString& translation)
{
    const TBlankEnds message = BlankEnds(msgid);
    if (message.OnlyBlanks())
        return true; // a message of blanks alone: nothing tells its blanks from its text
    const TBlankEnds answer = BlankEnds(translation);
    if (answer.OnlyBlanks())
        return false;
    translation.replace(answer.TrailStart, answer.TrailEnd - answer.TrailStart,
                        msgid.constData() + message.TrailStart,
                        message.TrailEnd - message.TrailStart);
    translation.replace(answer.LeadStart, answer.LeadEnd - answer.LeadStart,
                        msgid.constData() + message.LeadStart, message.LeadEnd - message.LeadStart);
    return true;
}

// The errors libgettextpo reports for the check under way; its handler is a plain function.
thread_local QStringList* ReportedErrors = nullptr;

void OnError(int severity, po_message_t, const char*, size_t, size_t, int, const char* text)
{
    if (severity != PO_SEVERITY_WARNING && ReportedErrors)
        ReportedErrors->append(QString::fromUtf8(text).trimmed());
}

void OnError2(int severity, po_message_t, const char*, size_t, size_t, int, const char* text1,
              po_message_t, const char*, size_t, size_t, int, const char* text2)
{
    if (severity != PO_SEVERITY_WARNING && ReportedErrors)
        ReportedErrors->append(QString::fromUtf8(text1).trimmed() + u' ' +
                               QString::fromUtf8(text2).trimmed());
}

struct TPoFileFree
{
    void operator()(po_file_t file) const { po_file_free(file); }
};
struct TPoIteratorFree
{
    void operator()(po_message_iterator_t iterator) const { po_message_iterator_free(iterator); }
};

// What libgettextpo finds wrong with msgstr's directives against msgid's, for the flags given;
// empty when nothing.
QStringList FormatErrors(const QByteArray& msgid, const QByteArray& msgstr,
                         const QStringList& formatFlags)
{
    // A message lives in a file; freeing the file frees it.
    const std::unique_ptr<struct po_file, TPoFileFree> file(po_file_create());
    const std::unique_ptr<struct po_message_iterator, TPoIteratorFree> iterator(
        po_message_iterator(file.get(), nullptr));
    po_message_t message = po_message_create();
    po_message_set_msgid(message, msgid.constData());
    po_message_set_msgstr(message, msgstr.constData());
    for (const QString& flag : formatFlags)
        po_message_set_format(message, flag.toLatin1().constData(), 1);
    po_message_insert(iterator.get(), message);

    QStringList errors;
    ReportedErrors = &errors;
    const po_xerror_handler handler = {&OnError, &OnError2};
    po_message_check_format(message, &handler);
    ReportedErrors = nullptr;
    return errors;
}

// Whether libgettextpo accepts the format directives of written (a translation as a PO string
// writes it) against msgid's, for the entry's format flags; when not, checked says why.
bool FormatAccepted(TCheckedTranslation& checked, const QString& msgid,
                    const QStringList& formatFlags, const QString& written)
{
    if (formatFlags.isEmpty())
        return true;
    const QStringList errors = FormatErrors(PoUnescaped(msgid), PoUnescaped(written), formatFlags);
    if (errors.isEmpty())
        return true;
    checked.Failure = TCheckFailure::FormatDirectives;
    checked.Detail = errors.join(u' ');
    return false;
}

// A placeholder word without the punctuation the message put around it: "%s" of "%s:" or "(%d)".
QStringView PlaceholderCore(QStringView span)
{
    const auto punctuation = [](QChar c) {
        return c.isPunct() && c != u'%' && c != u'$' && c != u'@' && c != u'{' && c != u'}' &&
               c != u'*';
    };
    while (!span.isEmpty() && punctuation(span.back()))
        span.chop(1);
    while (!span.isEmpty() && punctuation(span.front()))
        span = span.sliced(1);
    return span;
}

} // namespace

QByteArray PoUnescaped(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += text.sliced(i, length).toUtf8();
            i += length - 1;
            continue;
        }
        const char16_t next = text[i + 1].unicode();
        if (const int simple = EscapeValue(next); simple >= 0) {
            bytes += char(simple);
            ++i;
        } else if (IsOctalDigit(next)) {
            int value = 0;
            qsizetype digits = 0;
            while (digits < 3 && i + 1 + digits < text.size() &&
                   IsOctalDigit(text[i + 1 + digits].unicode()))
                value = value * 8 + (text[i + 1 + digits++].unicode() - '0');
            bytes += char(value & 0xFF);
            i += digits;
        } else if (next == u'x' && i + 2 < text.size() &&
                   HexDigitValue(text[i + 2].unicode()) >= 0) {
            int value = 0;
            qsizetype digits = 0;
            while (digits < 2 && i + 2 + digits < text.size() &&
                   HexDigitValue(text[i + 2 + digits].unicode()) >= 0)
                value = value * 16 + HexDigitValue(text[i + 2 + digits++].unicode());
            bytes += char(value);
            i += 1 + digits;
        } else {
            bytes += '\\';
        }
    }
    return bytes;
}

TCheckedTranslation CheckTranslation(const TTranslatableItem& item, const QString& msgid,
                                     const QStringList& formatFlags, const QString& translation)
{
    TCheckedTranslation checked;
    QString received = translation;
    if (item.Intelligent())
        checked.Failure = RepairTokens(item, received, checked.Detail);
    QString restored = item.Restored(std::move(received));
    // Matched line breaks would make a translation of nothing but "\n": the item has none.
    // The blanks come first: a line break that a blank hid from the ends is one there.
    if (restored.isEmpty() || !MatchBlanks(msgid, restored)) {
        checked.Failure = TCheckFailure::Empty;
        checked.Detail.clear();
        return checked;
    }
    MatchLineBreaks(msgid, restored);
    if (!checked.Accepted()) {
        checked.Rejected = std::move(restored);
        return checked;
    }
    if (restored.contains(u'\\') && PoUnescaped(PoQuote(restored)).contains('\0')) {
        checked.Failure = TCheckFailure::NulCharacter;
        return checked;
    }
    // Judged as the destination will carry it: quoted as the assembly quotes it.
    if (!FormatAccepted(checked, msgid, formatFlags, PoQuote(restored))) {
        checked.Rejected = std::move(restored);
        return checked;
    }
    checked.Text = std::move(restored);
    return checked;
}

QString CheckFailureText(TCheckFailure failure)
{
    switch (failure) {
    case TCheckFailure::PlaceholdersLost:
        return QCoreApplication::translate("TranslationChecks", "placeholders lost");
    case TCheckFailure::PlaceholdersRepeated:
        return QCoreApplication::translate("TranslationChecks", "placeholders repeated");
    case TCheckFailure::FormatDirectives:
        return QCoreApplication::translate("TranslationChecks", "format directives changed");
    case TCheckFailure::NulCharacter:
        return QCoreApplication::translate("TranslationChecks",
                                           "translation holds a NUL character");
    case TCheckFailure::Empty:
        return QCoreApplication::translate("TranslationChecks", "empty translation");
    case TCheckFailure::None:
        break;
    }
    return QString();
}

TCheckedTranslation CheckRecalledTranslation(const TTranslatableItem& item, const QString& msgid,
                                             const QStringList& formatFlags,
                                             const QString& translation, bool sameMessage)
{
    TCheckedTranslation checked;
    if (translation.isEmpty()) {
        checked.Failure = TCheckFailure::Empty;
        return checked;
    }
    QString text = translation;
    // A similar message's translation carries that message's indentation; a recalled one is
    // held to the blanks and line breaks of the message it fills, as a page's answer is.
    if (!MatchBlanks(msgid, text)) {
        checked.Failure = TCheckFailure::Empty;
        return checked;
    }
    MatchLineBreaks(msgid, text);
    // A translation of a similar message may hold another message's placeholders: each of this
    // one's must be there, whatever punctuation the translator put around it (a French "%s :").
    // A translator's own translation of the same message keeps or renders them as the
    // translator chose (a metavariable in "%[-][WIDTH]" translated); the code the shield keeps
    // is the translator's to render in either case.
    for (const TPlaceholder& placeholder : item.Placeholders())
        if (!sameMessage && !placeholder.Code &&
            !text.contains(PlaceholderCore(placeholder.Span))) {
            checked.Failure = TCheckFailure::PlaceholdersLost;
            checked.Detail = PlaceholderCore(placeholder.Span).toString();
            checked.Rejected = std::move(text);
            return checked;
        }
    if (text.contains(u'\\') && PoUnescaped(text).contains('\0')) {
        checked.Failure = TCheckFailure::NulCharacter;
        return checked;
    }
    if (!FormatAccepted(checked, msgid, formatFlags, text)) {
        checked.Rejected = std::move(text);
        return checked;
    }
    checked.Text = std::move(text);
    return checked;
}
