// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

class QDataStream;
class QFile;
class TLoadedLookup;

// One record of the team memory as a selection takes it, with its source.
struct TTeamKeptRecord
{
    qint64 Id = 0;
    qint64 SourceId = 0;
    bool Saved = false;
    QString Source;
    QString TargetLanguage;
    std::optional<QString> Context;
    QString Msgid;
    QString MsgidPlural;
    QByteArray Forms;
    int FormCount = 0;
};

// One look at a team memory: the identity of the database, the server's snapshot it was taken
// in (pg_snapshot's text form), and the ids of the sources the selection took then, in order.
struct TTeamLook
{
    QByteArray Identity;
    QByteArray Snapshot;
    QList<qint64> Sources;

    bool operator==(const TTeamLook&) const = default;
};

// The records one selection of a team memory takes, kept on this machine with the look they
// were read in, and the lookup block built from them. The next run with the same selection
// asks the server only for what was written since that look: when nothing was, it maps the
// block kept beside the records, as the local store maps its kept view; when something was, it
// applies it to the records and builds the block again, without reading the whole memory over
// the network.
//
// Files in folder, named by a hash of key (the database's address and the selection):
// NAME.records, NAME.lookup, and NAME.look, the last look of a run that found the records out
// of date. Each is written whole and renamed into place, so that a run that stops halfway or
// another process writing at once leaves the previous one.
class TTeamKeptView
{
public:
    TTeamKeptView(const QString& folder, const QByteArray& key);

    // Reads what is kept: true when the records file holds a view of key. Only its head (the
    // look and the number of records) is read until Records() is first asked for.
    bool Read();
    const TTeamLook& Look() const { return FLook; }
    qint64 Size() const { return FSize; }

    // The records, by id; read from the file on first use. Empty, with an empty look, if the
    // file went bad since.
    std::vector<TTeamKeptRecord>& Records();
    // The records replaced by those of another read, with its look.
    void Replace(std::vector<TTeamKeptRecord> records, const TTeamLook& look);

    // The kept block when it was built from these records; else nullptr.
    std::unique_ptr<TLoadedLookup> KeptLookup() const;
    // Builds the block from the records (language the first target language asked for), keeps
    // the records and the block for the next run (when folder can be written), and returns it.
    std::unique_ptr<TLoadedLookup> BuildLookup(const QString& language);

    // The look a run kept with KeepLastLook, if any.
    std::optional<TTeamLook> LastLook() const;
    void KeepLastLook(const TTeamLook& look) const;

private:
    QByteArray Stamp() const;
    bool ReadRecordsHead(QFile& file, QDataStream& stream, TTeamLook& look, qint64& size) const;
    bool ReadRecords();

    QString FRecordsPath;
    QString FLookupPath;
    QString FLastLookPath;
    QByteArray FKey;
    TTeamLook FLook;
    qint64 FSize = 0;
    bool FRecordsRead = false;
    std::vector<TTeamKeptRecord> FRecords;
};
