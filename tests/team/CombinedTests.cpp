// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/CombinedLookup.h"
#include "memory/MemoryLookup.h"
#include "TeamTest.h"

namespace {

// A memory's records for the table below: "msgid=translation", "*" before a saved one, and
// "@source" after one from a source of its own (else the memory's name).
std::unique_ptr<TLoadedLookup> Records(const QString& memory, const QStringList& records)
{
    // "*Open=Abre@other" becomes msgid "Open", translation "Abre", saved, source "other"; without
    // the "@other" the source would be the memory's name.
    TLookupBuilder builder;
    for (const QString& record : records) {
        const bool saved = record.startsWith(u'*');
        // The mark has to go before the splits below, or it would become part of the msgid.
        const QString text = saved ? record.mid(1) : record;
        const QString source = text.contains(u'@') ? text.section(u'@', 1) : memory;
        const QString pair = text.section(u'@', 0, 0);
        // The split is at the first "=", so a translation may hold "=" but a msgid may not. The
        // form ends with a zero byte, and the 1 after it is the number of forms.
        builder.Add(std::nullopt, pair.section(u'=', 0, 0), QString(),
                    pair.section(u'=', 1).toUtf8() + '\0', 1, saved, 0, source);
    }
    return TLoadedLookup::FromBlock(builder.Build({}));
}

// A view that says a problem and tells which msgids it was prepared for.
class TWatchedLookup final : public TMemoryLookup
{
public:
    // The view owns its records but holds the caller's list by reference, so that list must
    // outlive it.
    TWatchedLookup(std::unique_ptr<TLoadedLookup> view, QString problem, QStringList& prepared)
        : FView(std::move(view)), FProblem(std::move(problem)), FPrepared(prepared)
    {
    }
    // Appends without replacing, so a second call would show as a doubled msgid. The records were
    // loaded whole at construction, so nothing is fetched here.
    void Prepare(const QStringList& msgids, int) override { FPrepared += msgids; }
    std::optional<TMemoryMatch> Exact(const std::optional<QString>& context, const QString& msgid,
                                      const QString& plural, int forms) const override
    {
        return FView->Exact(context, msgid, plural, forms);
    }
    std::optional<TMemoryMatch> Near(const QString& msgid, const QString& plural, int forms,
                                     int threshold) const override
    {
        return FView->Near(msgid, plural, forms, threshold);
    }
    int Count() const override { return FView->Count(); }
    QStringList Problems() const override { return {FProblem}; }

private:
    std::unique_ptr<TLoadedLookup> FView;
    QString FProblem;
    QStringList& FPrepared;
};

} // namespace

