// SPDX-License-Identifier: GPL-3.0-or-later
// The translatable item on arbitrary text: its protection against a plain reading of the rules
// (restart from the first character after every token), and the restoration of an answer that
// echoes the text sent.
#include "FuzzSupport.h"
#include "po/TranslatableItem.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsMarker(QChar c)
{
    return QStringView(u"$@%*{").contains(c);
}

// The precision dot of a printf conversion ("%.2f", "%1$-8.3s", "%(value).1f") does not end a
// word.
bool IsPrecisionDot(const QString& text, qsizetype dot)
{
    qsizetype i = dot - 1;
    if (i >= 0 && text[i] == u'*')
        --i;
    else
        while (i >= 0 && IsDigit(text[i]))
            --i;
    while (i >= 0 && QStringView(u"-+#0'").contains(text[i]))
        --i;
    if (i >= 0 && text[i] == u')') {
        // Python's named conversion, "%(value).1f".
        const qsizetype open = text.lastIndexOf(u'(', i);
        if (open < 1)
            return false;
        i = open - 1;
    } else if (i >= 0 && text[i] == u'$') {
        const qsizetype dollar = i--;
        while (i >= 0 && IsDigit(text[i]))
            --i;
        if (i == dollar - 1)
            return false;
    }
    if (i < 0 || text[i] != u'%')
        return false;
    qsizetype percents = 0;
    for (qsizetype k = i; k >= 0 && text[k] == u'%'; --k)
        ++percents;
    if (percents % 2 == 0)
        return false;
    qsizetype j = dot + 1;
    if (j < text.size() && text[j] == u'*')
        ++j;
    else
        while (j < text.size() && IsDigit(text[j]))
            ++j;
    while (j < text.size() && QStringView(u"hlLqjzt").contains(text[j]))
        ++j;
    return j < text.size() && QStringView(u"diouxXeEfFgGaAcspnr").contains(text[j]);
}

bool EndsWord(const QString& text, qsizetype index)
{
    const QChar c = text[index];
    if (c == u'.')
        return !IsPrecisionDot(text, index);
    return c == u' ' || c == u'!' || c == u',' || c == u'?';
}

// The protection as the rules read: walk from the first character, collect a word up to its
// end, and when it holds a marker swap its first occurrence for the next token and start again.
void ReferenceProtection(QString& text, QStringList& placeholders)
{
    // The word collected so far is text[start, p): kept as a position, not copied character by
    // character, as this runs on every input.
    qsizetype start = 0;
    for (qsizetype p = 0; p < text.size();) {
        ++p;
        const bool last = p == text.size();
        if (!last && !EndsWord(text, p - 1))
            continue;
        const QStringView word = QStringView(text).sliced(start, p - start);
        if (std::any_of(word.cbegin(), word.cend(), IsMarker)) {
            const QString token = u'[' + QString::number(placeholders.size() + 1) + u']';
            const QString span = (last ? word : word.chopped(1)).toString();
            placeholders << token + u'=' + span;
            text.replace(text.indexOf(span), span.size(), token);
            p = 0;
        }
        start = p;
    }
}

// With code and markup kept too, the reference above no longer says which tokens are made; what
// holds is that the code tokens are all different and that an echo restores to the message.
void CheckKeptCode(const QString& message)
{
    TTranslatableItem item(message, true, true);
    QStringList tokens;
    for (const TPlaceholder& placeholder : item.Placeholders())
        if (placeholder.Code)
            tokens << placeholder.Token();
    FUZZ_CHECK(tokens.removeDuplicates() == 0, "code tokens are all different");
    item.SetTranslation(item.GetSourceText());
    const QString restored = item.GetTranslatedText();
    // A message of nothing but ampersands and kept escapes is sent as "[]": the echo leaves
    // nothing of a translation, and the escapes alone are none. A message that holds the
    // brackets itself ("[]", "&[]") is sent as it is and comes back as it is.
    if (item.GetSourceText() == u"[]"_s && !message.contains(u'['))
        FUZZ_CHECK(restored.isEmpty(), "nothing left is no translation");
    else if (!message.contains(u'['))
        FUZZ_CHECK(QString(restored).remove(u'&') == QString(message).remove(u'&'),
                   "the echo restores to the message but for ampersands");
}

void CheckItem(const QString& message, bool intelligent)
{
    TTranslatableItem item(message, intelligent);
    if (!intelligent) {
        FUZZ_CHECK(item.GetSourceText() == message, "sent unchanged when not intelligent");
        FUZZ_CHECK(item.Placeholders().isEmpty(), "no tokens when not intelligent");
    } else {
        QString expected = message;
        QStringList placeholders;
        ReferenceProtection(expected, placeholders);
        expected.remove(u'&');
        QStringList lines;
        for (const TPlaceholder& placeholder : item.Placeholders())
            lines << placeholder.Token() + u'=' + placeholder.Span;
        FUZZ_CHECK(lines == placeholders, "the tokens the rules make");
        if (expected.size() < 2)
            expected = u'[' + expected + u']';
        else if (expected.front().isUpper() && !QStringView(u".?!").contains(expected.back()))
            expected += u'.';
        FUZZ_CHECK(item.GetSourceText() == expected, "the text the rules send");
        FUZZ_CHECK(!(item.PeriodAdded() && item.Bracketed()), "a full stop or brackets, not both");
        for (const QString& line : placeholders)
            FUZZ_CHECK(!std::any_of(line.cbegin(), line.cbegin() + line.indexOf(u'='), IsMarker),
                       "no token holds a marker");
    }

    // An answer that echoes what was sent restores to the message. Ampersands outside the
    // shielded words are gone for good, and a message that already holds a token's text has it
    // replaced too: both as the rules say, so the check leaves them out.
    item.SetTranslation(item.GetSourceText());
    const QString restored = item.GetTranslatedText();
    if (!intelligent)
        FUZZ_CHECK(restored == message, "the echo is used unchanged");
    else if (!message.contains(u'[') && !message.contains(u'&'))
        FUZZ_CHECK(restored == message, "the echo restores to the message");
    else if (!message.contains(u'['))
        FUZZ_CHECK(QString(restored).remove(u'&') == QString(message).remove(u'&'),
                   "the echo restores to the message but for ampersands");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const unsigned flags = TakeFlags(data, size);
    // Byte-wide characters make the markers, word ends and letters easy to reach; UTF-16
    // units bring surrogates and characters beyond Latin-1.
    QString message;
    if (flags & 2) {
        message.resize(qsizetype(size / 2));
        std::memcpy(message.data(), data, size / 2 * 2); // the bytes need not be aligned
    } else
        message = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    if (message.isEmpty())
        return 0; // an item is never made from an empty message
    if ((flags & 5) == 5)
        CheckKeptCode(message);
    else
        CheckItem(message, flags & 1);
    return 0;
}
