// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TmxReader.h"

#include "base/Errors.h"
#include "memory/TmxFormat.h"

#include <algorithm>
#include <optional>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>
#include <vector>

// Parses a TMX file in one forward pass of a QXmlStreamReader and turns its units into source
// records, next to the two conversions between gettext and TMX language codes. ReadTmxFile finds
// the <tu> elements and passes each to ReadUnit, which calls ReadVariant and ReadSegment going
// down the tree; AddRecords then pairs the source text with the other languages. These readers
// share the one stream position: each starts on its element's start tag and leaves the stream on
// the matching end tag, so the caller's loop goes on with the next sibling.
QString NTmx::TmxLanguage(const QString& gettext)
{
    QString tmx = gettext;
    return tmx.replace(u'_', u'-');
}

QString NTmx::GettextLanguage(const QString& tmx)
{
    QStringList parts = tmx.trimmed().split(u'-');
    // split gives at least one part even for an empty string, so parts[0] exists.
    parts[0] = parts[0].toLower();
    for (qsizetype at = 1; at < parts.size(); ++at) {
        // Only two-letter parts after the first are put in capitals, as a region is: "EN-us" gives
        // "en_US", while "zh-Hant-tw" keeps its script and gives "zh_Hant_TW".
        if (parts[at].size() == 2)
            parts[at] = parts[at].toUpper();
    }
    return parts.join(u'_');
}

