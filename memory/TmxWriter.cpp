// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TmxWriter.h"

#include "base/Errors.h"
#include "base/Version.h"
#include "memory/TmxFormat.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

// XML 1.0 holds no control character but tab and line feed (a carriage return would come back
// as a line feed), nor U+FFFE and U+FFFF.
bool XmlCannotHold(char16_t unit)
{
    return (unit < 0x20 && unit != u'\t' && unit != u'\n') || unit == 0xfffe || unit == 0xffff;
}

// Writes the runs between unsuitable characters as text and each such character as an empty <ph>,
// which ReadSegment turns back. For "a", ESC, "b" the output is "a", a <ph> of type "x-char-1b",
// then "b".
void WriteSegment(QXmlStreamWriter& xml, const QString& text)
{
    xml.writeStartElement(QStringLiteral("seg"));
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (!XmlCannotHold(unit))
            continue;
        xml.writeCharacters(text.sliced(from, at - from));
        xml.writeEmptyElement(QStringLiteral("ph"));
        xml.writeAttribute(QStringLiteral("type"), NTmx::CharPh + QString::number(unit, 16));
        // The next run starts after the replaced character, so it is never written raw.
        from = at + 1;
    }
    // The rest after the last <ph>, or the whole text when nothing was replaced.
    xml.writeCharacters(text.sliced(from));
    xml.writeEndElement();
}

// A prop's text cannot hold elements: what XML cannot hold is left out of it.
QString PropText(const QString& text)
{
    QString kept = text;
    // The loss is final: ESC followed by "[1m" comes back as "[1m". A <ph> here would not do, as
    // the reader takes props with readElementText, which by default raises an error on a child
    // element.
    kept.removeIf([](QChar c) { return XmlCannotHold(c.unicode()); });
    return kept;
}

void WriteProp(QXmlStreamWriter& xml, const QString& type, const QString& text)
{
    xml.writeStartElement(QStringLiteral("prop"));
    xml.writeAttribute(QStringLiteral("type"), type);
    xml.writeCharacters(PropText(text));
    xml.writeEndElement();
}

} // namespace

// QSaveFile collects the output in a temporary file and puts it in place of path only on commit,
// so a failure on the way leaves an existing file as it was.
void WriteTmxFile(const QString& path, const std::vector<TSourceRecord>& records)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EFCreateError(QCoreApplication::translate("Errors", "Cannot create file \"%1\". %2")
                                .arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">"));
    xml.writeStartElement(QStringLiteral("tmx"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.4"));
    // Attributes written after writeEmptyElement still belong to the header, until the next
    // element is started; they must all come before <body>.
    xml.writeEmptyElement(QStringLiteral("header"));
    xml.writeAttribute(QStringLiteral("creationtool"), QStringLiteral("Quillbridge"));
    xml.writeAttribute(QStringLiteral("creationtoolversion"), QuillbridgeVersion());
    xml.writeAttribute(QStringLiteral("segtype"), QStringLiteral("sentence"));
    xml.writeAttribute(QStringLiteral("o-tmf"), QStringLiteral("PO"));
    xml.writeAttribute(QStringLiteral("adminlang"), QStringLiteral("en"));
    // One language shared by all records goes into srclang, "en" when there are none. Records from
    // both "en_US" and "de" give "*all*", for which the reader falls back on the language its
    // caller passes.
    QString source = records.empty() ? QStringLiteral("en") : records.front().SourceLanguage;
    for (const TSourceRecord& record : records) {
        if (record.SourceLanguage != source) {
            source = QStringLiteral("*all*");
            break;
        }
    }
    xml.writeAttribute(QStringLiteral("srclang"),
                       source == u"*all*" ? source : NTmx::TmxLanguage(source));
    xml.writeAttribute(QStringLiteral("datatype"), QStringLiteral("PlainText"));
    xml.writeStartElement(QStringLiteral("body"));
    const QString lang = QStringLiteral("xml:lang");
    for (const TSourceRecord& record : records) {
        const TMemoryEntry& entry = record.Entry;
        xml.writeStartElement(QStringLiteral("tu"));
        // Tests for presence, not for text: msgctxt "" writes an empty prop, so that it comes back
        // as set and not as missing.
        if (entry.Context)
            WriteProp(xml, NTmx::ContextProp, *entry.Context);
        if (!entry.MsgidPlural.isEmpty())
            WriteProp(xml, NTmx::PluralProp, entry.MsgidPlural);
        xml.writeStartElement(QStringLiteral("tuv"));
        // The reader looks this attribute up by namespace; the xml prefix is bound to it by XML
        // itself and needs no declaration.
        xml.writeAttribute(lang, NTmx::TmxLanguage(record.SourceLanguage));
        WriteSegment(xml, entry.Msgid);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("tuv"));
        xml.writeAttribute(lang, NTmx::TmxLanguage(record.TargetLanguage));
        // Starts at 1, as form 0 goes into the <seg>. The props come before it because the TMX 1.4
        // DTD wants <prop> ahead of <seg> in a <tuv>.
        for (qsizetype form = 1; form < entry.Forms.size(); ++form)
            WriteProp(xml, NTmx::FormProp + QStringLiteral("[%1]").arg(form), entry.Forms[form]);
        // value(0) gives an empty string when the entry has no forms, where indexing would be out
        // of range; the reader makes no record of an empty target.
        WriteSegment(xml, entry.Forms.value(0));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    // The order matters: after a write error commit is not called, and the temporary file is
    // discarded.
    if (xml.hasError() || !file.commit())
        throw EWriteError(QCoreApplication::translate("Errors", "Cannot write file \"%1\". %2")
                              .arg(path, file.errorString()));
}
