// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MemoryFiles.h"

#include "base/Errors.h"
#include "memory/MoReader.h"
#include "memory/PoReader.h"
#include "memory/TmxReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Turns a path named by a user into sources ready to be written into a memory. MemoryFilesAt lists
// the files with their size and time, TakeUnchanged compares those with what the memory knew, and
// ReadSourceWrite reads a file through ReadMemoryFile and queues it. FormsBlob and FormsOf convert
// a message's forms to and from their stored bytes.
bool IsMemoryFile(const QFileInfo& file)
{
    static const QStringList Suffixes{QStringLiteral("po"), QStringLiteral("mo"),
                                      QStringLiteral("gmo"), QStringLiteral("tmx")};
    return file.isFile() && Suffixes.contains(file.suffix().toLower());
}

TFoundFile Found(const QFileInfo& file)
{
    return {file.absoluteFilePath(), file.size(), file.lastModified().toMSecsSinceEpoch()};
}

} // namespace

QList<TFoundFile> MemoryFilesAt(const QString& path, QString& problem)
{
    const QFileInfo named(path);
    QList<TFoundFile> files;
    if (named.isDir()) {
        const QDir folder(path);
        // Reaching the files inside a folder takes execute permission as well as read permission.
        if (!named.isReadable() || !named.isExecutable()) {
            problem = QCoreApplication::translate("TMemoryStore", "%1: the folder cannot be read")
                          .arg(path);
            return files;
        }
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name))
            if (IsMemoryFile(file))
                files.append(Found(file));
    } else if (named.exists()) {
        // A file named directly is taken whatever its suffix, unlike the files of a folder.
        files.append(Found(named));
    } else {
        problem =
            QCoreApplication::translate("TMemoryStore", "%1: no such file or folder").arg(path);
    }
    return files;
}

TSourceRecords ReadMemoryFile(const QString& path, const QString& sourceLanguage)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"mo" || suffix == u"gmo")
        return ReadMoFile(path);
    if (suffix == u"tmx")
        return ReadTmxFile(path, sourceLanguage);
    // Any other suffix, or none, is read as PO.
    return ReadPoFile(path);
}

// The forms "a" and "b" become the four bytes a, NUL, b, NUL. An empty form is a lone NUL, so the
// number of forms survives the round trip.
QByteArray FormsBlob(const QStringList& forms)
{
    QByteArray blob;
    for (const QString& form : forms) {
        blob += form.toUtf8();
        blob += '\0';
    }
    return blob;
}

QStringList FormsOf(const QByteArray& blob)
{
    QStringList forms;
    for (qsizetype at = 0; at < blob.size();) {
        const qsizetype end = blob.indexOf('\0', at);
        // Bytes after the last NUL are not a complete form and are dropped.
        if (end < 0)
            break;
        forms.append(QString::fromUtf8(blob.constData() + at, end - at));
        at = end + 1;
    }
    return forms;
}

bool TakeUnchanged(QHash<QString, TKnown>& known, const QString& key, const TFoundFile& file)
{
    const auto was = known.constFind(key);
    if (was == known.constEnd())
        return false;
    // Compared before the erase, which invalidates was.
    const bool same = was->Size == file.Size && was->Time == file.Time;
    known.erase(was);
    return same;
}

TSavedEntries SavedEntries(const QByteArray& poText, const QString& file,
                           const std::function<bool(const TMemoryEntry&)>& keep)
{
    TSourceRecords read = ReadPoText(poText, file);
    TSavedEntries saved;
    saved.Language = read.Language;
    saved.Entries.reserve(read.Records.size());
    for (TSourceRecord& record : read.Records)
        if (!keep || keep(record.Entry))
            saved.Entries.push_back(std::move(record.Entry));
    return saved;
}

void ReadSourceWrite(const TFoundFile& file, const QString& sourceLanguage,
                     const QString& targetLanguage, std::vector<TSourceWrite>& writes,
                     TMemoryImport& result)
{
    try {
        TSourceRecords read = ReadMemoryFile(file.Path, sourceLanguage);
        const QString target = targetLanguage.isEmpty() ? read.Language : targetLanguage;
        // The first record stands for all: if it names its own target language, the file passes
        // without a language of its own.
        if (target.isEmpty() && !read.Records.empty() &&
            read.Records.front().TargetLanguage.isEmpty())
            throw EQuillbridgeError(
                QCoreApplication::translate("TMemoryStore",
                                            "%1: the language of its translations is not known")
                    .arg(file.Path));
        // Counted after the reading and the language check, so a file that fails either leaves the
        // counts and writes as they were.
        ++result.Files;
        result.Records += int(read.Records.size());
        // Language keeps the target as it was given, perhaps empty, while TargetLanguage holds the
        // one settled on above.
        writes.push_back({file, targetLanguage, sourceLanguage, target, std::move(read)});
    } catch (const EQuillbridgeError& error) {
        result.Problems.append(error.Message());
    }
}
