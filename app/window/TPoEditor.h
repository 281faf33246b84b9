// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"

#include <QKeySequence>
#include <QList>
#include <Qsci/qsciscintilla.h>

class TPoLexer;

// One of the two paired editors. It holds the text exactly as loaded (lines joined with LF in
// the editor, the file's own line-break style kept beside it), numbers its lines in a gutter as
// wide as the digits need, and colours PO text.
class TPoEditor : public QsciScintilla
{
    Q_OBJECT

public:
    explicit TPoEditor(QWidget* parent = nullptr);

    // Replaces the whole text by lines written one after another, as one update: from the
    // writer's creation to its end the editor takes the lines without events or undo history;
    // at the end the caret is at the start, the view at the top left, the text unmodified. The
    // lines are encoded into a small buffer that goes into the editor whenever it fills, so a
    // large text is never held whole outside the editor. style is kept for Lines().
    class TLineWriter final : public TLineSink
    {
    public:
        TLineWriter(TPoEditor& editor, LineBreakStyle style);
        ~TLineWriter() override;
        TLineWriter(const TLineWriter&) = delete;
        TLineWriter& operator=(const TLineWriter&) = delete;

        void Clear() override;
        void Expect(qsizetype units, qsizetype count) override;
        void Add(QStringView line) override;
        void AddUtf8(QByteArrayView line) override;
        void AddUtf8Lines(const TUtf8Lines& lines, int first, int last) override;
        // Reserves room for about bytes of UTF-8 text in the editor.
        void Allocate(qsizetype bytes);

    private:
        void StartLine();
        void Flush();

        TPoEditor& FEditor;
        QByteArray FBuffer;
        long FEventMask = 0;
        bool FFirstLine = true;
    };

    // Replaces the whole text by lines in one update (through a TLineWriter). The list's
    // line-break style is kept for Lines().
    void LoadLines(const TLineList& lines);
    // The current lines, with the style of the text last loaded (CRLF before any load).
    TLineList Lines() const;
    // The same as UTF-8, the editor's own form, split without a copy beyond the one taken.
    TUtf8Lines Utf8Lines() const;
    // The same lines over the editor's own buffer, without a copy: for reading them at once,
    // before the text changes again (a catalogue of a million lines is some 30 MB a copy).
    TUtf8Lines Utf8LinesView() const;
    // Empties the editor entirely: text, markers, undo history, modified flag.
    void ClearAll();
    // True when the text is empty, that is no line or a single empty line.
    bool IsTextEmpty() const;

    // The review's commands take these keys before the editor's own key map: each command of
    // the map bound to one of them loses that binding (the editor would take the key first).
    void FreeKeys(const QList<QKeySequence>& keys);

    // Number of digits the gutter is sized for (at least 2).
    int GutterDigits() const { return FGutterDigits; }

    // The installed family used for "Courier New" (itself, or the nearest monospace font).
    static QString MonospaceFamily();
    // A font of that family whose character height is pixels on this screen.
    static QFont MonospaceFont(int pixels);

signals:
    // The whole text was replaced (loaded, refilled by a TLineWriter) or cleared, without the
    // modification events an edit sends.
    void TextReplaced();

private:
    void UpdateGutter();
    void UnbindCaseKeys();
    void Unbind(int key);

    TPoLexer* FLexer = nullptr;
    LineBreakStyle FLineBreakStyle = LineBreakStyle::CRLF;
    int FGutterDigits = 0;
    int FGutterZoom = 0;
};
