// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchLanguages.h"

#include "base/Languages.h"
#include "session/CatalogueLanguage.h"

#include <algorithm>
#include <QCoreApplication>
#include <vector>

namespace {

// Beyond this many letters changed, a name is no longer a likely typing slip.
constexpr int CloseDistance = 2;
// A prefix this long names the language the user had in mind ("port", "norw").
constexpr int ClosePrefix = 3;

// Levenshtein distance kept in one row: after i letters of a, row[j] is the cost of turning them
// into the first j letters of b. For "germn" against "german" the last cell holds 1, the missing
// "a". Either string may be empty; the result is then the other's length.
int EditDistance(const QString& a, const QString& b)
{
    std::vector<int> row(b.size() + 1);
    // With no letter of a taken yet, the first j letters of b cost j insertions.
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            // The order of these steps matters: row[j] still holds the line above (a letter
            // dropped), row[j - 1] already holds this line (a letter added), and diagonal is the
            // cell above to the left, which the last step overwrote. Hence the copy in above
            // before row[j] changes.
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Compares letter by letter, so both names must come in the same case; CloseLanguages lowers them
// first.
bool Close(const QString& wanted, const QString& known)
{
    // A prefix counts however much of the name is left: "norw" is five letters short of
    // "norwegian", far beyond CloseDistance, and still names it.
    if (wanted.size() >= ClosePrefix && known.startsWith(wanted))
        return true;
    // A code of two letters is a letter or two away from many others: only names count here.
    return known.size() > ClosePrefix && EditDistance(wanted, known) <= CloseDistance;
}

} // namespace

std::optional<int> CommandLineLanguage(const QString& text)
{
    // An empty optional means that the table holds no such language; the caller has to refuse it.
    return LanguageOfField(text.trimmed().toUtf8());
}

QStringList CloseLanguages(const QString& text)
{
    const QString wanted = text.trimmed().toLower();
    QStringList close;
    if (wanted.isEmpty())
        return close;
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        const TLanguage& language = Languages[ordinal];
        // The first of the three that is close settles the language, and the break keeps it from
        // being listed again when its name and a code both match.
        for (const char* known : {language.Name, language.PageCode, language.GettextCode})
            if (Close(wanted, QString::fromLatin1(known).toLower())) {
                close.append(LanguageName(ordinal));
                break;
            }
    }
    return close;
}

QString UnknownLanguageText(const QString& text)
{
    const QStringList close = CloseLanguages(text);
    if (close.isEmpty())
        return QCoreApplication::translate(
                   "BatchLanguages", "Unknown language \"%1\"; --list-languages lists them all")
            .arg(text);
    // Both texts go in with one arg call, so a "%2" that the user typed is not taken for the place
    // of the matches.
    return QCoreApplication::translate(
               "BatchLanguages",
               "Unknown language \"%1\" (did you mean %2?); --list-languages lists them all")
        .arg(text, close.join(QStringLiteral(", ")));
}

QString LanguagesTable(int source, const TEnginePairs& pairs)
{
    // Negative widths pad on the right. The rows below use the same widths, so a change here must
    // be made there too; a longer text is not cut, it pushes its row's columns along.
    QString table = QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QCoreApplication::translate("BatchLanguages", "LANGUAGE"), -12)
                        .arg(QCoreApplication::translate("BatchLanguages", "PAGE"), -6)
                        .arg(QCoreApplication::translate("BatchLanguages", "GETTEXT"), -8)
                        .arg(QCoreApplication::translate("BatchLanguages", "ENGINE FROM %1")
                                 .arg(LanguageName(source)));
    for (int ordinal = 0; ordinal < LanguageCount; ++ordinal) {
        QString engine;
        if (ordinal == source)
            engine = QStringLiteral("-");
        else
            switch (pairs.For(source, ordinal)) {
            case TEnginePairs::TKind::Engine:
                engine = pairs.EngineFor(source, ordinal);
                break;
            case TEnginePairs::TKind::PseudoOnly:
                engine = QCoreApplication::translate("BatchLanguages", "pseudo only");
                break;
            case TEnginePairs::TKind::Unknown:
                // With no engine for the pair, Known() tells a page that has listed its pairs
                // ("none") from one whose pairs were never learnt ("unknown").
                engine = pairs.Known() ? QCoreApplication::translate("BatchLanguages", "none")
                                       : QCoreApplication::translate("BatchLanguages", "unknown");
                break;
            }
        table += QStringLiteral("%1 %2 %3 %4\n")
                     .arg(LanguageName(ordinal), -12)
                     .arg(QString::fromLatin1(LanguageCode(ordinal)), -6)
                     .arg(QString::fromLatin1(LanguageGettextCode(ordinal)), -8)
                     .arg(engine);
    }
    return table;
}
