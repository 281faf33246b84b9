// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/EngineMark.h"

#include "base/Languages.h"
#include "base/PageProtocol.h"
#include "translation/WebExchange.h"

#include <QCoreApplication>
#include <QRegularExpression>

// Reads which engine made a translation page from a meta tag in its head, and words that for the
// user. ReadEngineMark yields a lower-case engine name and a reason; the text functions compare
// that name case-sensitively, so a mark built elsewhere needs lower case too. EngineMarkText picks
// the wording and takes the pseudo-localisation branch before naming an engine.
std::optional<TEngineMark> ReadEngineMark(const QByteArray& page)
{
    // The mark stands in the page's head; the body can be long, and the translation in it must
    // never be taken for a mark.
    if (!page.contains(PageEngineMetaName))
        return std::nullopt;
    const qsizetype head = page.indexOf("</head>");
    // Without a closing head tag only the first 4096 bytes are searched, so a mark further on
    // counts as none.
    const QByteArray start = head >= 0 ? page.left(head) : page.left(4096);
    static const QRegularExpression meta(
        QStringLiteral(R"re(<meta\s+name="%1"\s+content="([^"]*)")re")
            .arg(QRegularExpression::escape(QLatin1StringView(PageEngineMetaName))),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = meta.match(QString::fromUtf8(start));
    if (!match.hasMatch())
        return std::nullopt;
    QString content;
    try {
        // Decoding comes before the split, because a character reference itself ends in a
        // semicolon. A reference that makes DecodeEntities throw leaves the page without a mark.
        content = QString::fromUtf8(DecodeEntities(match.captured(1).toUtf8()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const qsizetype semicolon = content.indexOf(QLatin1Char(PageEngineSeparator));
    TEngineMark mark;
    // "Apertium; offline pair en|es" gives "apertium" and "offline pair en|es". Only the first
    // separator splits; later ones stay in the reason.
    mark.Engine = (semicolon < 0 ? content : content.left(semicolon)).trimmed().toLower();
    mark.Reason = semicolon < 0 ? QString() : content.mid(semicolon + 1).trimmed();
    if (mark.Engine.isEmpty())
        return std::nullopt;
    return mark;
}

QString EngineDisplayName(const QString& engine)
{
    if (engine == QLatin1StringView(PageApertiumEngine))
        return QStringLiteral("Apertium");
    if (engine == QLatin1StringView(PageLibreTranslateEngine))
        return QStringLiteral("LibreTranslate");
    // An engine not listed here is shown as the page spelt it, but in lower case.
    return engine;
}

QString EngineName(const TEngineMark& mark, int sourceLanguage, int destinationLanguage)
{
    // One arg call fills all three places in a single pass, so a "%2" inside an engine name from
    // the page is not replaced.
    return QStringLiteral("%1 (%2→%3)")
        .arg(EngineDisplayName(mark.Engine), QString::fromLatin1(LanguageCode(sourceLanguage)),
             QString::fromLatin1(LanguageCode(destinationLanguage)));
}

bool IsPseudoLocalisation(const TEngineMark& mark)
{
    return mark.Engine == QLatin1StringView(PagePseudoEngine);
}

QString EngineMarkText(const TEngineMark& mark, int sourceLanguage, int destinationLanguage)
{
    if (IsPseudoLocalisation(mark)) {
        const QString languages = QStringLiteral("%1 → %2").arg(LanguageName(sourceLanguage),
                                                                LanguageName(destinationLanguage));
        // A prefix test, since the reason goes on with the pair, as in "no offline pair for
        // en|af".
        if (mark.Reason.startsWith(QLatin1StringView(PageNoOfflinePair)))
            return QCoreApplication::translate("EngineMark",
                                               "Pseudo-localisation: no offline engine for %1")
                .arg(languages);
        return QCoreApplication::translate("EngineMark",
                                           "Pseudo-localisation for %1, not a translation")
            .arg(languages);
    }
    return QCoreApplication::translate("EngineMark", "Translated by %1")
        .arg(EngineName(mark, sourceLanguage, destinationLanguage));
}
