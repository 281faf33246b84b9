// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DocumentSession.h"

#include "files/DocumentFile.h"
#include "po/PoHeader.h"
#include "po/PoSyntax.h"
#include "po/PoText.h"
#include "session/CatalogueLanguage.h"

#include <future>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

void TDocumentSession::FileOpen1Accept(const QString& fileName,
                                       const std::function<void()>& replacing)
{
    // Detection and loading go into locals first: a file that cannot be read leaves the
    // name, the encoding and both texts as they were, so a later save cannot write the
    // former text under the new name or in the new encoding.
    const TDetectedEncoding detected = DetectEncoding(fileName);
    TLineList lines;
    const bool withBom = LoadDocument(lines, fileName, detected.Encoding, detected.Charset);
    // A picture, a program or an empty file would be shown as text and offered for saving: the
    // window refuses it as the batch does.
    if (const QString why = WhyNotPoText(lines); !why.isEmpty())
        throw EQuillbridgeError(
            QCoreApplication::translate("TDocumentSession", "\"%1\" is no PO catalogue: %2")
                .arg(QFileInfo(fileName).absoluteFilePath(), why));
    // The quick syntax check reads the lines while the source text takes them in (the copy
    // shares their text); only a text it cannot prove sound waits for libgettextpo.
    const TLineList checked = lines;
    std::future<bool> provedSound = std::async(std::launch::async | std::launch::deferred,
                                               [&checked] { return PoSyntaxProvedSound(checked); });

    if (replacing)
        replacing();
    FSourceFileName = fileName;
    FSourceEncoding = detected.Encoding;
    FSourceCharset = detected.Charset;
    FSourceWithBom = withBom;
    FSourceLanguage = CatalogueLanguage(lines);
    FHost.LoadSourceLines(std::move(lines));
    FHost.ClearDestination();
    FDestinationFileName.clear();
    // The file stays open, so that its errors can be mended in the source text.
    if (!provedSound.get())
        if (QStringList errors = GettextSyntaxErrors(ToUtf8Lines(checked), fileName);
            !errors.isEmpty())
            throw ECatalogueSyntaxError(std::move(errors));
}

void TDocumentSession::CheckSourceSyntax(const TUtf8Lines& text) const
{
    const QString name = FSourceFileName.isEmpty()
                             ? QCoreApplication::translate("TDocumentSession", "Untitled")
                             : FSourceFileName;
    if (QStringList errors = PoSyntaxErrors(text, name); !errors.isEmpty())
        throw ECatalogueSyntaxError(std::move(errors));
}

bool TDocumentSession::actSaveSourceExecute()
{
    TextEncoding encoding = FSourceEncoding;
    bool withBom = FSourceWithBom;
    QByteArray charset = FSourceCharset;
    if (FSourceFileName.isEmpty()) {
        const std::optional<QString> chosen = FHost.AskSaveFileName(QString());
        if (!chosen || chosen->isEmpty())
            return false;
        // Stored before writing, so that after a failure the next attempt goes to the same
        // name without asking again.
        FSourceFileName = *chosen;
        encoding = TextEncoding::UTF8;
        withBom = false;
        charset.clear();
    }
    SaveDocument(FHost.SourceLines(), FSourceFileName, encoding, withBom, TEscapedBytes::Restore,
                 charset);
    FHost.SourceSaved();
    return true;
}

bool TDocumentSession::actSaveSourceAsExecute()
{
    const std::optional<QString> chosen = FHost.AskSaveFileName(FSourceFileName);
    if (!chosen || chosen->isEmpty())
        return false;
    FSourceFileName = *chosen;
    return actSaveSourceExecute();
}

bool TDocumentSession::actSaveDestinationExecute(const QByteArray& languageCode)
{
    if (FDestinationFileName.isEmpty()) {
        const std::optional<QString> chosen =
            FHost.AskSaveFileName(DestinationNameFor(FSourceFileName, languageCode));
        if (!chosen || chosen->isEmpty())
            return false;
        FDestinationFileName = *chosen;
    }
    return SaveDestination();
}

bool TDocumentSession::actSaveDestinationAsExecute(const QByteArray& languageCode)
{
    const QString present = FDestinationFileName.isEmpty()
                                ? DestinationNameFor(FSourceFileName, languageCode)
                                : FDestinationFileName;
    const std::optional<QString> chosen = FHost.AskSaveFileName(present);
    if (!chosen || chosen->isEmpty())
        return false;
    FDestinationFileName = *chosen;
    return SaveDestination();
}

bool TDocumentSession::SaveDestination()
{
    // The destination is always UTF-8 with CR LF between lines (GetText's join), and it must
    // be well-formed: bytes that were ill-formed in the source become U+FFFD here.
    SaveDocumentText(FHost.DestinationLines().GetText(), FDestinationFileName, TextEncoding::UTF8,
                     false, TEscapedBytes::Replace);
    FHost.DestinationSaved();
    return true;
}

QString TDocumentSession::DestinationNameFor(const QString& sourceFileName,
                                             const QByteArray& languageCode)
{
    if (sourceFileName.isEmpty() || languageCode.isEmpty())
        return QString();
    // The name gettext installs the catalogue under (ll or ll_CC), the code the header's
    // Language field says too: "he" for the page's "iw", "zh_CN" for its "zh-CN".
    const QString language = QString::fromLatin1(GettextLanguageCode(languageCode));
    const QFileInfo source(sourceFileName);
    QString base = source.fileName();
    // A template is named after its domain alone ("org.gnome.Maps.pot", "libc.pot"): no part
    // of its name is a language to replace.
    if (base.endsWith(QLatin1StringView(".pot"), Qt::CaseInsensitive)) {
        base.chop(4);
    } else {
        if (base.endsWith(QLatin1StringView(".po"), Qt::CaseInsensitive))
            base.chop(3);
        // "tar.de" or "tar.pt_BR": the part after the last dot is the source's language.
        static const QRegularExpression languageSuffix(
            QStringLiteral(R"re(\.[a-z]{2,3}(_[A-Za-z]{2,4})?$)re"));
        base.remove(languageSuffix);
    }
    return source.dir().filePath(base + u'.' + language + QStringLiteral(".po"));
}
