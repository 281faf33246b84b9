#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "text/TextEncoding.h"

#include <optional>
#include <QByteArray>
#include <QString>

// What the document commands need from the front end that holds the documents: the source and
// destination texts, whether each command can be used, and a way to ask for a file name. The
// window implements it; nothing here knows how it shows them.
class TDocumentHost
{
public:
    virtual ~TDocumentHost() = default;

    // Replaces the whole source text by these lines as one change, which also forgets its undo
    // and redo history and shows the text from its first line. The list's LineBreakStyle is the
    // one found in the file and must be kept for SourceLines().
    virtual void LoadSourceLines(TLineList lines) = 0;
    // The source text's current lines, with the style recorded when it was last loaded (CRLF
    // when nothing was loaded yet).
    virtual TLineList SourceLines() = 0;
    // The destination text's current lines.
    virtual TLineList DestinationLines() = 0;
    // Empties the destination text entirely: lines, bookmarks and marks, undo and redo history,
    // modified flag.
    virtual void ClearDestination() = 0;

    // Whether the source can be saved, the destination can be saved, and a run can start.
    virtual void SetSaveSourceEnabled(bool enabled) = 0;
    virtual void SetSaveDestinationEnabled(bool enabled) = 0;
    virtual void SetTranslateEnabled(bool enabled) = 0;

    // Asks the user for the name to save under, alike for both save commands (PO files, "*.po",
    // offered; the extension "po" added to a name given without one; no existence check, no
    // question before replacing a file), with suggested (a path, or empty) as the name proposed.
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<QString> AskSaveFileName(const QString& suggested) = 0;
};

// The two remembered file names, the detected source encoding and the open and save commands.
// File names are the platform's own paths, so any name the user chooses can be opened and saved.
// Failures leave as exceptions of base/Errors.h; the front end's command boundary shows them.
class TDocumentSession
{
public:
    explicit TDocumentSession(TDocumentHost& host) : FHost(host) {}

    // The user chose fileName to open: detects its encoding, makes it the source text, empties
    // the destination and forgets the destination name. When the file cannot be read, or is no
    // PO text (WhyNotPoText), the texts, names, encoding and commands keep their former state.
    // A catalogue with syntax errors is opened, then ECatalogueSyntaxError names them. A
    // template (.pot) opens as a catalogue does.
    void FileOpen1Accept(const QString& fileName);
    // Throws ECatalogueSyntaxError when text, the source as it stands, has errors that msgfmt
    // reports while reading; they are named with the source's file name.
    void CheckSourceSyntax(const TUtf8Lines& text) const;
    // Saves the source text to its file in its encoding and with the mark it was read with,
    // asking for a name (saved as UTF-8 without mark) when it has none yet. Once the file is
    // written, the source cannot be saved until it changes (SetSaveSourceEnabled).
    void actSaveSourceExecute();
    // Saves the destination text as UTF-8 with CR LF breaks, asking for a name when it has none
    // yet. Once the file is written, the destination cannot be saved until it changes
    // (SetSaveDestinationEnabled).
    void actSaveDestinationExecute(const QByteArray& languageCode = QByteArray());
    // Save As: always asks for a name, proposing the present one. The source keeps its encoding
    // and mark; a destination without a name is proposed one made from the source's name and
    // languageCode (DestinationNameFor).
    void actSaveSourceAsExecute();
    void actSaveDestinationAsExecute(const QByteArray& languageCode = QByteArray());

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
    void SaveDestination();

    TDocumentHost& FHost;
};
