#include "session/DocumentSession.h"

#include "files/DocumentFile.h"

void TDocumentSession::FileOpen1Accept(const QString& fileName)
{
    // Detection and loading go into locals first: a file that cannot be read leaves the
    // name, the encoding and both editors as they were, so a later save cannot write the
    // former text under the new name or in the new encoding.
    const TextEncoding encoding = DetectEncoding(fileName).Encoding;
    TLineList lines;
    const bool withBom = LoadDocument(lines, fileName, encoding);

    FSourceFileName = fileName;
    FSourceEncoding = encoding;
    FSourceWithBom = withBom;
    FHost.LoadSourceLines(std::move(lines));
    FHost.ClearDestination();
    FHost.SetSaveDestinationEnabled(false);
    FDestinationFileName.clear();
    FHost.SetSaveSourceEnabled(true);
    FHost.SetTranslateEnabled(true);
}

void TDocumentSession::actSaveSourceExecute()
{
    TextEncoding encoding = FSourceEncoding;
    bool withBom = FSourceWithBom;
    if (FSourceFileName.isEmpty()) {
        const std::optional<QString> chosen = FHost.AskSaveFileName();
        if (!chosen || chosen->isEmpty())
            return;
        // Stored before writing, so that after a failure the next attempt goes to the same
        // name without the dialog.
        FSourceFileName = *chosen;
        encoding = TextEncoding::UTF8;
        withBom = false;
    }
    SaveDocument(FHost.SourceLines(), FSourceFileName, encoding, withBom);
    FHost.SetSaveSourceEnabled(false);
}

void TDocumentSession::actSaveDestinationExecute()
{
    if (FDestinationFileName.isEmpty()) {
        const std::optional<QString> chosen = FHost.AskSaveFileName();
        if (!chosen || chosen->isEmpty())
            return;
        FDestinationFileName = *chosen;
    }
    // The destination is always UTF-8 with CR LF between lines (GetText's join), and it must
    // be well-formed: bytes that were ill-formed in the source become U+FFFD here.
    SaveDocumentText(FHost.DestinationLines().GetText(), FDestinationFileName, TextEncoding::UTF8,
                     false, TEscapedBytes::Replace);
    FHost.SetSaveDestinationEnabled(false);
}
