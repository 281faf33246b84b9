// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/PseudoEngine.h"

#include <QRegularExpression>
#include <vector>

namespace {
// Look-alikes of a-z and A-Z, all in the Basic Multilingual Plane.
constexpr char16_t LowerLookAlikes[] = u"åƀçđéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýž";
constexpr char16_t UpperLookAlikes[] = u"ÅƁÇĐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ";

// What a translator must leave as it is. printf conversions as gettext's c-format reads them
// (flags without the space flag, so that "50% off" is no conversion), then Qt's "%1", brace
// placeholders, backslash escapes of the PO string, markup tags and HTML references.
const QRegularExpression& KeptSpan()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\[\d+\])"
                       R"(|%(?:\d+\$)?[-+#0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?)"
                       R"((?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGaAcspn%])"
                       R"(|%\d+)"
                       R"(|\{[^{}\s]*\})"
                       R"(|\\(?:x[0-9A-Fa-f]{1,2}|[0-7]{1,3}|.))"
                       R"(|</?[A-Za-z][^<>]*>)"
                       R"(|&(?:#\d+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);)"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

struct TSegment
{
    QString Text;
    bool Kept = false;
};

// The text cut into kept spans and single characters (a surrogate pair stays one segment).
std::vector<TSegment> Segments(const QString& text)
{
    std::vector<TSegment> segments;
    qsizetype at = 0;
    auto match = KeptSpan().globalMatch(text);
    auto addCharacters = [&](qsizetype end) {
        while (at < end) {
            const qsizetype length = text[at].isHighSurrogate() && at + 1 < end ? 2 : 1;
            segments.push_back({text.mid(at, length), false});
            at += length;
        }
    };
    while (match.hasNext()) {
        const QRegularExpressionMatch m = match.next();
        addCharacters(m.capturedStart());
        segments.push_back({m.captured(), true});
        at = m.capturedEnd();
    }
    addCharacters(text.size());
    return segments;
}

bool IsEdgeSpace(const TSegment& segment)
{
    if (segment.Kept)
        return segment.Text == u"\\n" || segment.Text == u"\\t" || segment.Text == u"\\r";
    return segment.Text.size() == 1 && segment.Text[0].isSpace();
}

// A client's numbered token ("[1]") may stand for a word that begins or ends with "\n".
bool IsToken(const TSegment& segment)
{
    return segment.Kept && segment.Text.startsWith(u'[');
}

bool IsFinalPunctuation(const TSegment& segment)
{
    return !segment.Kept && segment.Text.size() == 1 &&
           QStringView(u".?!:").contains(segment.Text[0]);
}

QString Accented(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(LowerLookAlikes[c.unicode() - u'a']);
        else if (c >= u'A' && c <= u'Z')
            c = QChar(UpperLookAlikes[c.unicode() - u'A']);
    }
    return out;
}
} // namespace

QString PseudoLocalise(const QString& text)
{
    // A client that put a one-character text in brackets cuts the first and the last character
    // off the answer; the brackets therefore stay outside the marks. "[1]" is a token instead.
    static const QRegularExpression bracketed(QStringLiteral(R"(^\[(\D?)\]$)"));
    if (const QRegularExpressionMatch match = bracketed.match(text); match.hasMatch())
        return u'[' + PseudoLocalise(match.captured(1)) + u']';

    const std::vector<TSegment> segments = Segments(text);
    // msgfmt -c checks that msgid and msgstr agree on a leading and a final "\n", so white
    // space, "\n" escapes and tokens at either end stay outside the marks; so does final
    // punctuation, because a client that appended a full stop cuts the last character off.
    std::size_t begin = 0;
    while (begin < segments.size() && (IsEdgeSpace(segments[begin]) || IsToken(segments[begin])))
        ++begin;
    std::size_t end = segments.size();
    while (end > begin && (IsEdgeSpace(segments[end - 1]) || IsToken(segments[end - 1]) ||
                           IsFinalPunctuation(segments[end - 1])))
        --end;

    QString out;
    for (std::size_t i = 0; i < begin; ++i)
        out += segments[i].Text;
    out += u'⟦';
    for (std::size_t i = begin; i < end; ++i)
        out += segments[i].Kept ? segments[i].Text : Accented(segments[i].Text);
    const qsizetype characters = text.toUcs4().size();
    out += u' ';
    out += QString((characters + 2) / 3, u'·');
    out += u'⟧';
    for (std::size_t i = end; i < segments.size(); ++i)
        out += segments[i].Text;
    return out;
}

QString TPseudoEngine::Translate(const QString& text, const QString&, const QString&)
{
    return PseudoLocalise(text);
}

QString TPseudoEngine::Describe() const
{
    return QStringLiteral("pseudo-localisation for every pair");
}
