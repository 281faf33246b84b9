#include "window/TPoEditor.h"

#include "window/TPoLexer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int TextPixels = 13;
constexpr int GutterPixels = 11;

} // namespace

QString TPoEditor::MonospaceFamily()
{
    // Liberation Mono has Courier New's metrics, so columns line up as they would there.
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("DejaVu Sans Mono")}) {
        if (installed.contains(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont TPoEditor::MonospaceFont(int pixels)
{
    // Scintilla sizes its styles in points only, so the pixel height is converted at the
    // screen's resolution.
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    QFont font(MonospaceFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

TPoEditor::TPoEditor(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    // The lines are joined with LF in the editor whatever the file used; the file's own style
    // is kept in FLineBreakStyle, so a save writes the breaks the file had.
    setEolMode(EolUnix);
    setEolVisibility(false);
    setEdgeMode(EdgeNone);
    setIndentationsUseTabs(true);
    setWrapMode(WrapNone);

    const QFont textFont = MonospaceFont(TextPixels);
    setFont(textFont);
    FLexer = new TPoLexer(textFont, this);
    setLexer(FLexer);

    setMarginsFont(MonospaceFont(GutterPixels));
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    connect(this, &QsciScintilla::linesChanged, this, &TPoEditor::UpdateGutter);
    UpdateGutter();
}

void TPoEditor::UpdateGutter()
{
    int digits = 1;
    for (int count = lines(); count >= 10; count /= 10)
        ++digits;
    digits = std::max(digits, 2);
    if (digits == FGutterDigits)
        return;
    FGutterDigits = digits;
    const QFontMetrics metrics(MonospaceFont(GutterPixels));
    setMarginWidth(0, metrics.horizontalAdvance(QString(digits, u'9')) + 6);
}

void TPoEditor::LoadLines(const TLineList& lines)
{
    FLineBreakStyle = lines.Style();
    const QByteArray text = lines.Lines().join(u'\n').toUtf8();
    // Appending with an explicit length keeps NUL characters, which SCI_SETTEXT would cut at.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    UpdateGutter();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
}

TLineList TPoEditor::Lines() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    QString whole = QString::fromUtf8(text, length);
    // Joined with the loaded file's own break, splitting gives the editor's lines and keeps the
    // file's style: a list made by splitting a text is split the same way again.
    if (FLineBreakStyle != LineBreakStyle::LF)
        whole.replace(u'\n', TLineList::BreakOf(FLineBreakStyle));
    TLineList result;
    result.SetText(whole);
    return result;
}

void TPoEditor::ClearAll()
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_MARKERDELETEALL, -1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
}

bool TPoEditor::IsTextEmpty() const
{
    return SendScintilla(SCI_GETLENGTH) == 0;
}