namespace {

// The base of a language code: "en" for "en_US".
QString Base(const QString& language)
{
    return language.section(u'_', 0, 0);
}

struct TVariant
{
    QString Language;
    QString Text;
    // Forms after the first, by index.
    QMap<int, QString> Forms;
};

struct TUnit
{
    // Unset when the <tu> has no context prop; set but empty for msgctxt "", which is another
    // message to gettext.
    std::optional<QString> Context;
    QString Plural;
    std::vector<TVariant> Variants;
};

// The text of a <seg>: its characters, the native code of inline elements, and the characters
// our own writer put in a <ph>.
QString ReadSegment(QXmlStreamReader& xml)
{
    QString text;
    // The stream already stands on <seg>, hence 1; nested elements raise the depth, and the loop
    // ends at the </seg> that brings it to 0. Malformed XML ends it through atEnd, and ReadTmxFile
    // reports the error.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Characters) {
            text += xml.text();
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView type = xml.attributes().value(QLatin1StringView("type"));
            if (xml.name() == u"ph" && type.startsWith(NTmx::CharPh)) {
                bool ok = false;
                // "x-char-1b" leaves "1b", read as hex 0x1b, the ESC character. A suffix that is
                // no hex number adds nothing.
                const uint code = type.sliced(NTmx::CharPh.size()).toUInt(&ok, 16);
                if (ok)
                    text += QChar(char16_t(code));
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return text;
}

TVariant ReadVariant(QXmlStreamReader& xml)
{
    TVariant variant;
    QStringView language = xml.attributes().value(
        QLatin1StringView("http://www.w3.org/XML/1998/namespace"), QLatin1StringView("lang"));
    // The namespaced xml:lang wins; the plain attribute is read only when that one is missing or
    // empty.
    if (language.isEmpty())
        language = xml.attributes().value(QLatin1StringView("lang"));
    variant.Language = NTmx::GettextLanguage(language.toString());
    while (xml.readNextStartElement()) {
        if (xml.name() == u"seg") {
            variant.Text = ReadSegment(xml);
        } else if (xml.name() == u"prop" && xml.attributes()
                                                .value(QLatin1StringView("type"))
                                                .startsWith(NTmx::FormProp + u'[')) {
            const QStringView type = xml.attributes().value(QLatin1StringView("type"));
            // Cuts the index out of the brackets: "x-gettext-msgstr[2]" gives 2. What is no number
            // gives 0, a key that AddRecords does not accept in a plural unit, since it counts
            // from 1.
            const int form = type.sliced(NTmx::FormProp.size() + 1).chopped(1).toInt();
            variant.Forms.insert(form, xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
    return variant;
}

TUnit ReadUnit(QXmlStreamReader& xml)
{
    TUnit unit;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"tuv") {
            unit.Variants.push_back(ReadVariant(xml));
        } else if (xml.name() == u"prop") {
            // Copied to a string before readElementText moves the stream on past this element's
            // attributes.
            const QString type = xml.attributes().value(QLatin1StringView("type")).toString();
            const QString text = xml.readElementText();
            if (type == NTmx::ContextProp)
                unit.Context = text;
            else if (type == NTmx::PluralProp)
                unit.Plural = text;
        } else {
            xml.skipCurrentElement();
        }
    }
    return unit;
}

void AddRecords(const TUnit& unit, const QString& sourceLanguage, TSourceRecords& records)
{
    // The first <tuv> in file order that shares the base language is the source, so a header
    // saying "en" finds a text marked "en_US". The record then carries the variant's own code, not
    // the header's.
    const auto source =
        std::find_if(unit.Variants.begin(), unit.Variants.end(), [&](const TVariant& variant) {
            return variant.Language == sourceLanguage ||
                   Base(variant.Language) == Base(sourceLanguage);
        });
    if (source == unit.Variants.end() || source->Text.isEmpty())
        return;
    for (const TVariant& variant : unit.Variants) {
        // Compares addresses, so only the source element itself is passed over; an "en_GB" beside
        // a source "en_US" still gets a record as a target.
        if (&variant == &*source || variant.Text.isEmpty())
            continue;
        TSourceRecord record;
        record.SourceLanguage = source->Language;
        record.TargetLanguage = variant.Language;
        record.Entry.Context = unit.Context;
        record.Entry.Msgid = source->Text;
        record.Entry.MsgidPlural = unit.Plural;
        record.Entry.Forms.append(variant.Text);
        if (!unit.Plural.isEmpty()) {
            // The forms must follow one another from msgstr[1]; a gap leaves the unit out.
            int expected = 1;
            // QMap iterates by ascending key, so the props may stand in any order in the file:
            // keys 1 and 2 pass, 2 alone does not.
            for (auto form = variant.Forms.begin(); form != variant.Forms.end(); ++form) {
                if (form.key() != expected++)
                    return;
                record.Entry.Forms.append(form.value());
            }
        }
        records.Records.push_back(std::move(record));
    }
}

} // namespace

TSourceRecords ReadTmxFile(const QString& path, const QString& sourceLanguage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EQuillbridgeError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QXmlStreamReader xml(&file);
    TSourceRecords records;
    QString source = NTmx::GettextLanguage(sourceLanguage);
    int units = 0;
    // Set once a <tmx> start tag is seen. Without it no <tu> is counted, so other well-formed XML
    // ends in the "no <tu>" error below.
    bool tmx = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"tmx") {
            tmx = true;
        } else if (xml.name() == u"header" && tmx) {
            const QString declared =
                xml.attributes().value(QLatin1StringView("srclang")).toString();
            // "*all*" names no single language, so the caller's sourceLanguage stays in force.
            if (!declared.isEmpty() && declared != u"*all*")
                source = NTmx::GettextLanguage(declared);
        } else if (xml.name() == u"tu" && tmx) {
            // Counts units, not records: a file whose units all lack a usable source or target
            // returns an empty result rather than an error.
            ++units;
            AddRecords(ReadUnit(xml), source, records);
        }
    }
    // Checked first, because a syntax error also ends the loop, perhaps before any <tu>; records
    // read up to then are dropped with the exception.
    if (xml.hasError())
        throw EQuillbridgeError(
            QCoreApplication::translate("TmxReader", "%1: not a TMX file: line %2: %3")
                .arg(path)
                .arg(xml.lineNumber())
                .arg(xml.errorString()));
    if (units == 0)
        throw EQuillbridgeError(
            QCoreApplication::translate("TmxReader", "%1: not a TMX file: no <tu>").arg(path));
    return records;
}
