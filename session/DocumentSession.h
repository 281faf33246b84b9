// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"
#include "session/SessionHost.h"
#include "text/TextEncoding.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QString>

// The two remembered file names, the detected source encoding and the open and save commands.
// File names are the platform's own paths, so any name the user chooses can be opened and saved.
// Failures leave as exceptions of base/Errors.h; the front end's command boundary shows them.
// Which commands that enables is the session's to decide (session/Session.h).
class TDocumentSession
{
public:
    explicit TDocumentSession(TSessionHost& host) : FHost(host) {}

    // The user chose fileName to open: detects its encoding, makes it the source text, empties
    // the destination and forgets the destination name. When the file cannot be read, or is no
    // PO text (WhyNotPoText), the texts, names and encoding keep their former state. A catalogue
    // with syntax errors is opened, then ECatalogueSyntaxError names them. A template (.pot)
    // opens as a catalogue does. replacing is called once the file has been read, before the
    // texts are replaced.
    void FileOpen1Accept(const QString& fileName, const std::function<void()>& replacing = {});
    // Throws ECatalogueSyntaxError when text, the source as it stands, has errors that msgfmt
    // reports while reading; they are named with the source's file name.
    void CheckSourceSyntax(const TUtf8Lines& text) const;
    // Saves the source text to its file in its encoding and with the mark it was read with,
    // asking for a name (saved as UTF-8 without mark) when it has none yet. true once the file
    // is written, false when the user cancelled the choice of a name.
    bool actSaveSourceExecute();
    // Saves the destination text as UTF-8 with CR LF breaks, asking for a name when it has none
    // yet; returns as the source's save does.
    bool actSaveDestinationExecute(const QByteArray& languageCode = QByteArray());
    // Save As: always asks for a name, proposing the present one. The source keeps its encoding
    // and mark; a destination without a name is proposed one made from the source's name and
    // languageCode (DestinationNameFor).
    bool actSaveSourceAsExecute();
    bool actSaveDestinationAsExecute(const QByteArray& languageCode = QByteArray());

    // The name proposed for the destination of sourceFileName in a language: "tar.de.po" gives
    // "tar.es.po" for "es", "tar.po" gives "tar.es.po", the template "tar.pot" gives "tar.es.po";
    // empty without a source name or code.
    static QString DestinationNameFor(const QString& sourceFileName,
                                      const QByteArray& languageCode);

    QString FSourceFileName;
    QString FDestinationFileName;
    TextEncoding FSourceEncoding = TextEncoding::UTF8;
    // For Ansi, the charset the source's header named, which its saves write again; empty for
    // the ANSI code page.
    QByteArray FSourceCharset;
    // Whether the source was read with a byte-order mark, which its saves then write again: a
    // UTF-16 file is known by its mark alone.
    bool FSourceWithBom = false;
    // The language (ordinal) that the source's header named in its Language field when it was
    // opened (CatalogueLanguage); nullopt for a template, or before a file was opened.
    std::optional<int> FSourceLanguage;

private:
    bool SaveDestination();

    TSessionHost& FHost;
};