void TestTeam::combined_data()
{
    // Names and types here must match the QFETCH lines of combined(), and the rows stream their
    // values in this order.
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("team");
    QTest::addColumn<QString>("msgid");
    // "translation source" with " saved" and " disagreeing" as they are; empty for none.
    QTest::addColumn<QString>("found");

    const QString open = u"Open"_s;
    QTest::newRow("exact: the local memory's alone")
        << QStringList{u"Open=Abrir"_s} << QStringList() << open << u"Abrir local"_s;
    QTest::newRow("exact: the team's alone")
        << QStringList() << QStringList{u"Open=Abrir"_s} << open << u"Abrir team"_s;
    QTest::newRow("exact: both agree, the local one")
        << QStringList{u"Open=Abrir"_s} << QStringList{u"Open=Abrir"_s} << open << u"Abrir local"_s;
    QTest::newRow("exact: both differ, the local one, disagreeing")
        << QStringList{u"Open=Abrir"_s} << QStringList{u"Open=Abre"_s} << open
        << u"Abrir local disagreeing"_s;
    // A saved record outranks one that was read, even when the latter is local.
    QTest::newRow("exact: the team's saved before the local one read")
        << QStringList{u"Open=Abrir"_s} << QStringList{u"*Open=Abre"_s} << open
        << u"Abre team saved disagreeing"_s;
    QTest::newRow("exact: the local saved before the team's saved")
        << QStringList{u"*Open=Abrir"_s} << QStringList{u"*Open=Abre"_s} << open
        << u"Abrir local saved disagreeing"_s;
    QTest::newRow("exact: the local saved before the team's read")
        << QStringList{u"*Open=Abrir"_s} << QStringList{u"Open=Abre"_s} << open
        << u"Abrir local saved disagreeing"_s;
    // One team record agrees with the local one, yet "Abre" from the other source is enough to
    // mark the match as disagreeing.
    QTest::newRow("exact: the team disagrees within itself")
        << QStringList{u"Open=Abrir"_s} << QStringList{u"Open=Abrir"_s, u"Open=Abre@other"_s}
        << open << u"Abrir local disagreeing"_s;
    // "Open the fil" is one letter short of the team's msgid and two short of the local one, so
    // being local does not help here.
    QTest::newRow("near: the team's more similar")
        << QStringList{u"Open the files=Abrir los ficheros"_s}
        << QStringList{u"Open the file=Abrir el fichero"_s} << u"Open the fil"_s
        << u"Abrir el fichero team"_s;
    // The team's record is saved but one letter further away: similarity is weighed before the
    // saved mark.
    QTest::newRow("near: the local one more similar")
        << QStringList{u"Open the file=Abrir el fichero"_s}
        << QStringList{u"*Open the files=Abrir los ficheros"_s} << u"Open the fil"_s
        << u"Abrir el fichero local"_s;
    // "filex" differs from "filez" and from "files" by one replaced letter, so similarity cannot
    // decide and the saved mark does.
    QTest::newRow("near: on a tie the saved one")
        << QStringList{u"Open the filez=A"_s} << QStringList{u"*Open the files=B"_s}
        << u"Open the filex"_s << u"B team saved"_s;
    // Neither is saved, so the local one wins. A and B differ, but they translate different msgids
    // and no disagreement is expected.
    QTest::newRow("near: on a tie the local one")
        << QStringList{u"Open the filez=A"_s} << QStringList{u"Open the files=B"_s}
        << u"Open the filex"_s << u"A local"_s;
    QTest::newRow("neither") << QStringList{u"Close=Cerrar"_s} << QStringList{u"Quit=Salir"_s}
                             << open << QString();
}

// The lookups of this machine's memory and the team's together: which match wins, when it
// disagrees, and that preparing, counting and problems reach both.
void TestTeam::combined()
{
    QFETCH(QStringList, local);
    QFETCH(QStringList, team);
    QFETCH(QString, msgid);
    QFETCH(QString, found);

    // Declared before the combined lookup, so they are destroyed after the views that refer to
    // them.
    QStringList localPrepared;
    QStringList teamPrepared;
    const auto combined =
        CombinedLookup(std::make_unique<TWatchedLookup>(Records(u"local"_s, local),
                                                        u"local problem"_s, localPrepared),
                       std::make_unique<TWatchedLookup>(Records(u"team"_s, team), u"team problem"_s,
                                                        teamPrepared));
    // Counts records, not distinct msgids: the row where the team disagrees within itself gives 1
    // + 2 = 3.
    QCOMPARE(combined->Count(), int(local.size() + team.size()));
    combined->Prepare({msgid}, 80);
    QCOMPARE(localPrepared, QStringList{msgid});
    QCOMPARE(teamPrepared, QStringList{msgid});
    // The local problem comes first, in the order the views were handed over.
    QCOMPARE(combined->Problems(), (QStringList{u"local problem"_s, u"team problem"_s}));

    std::optional<TMemoryMatch> match = combined->Exact(std::nullopt, msgid, QString(), 1);
    // Tried when there is no exact match, so the "near" rows need a msgid that neither memory
    // holds.
    if (!match)
        match = combined->Near(msgid, QString(), 1, 80);
    // Stays empty when neither lookup matches, which is what the "neither" row expects.
    QString shown;
    if (match) {
        // The order of the words is part of the comparison: translation, source, "saved",
        // "disagreeing", as in "Abre team saved disagreeing".
        QStringList words{match->Entry.Forms.join(u'/'), match->Source};
        if (match->Saved)
            words.append(u"saved"_s);
        if (match->Disagreeing)
            words.append(u"disagreeing"_s);
        shown = words.join(u' ');
    }
    QCOMPARE(shown, found);
}
