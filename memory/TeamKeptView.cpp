// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamKeptView.h"

#include "memory/MemoryLookup.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

namespace {

// The magic tells a records file from a look file, and ReadHead refuses the one where it expects
// the other. Any change to what is streamed below needs a new FormatVersion, or files already on
// disk would be decoded with the wrong layout.
constexpr quint32 RecordsMagic = 0x5142544b; // "QBTK"
constexpr quint32 LookMagic = 0x5142544c;    // "QBTL"
constexpr quint32 FormatVersion = 1;

void Prepare(QDataStream& stream)
{
    // Fixes how QString, QByteArray and QList are encoded, whatever Qt runs the program. Readers
    // and writers both call this before the first value passes through the stream.
    stream.setVersion(QDataStream::Qt_6_0);
}

// The copy holds what the database gives only to those who may log in to it: it is the user's
// alone, as ~/.pgpass is.
bool Open(QSaveFile& file)
{
    // The permissions are narrowed while the temporary file is still empty, before any record is
    // in it. If that fails, the file counts as not opened and nothing is kept.
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QDataStream& operator<<(QDataStream& stream, const TTeamLook& look)
{
    return stream << look.Identity << look.Snapshot << look.Sources;
}

QDataStream& operator>>(QDataStream& stream, TTeamLook& look)
{
    return stream >> look.Identity >> look.Snapshot >> look.Sources;
}

// The head every file of a view starts with; false when it is not one of key.
bool ReadHead(QDataStream& stream, quint32 magic, const QByteArray& key, TTeamLook& look)
{
    quint32 found = 0;
    quint32 version = 0;
    stream >> found >> version;
    // Checked before the key and the look are decoded, since their layout is known only for this
    // version.
    if (stream.status() != QDataStream::Ok || found != magic || version != FormatVersion)
        return false;
    QByteArray keyFound;
    stream >> keyFound >> look;
    // An empty snapshot is refused because this class uses it as the mark of having no view.
    return stream.status() == QDataStream::Ok && keyFound == key && !look.Snapshot.isEmpty();
}

} // namespace

TTeamKeptView::TTeamKeptView(const QString& folder, const QByteArray& key) : FKey(key)
{
    // Twenty hex digits are 80 bits of the hash. Should two keys still share a name, ReadHead
    // compares the whole key stored in the file.
    const QString name =
        QStringLiteral("team-") +
        QString::fromLatin1(
            QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().first(20));
    const QDir dir(folder);
    FRecordsPath = dir.filePath(name + QStringLiteral(".records"));
    FLookupPath = dir.filePath(name + QStringLiteral(".lookup"));
    FLastLookPath = dir.filePath(name + QStringLiteral(".look"));
}

// On success the stream stands just after the count, at the table of texts, where ReadRecords goes
// on. On failure look and size may be partly filled, so callers read into locals.
bool TTeamKeptView::ReadRecordsHead(QFile& file, QDataStream& stream, TTeamLook& look,
                                    qint64& size) const
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    stream.setDevice(&file);
    Prepare(stream);
    if (!ReadHead(stream, RecordsMagic, FKey, look))
        return false;
    stream >> size;
    // Each record takes some bytes of the file: a count beyond it is not one to reserve for.
    return stream.status() == QDataStream::Ok && size >= 0 && size <= file.size();
}

bool TTeamKeptView::Read()
{
    FLook = {};
    FSize = 0;
    FRecordsRead = false;
    FRecords.clear();
    QFile file(FRecordsPath);
    QDataStream stream;
    TTeamLook look;
    qint64 size = 0;
    if (!ReadRecordsHead(file, stream, look, size))
        return false;
    FLook = look;
    FSize = size;
    return true;
}

bool TTeamKeptView::ReadRecords()
{
    QFile file(FRecordsPath);
    QDataStream stream;
    TTeamLook look;
    qint64 size = 0;
    // Another process may have kept a newer view since the head was read.
    if (!ReadRecordsHead(file, stream, look, size) || look != FLook || size != FSize)
        return false;
    // Each record names its source path and language by an index into this table.
    QStringList texts;
    stream >> texts;
    if (stream.status() != QDataStream::Ok)
        return false;
    std::vector<TTeamKeptRecord> records;
    records.reserve(size_t(size));
    for (qint64 at = 0; at < size; ++at) {
        TTeamKeptRecord record;
        quint32 source = 0;
        quint32 language = 0;
        bool hasContext = false;
        QString context;
        qint32 formCount = 0;
        stream >> record.Id >> record.SourceId >> record.Saved >> source >> language >>
            hasContext >> context >> record.Msgid >> record.MsgidPlural >> record.Forms >>
            formCount;
        // With three texts only indexes 0 to 2 pass. One bad record fails the whole read, and
        // FRecords is assigned only after the last one, so it never holds part of a file.
        if (stream.status() != QDataStream::Ok || source >= quint32(texts.size()) ||
            language >= quint32(texts.size()))
            return false;
        record.Source = texts[source];
        record.TargetLanguage = texts[language];
        // A context that is present but empty differs from none, which the string alone could not
        // tell.
        if (hasContext)
            record.Context = context;
        record.FormCount = formCount;
        records.push_back(std::move(record));
    }
    FRecords = std::move(records);
    return true;
}

std::vector<TTeamKeptRecord>& TTeamKeptView::Records()
{
    if (!FRecordsRead) {
        // Set before the attempt, so a failed read is not tried again on each call.
        FRecordsRead = true;
        if (!ReadRecords()) {
            FRecords.clear();
            FLook = {};
            FSize = 0;
        }
    }
    return FRecords;
}

void TTeamKeptView::Replace(std::vector<TTeamKeptRecord> records, const TTeamLook& look)
{
    FRecords = std::move(records);
    FRecordsRead = true;
    FLook = look;
    // FSize goes into both the file's head and the stamp, so it must equal the number of records.
    // Records changed through the reference from Records() therefore need to come back through
    // here.
    FSize = qint64(FRecords.size());
}

QByteArray TTeamKeptView::Stamp() const
{
    // Ties a block to the key, the look and the record count: 120 records from sources 3 and 7 end
    // this text with "120,3,7". The Qt version is added outside the hash, so a block built under
    // another Qt has a different stamp.
    QByteArray what =
        FKey + '\n' + FLook.Identity + '\n' + FLook.Snapshot + '\n' + QByteArray::number(FSize);
    for (const qint64 source : FLook.Sources)
        what += ',' + QByteArray::number(source);
    return QCryptographicHash::hash(what, QCryptographicHash::Sha1).toHex() + ':' + qVersion();
}

std::unique_ptr<TLoadedLookup> TTeamKeptView::KeptLookup() const
{
    if (FLook.Snapshot.isEmpty())
        return nullptr;
    return TLoadedLookup::FromFile(FLookupPath, Stamp());
}

std::unique_ptr<TLoadedLookup> TTeamKeptView::BuildLookup(const QString& language)
{
    // Reads FRecords directly, so Records() or Replace must have run before. Records are added in
    // their order there, by id, because the first one read wins among equals; the first target
    // language ranks 0, any other 1.
    TLookupBuilder builder;
    for (const TTeamKeptRecord& record : FRecords)
        builder.Add(record.Context, record.Msgid, record.MsgidPlural, record.Forms,
                    record.FormCount, record.Saved, record.TargetLanguage == language ? 0 : 1,
                    record.Source);
    auto lookup = TLoadedLookup::FromBlock(builder.Build(Stamp()));
    // A view without a snapshot still serves this run but is not written, as ReadHead would refuse
    // it.
    if (!lookup || FLook.Snapshot.isEmpty() ||
        !QDir().mkpath(QFileInfo(FRecordsPath).absolutePath()))
        return lookup;

    // What cannot be kept is read from the server again by a later run.
    QSaveFile recordsFile(FRecordsPath);
    if (!Open(recordsFile))
        return lookup;
    // The sources' paths and the languages, each written once.
    QStringList texts;
    QHash<QString, quint32> numbers;
    // Gives a text its index in texts, adding it when new: paths a, b, a get 0, 1, 0.
    const auto number = [&](const QString& text) {
        const auto found = numbers.constFind(text);
        if (found != numbers.constEnd())
            return *found;
        numbers.insert(text, quint32(texts.size()));
        texts.append(text);
        return quint32(texts.size() - 1);
    };
    // Numbered in a pass of its own, because the table is written ahead of the records and must be
    // complete by then.
    std::vector<std::pair<quint32, quint32>> numbered;
    numbered.reserve(FRecords.size());
    for (const TTeamKeptRecord& record : FRecords)
        numbered.emplace_back(number(record.Source), number(record.TargetLanguage));
    QDataStream stream(&recordsFile);
    Prepare(stream);
    stream << RecordsMagic << FormatVersion << FKey << FLook << FSize << texts;
    for (size_t at = 0; at < FRecords.size(); ++at) {
        const TTeamKeptRecord& record = FRecords[at];
        // The order and the integer widths must match what ReadRecords takes back.
        stream << record.Id << record.SourceId << record.Saved << numbered[at].first
               << numbered[at].second << record.Context.has_value()
               << record.Context.value_or(QString()) << record.Msgid << record.MsgidPlural
               << record.Forms << qint32(record.FormCount);
    }
    // The records are committed before the block. If writing the block then fails, the older block
    // left on disk carries another stamp than the new records, so it does not pass for theirs.
    if (stream.status() != QDataStream::Ok || !recordsFile.commit())
        return lookup;
    QSaveFile lookupFile(FLookupPath);
    if (Open(lookupFile)) {
        const QByteArray& block = lookup->Block();
        // After a short write there is no commit, and QSaveFile drops the temporary file, leaving
        // the previous block in place.
        if (lookupFile.write(block) == block.size())
            lookupFile.commit();
    }
    return lookup;
}

std::optional<TTeamLook> TTeamKeptView::LastLook() const
{
    QFile file(FLastLookPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&file);
    Prepare(stream);
    TTeamLook look;
    // A missing file, a damaged head and another key all give the same answer: no last look.
    if (!ReadHead(stream, LookMagic, FKey, look))
        return std::nullopt;
    return look;
}

// Touches only the file, not FLook. A failure is silent, and LastLook then goes on returning the
// look kept before, if there was one.
void TTeamKeptView::KeepLastLook(const TTeamLook& look) const
{
    if (!QDir().mkpath(QFileInfo(FLastLookPath).absolutePath()))
        return;
    QSaveFile file(FLastLookPath);
    if (!Open(file))
        return;
    QDataStream stream(&file);
    Prepare(stream);
    stream << LookMagic << FormatVersion << FKey << look;
    if (stream.status() == QDataStream::Ok)
        file.commit();
}
