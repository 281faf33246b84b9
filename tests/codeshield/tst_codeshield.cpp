// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PlaceholderLines.h"
#include "common/RunOptions.h"
#include "lines/LineList.h"
#include "po/WorkList.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

// The item with "Keep code and markup unchanged": what is sent, which tokens stand for what,
// and what an answer comes back as.
class TestCodeShield : public QObject
{
    Q_OBJECT

private slots:
    void codeIsShielded_data();
    void codeIsShielded();
    void wordsStayInTheText_data();
    void wordsStayInTheText();
    void optionOffSendsWhatItSendsToday_data();
    void optionOffSendsWhatItSendsToday();
    void realCataloguesComeBackWhole_data();
    void realCataloguesComeBackWhole();
};

void TestCodeShield::codeIsShielded_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("placeholders");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("restored");

    // Options and their metavariables.
    QTest::newRow("short option") << u"Print line numbers with -n"_s
                                  << u"Print line numbers with [#1]."_s << QStringList{u"[#1]=-n"_s}
                                  << u"Imprimir números de línea con [#1]."_s
                                  << u"Imprimir números de línea con -n"_s;
    QTest::newRow("short options together")
        << u"pwd [-LP]"_s << u"pwd [[#1]]"_s << QStringList{u"[#1]=-LP"_s} << u"pwd [[#1]]"_s
        << u"pwd [-LP]"_s;
    QTest::newRow("long option") << u"Use --width to set it."_s << u"Use [#1] to set it."_s
                                 << QStringList{u"[#1]=--width"_s} << u"Use [#1] para ponerlo."_s
                                 << u"Use --width para ponerlo."_s;
    QTest::newRow("option with its value")
        << u"Scale sizes by --block-size=SIZE."_s << u"Scale sizes by [#1]."_s
        << QStringList{u"[#1]=--block-size=SIZE"_s} << u"Escala por [#1]."_s
        << u"Escala por --block-size=SIZE."_s;
    QTest::newRow("option then its metavariable")
        << u"Write to -o FILE instead"_s << u"Write to [#1] instead."_s
        << QStringList{u"[#1]=-o FILE"_s} << u"Escribir a [#1] en cambio."_s
        << u"Escribir a -o FILE en cambio"_s;
    QTest::newRow("optional value in brackets")
        << u"--color[=WHEN]"_s << u"[#1]"_s << QStringList{u"[#1]=--color[=WHEN]"_s} << u"[#1]"_s
        << u"--color[=WHEN]"_s;
    QTest::newRow("help line")
        << u"  -W, --width=NUM     output at most NUM (default 130) print columns"_s
        << u"  [#1], [#2]     output at most [#3] (default 130) print columns"_s
        << QStringList{u"[#1]=-W"_s, u"[#2]=--width=NUM"_s, u"[#3]=NUM"_s}
        << u"  [#1], [#2]     salida a lo sumo [#3] (por defecto 130) columnas"_s
        << u"  -W, --width=NUM     salida a lo sumo NUM (por defecto 130) columnas"_s;

    // Upper-case code names.
    QTest::newRow("environment variables")
        << u"Set LC_ALL and ARGP_HELP_FMT first"_s << u"Set [#1] and [#2] first."_s
        << QStringList{u"[#1]=LC_ALL"_s, u"[#2]=ARGP_HELP_FMT"_s} << u"Pon [#1] y [#2] primero."_s
        << u"Pon LC_ALL y ARGP_HELP_FMT primero"_s;
    QTest::newRow("metavariable in brackets, beside a printf word")
        << u"Usage: %s [OPTION]... FILE"_s << u"Usage: [1] [[#1]]... [#2]."_s
        << QStringList{u"[1]=%s"_s, u"[#1]=OPTION"_s, u"[#2]=FILE"_s}
        << u"Uso: [1] [[#1]]... [#2]."_s << u"Uso: %s [OPTION]... FILE"_s;

    // Escapes as they stand in the PO string.
    QTest::newRow("escape inside")
        << u"First line\\nSecond line"_s << u"First line[#1]Second line."_s
        << QStringList{u"[#1]=\\n"_s} << u"Primera línea[#1]Segunda línea."_s
        << u"Primera línea\\nSegunda línea"_s;
    QTest::newRow("escapes at both ends stay outside")
        << u"\\tUsage: foo\\n"_s << u"Usage: foo."_s << QStringList{} << u"Uso: foo."_s
        << u"\\tUso: foo\\n"_s;
    QTest::newRow("run of escapes at the end, sentence keeps its full stop")
        << u"Done.\\n\\n"_s << u"Done."_s << QStringList{} << u"Hecho."_s << u"Hecho.\\n\\n"_s;
    QTest::newRow("escaped quotes") << u"Say \\\"hello\\\" now"_s << u"Say [#1]hello[#2] now."_s
                                    << QStringList{u"[#1]=\\\""_s, u"[#2]=\\\""_s}
                                    << u"Di [#1]hola[#2] ahora."_s << u"Di \\\"hola\\\" ahora"_s;
    QTest::newRow("escaped backslash before a letter")
        << u"in C:\\\\new now"_s << u"in C:[#1]new now"_s << QStringList{u"[#1]=\\\\"_s}
        << u"en C:[#1]new ahora"_s << u"en C:\\\\new ahora"_s;
    QTest::newRow("nothing but an escape")
        << u"\\n"_s << u"[#1]"_s << QStringList{u"[#1]=\\n"_s} << u"[#1]"_s << u"\\n"_s;
    // No translation came (a stop, a failure): the kept escapes alone would be a msgstr that
    // msgfmt -c refuses ("\n" for "Hello\n"), or takes for a translation ("\t").
    QTest::newRow("kept line break without a translation")
        << u"Hello\\n"_s << u"Hello."_s << QStringList{} << QString() << QString();
    QTest::newRow("kept tab without a translation")
        << u"\\tIndented"_s << u"Indented."_s << QStringList{} << QString() << QString();
    QTest::newRow("kept escapes, nothing left of the answer")
        << u"\\tUsage: foo\\n"_s << u"Usage: foo."_s << QStringList{} << u"."_s << QString();

    // Addresses, paths, markup, named placeholders.
    QTest::newRow("URL without the sentence's full stop")
        << u"See https://www.gnu.org/software/diffutils/."_s << u"See [#1]."_s
        << QStringList{u"[#1]=https://www.gnu.org/software/diffutils/"_s} << u"Ver [#1]."_s
        << u"Ver https://www.gnu.org/software/diffutils/."_s;
    QTest::newRow("e-mail address whole, dots and all")
        << u"Report bugs to: bug-diffutils@gnu.org"_s << u"Report bugs to: [#1]."_s
        << QStringList{u"[#1]=bug-diffutils@gnu.org"_s} << u"Informe de errores a: [#1]."_s
        << u"Informe de errores a: bug-diffutils@gnu.org"_s;
    QTest::newRow("e-mail address in angle brackets")
        << u"Mail <bug@example.org>."_s << u"Mail <[#1]>."_s
        << QStringList{u"[#1]=bug@example.org"_s} << u"Correo <[#1]>."_s
        << u"Correo <bug@example.org>."_s;
    QTest::newRow("absolute path") << u"Cannot read /etc/passwd"_s << u"Cannot read [#1]."_s
                                   << QStringList{u"[#1]=/etc/passwd"_s} << u"No puede leer [#1]."_s
                                   << u"No puede leer /etc/passwd"_s;
    QTest::newRow("home path") << u"Settings in ~/.config are kept"_s
                               << u"Settings in [#1] are kept."_s
                               << QStringList{u"[#1]=~/.config"_s}
                               << u"Los ajustes en [#1] se guardan."_s
                               << u"Los ajustes en ~/.config se guardan"_s;
    QTest::newRow("tags and an entity keep their ampersand")
        << u"<b>Bold</b> &amp; more"_s << u"[#1]Bold[#2] [#3] more"_s
        << QStringList{u"[#1]=<b>"_s, u"[#2]=</b>"_s, u"[#3]=&amp;"_s}
        << u"[#1]Negrita[#2] [#3] más"_s << u"<b>Negrita</b> &amp; más"_s;
    QTest::newRow("tag with attributes")
        << u"Visit <a href=\\\"https://example.org\\\">home</a>"_s << u"Visit [#1]home[#2]."_s
        << QStringList{u"[#1]=<a href=\\\"https://example.org\\\">"_s, u"[#2]=</a>"_s}
        << u"Visita [#1]casa[#2]."_s << u"Visita <a href=\\\"https://example.org\\\">casa</a>"_s;
    QTest::newRow("brace placeholder")
        << u"Hello {name}, welcome"_s << u"Hello [#1], welcome."_s << QStringList{u"[#1]={name}"_s}
        << u"Hola [#1], bienvenido."_s << u"Hola {name}, bienvenido"_s;
    QTest::newRow("named printf with precision")
        << u"%(value).1f left"_s << u"[#1] left"_s << QStringList{u"[#1]=%(value).1f"_s}
        << u"[#1] restantes"_s << u"%(value).1f restantes"_s;

    // A program's own identifiers.
    QTest::newRow("identifier with an underscore, beside a printf word")
        << u"xtrace_set: %d: invalid file descriptor"_s << u"[#1]: [1] invalid file descriptor"_s
        << QStringList{u"[1]=%d:"_s, u"[#1]=xtrace_set"_s}
        << u"[#1]: [1] descriptor de archivo no válido"_s
        << u"xtrace_set: %d: descriptor de archivo no válido"_s;
    QTest::newRow("identifiers with several underscores and digits")
        << u"Call initialize_job_control on x86_64"_s << u"Call [#1] on [#2]."_s
        << QStringList{u"[#1]=initialize_job_control"_s, u"[#2]=x86_64"_s}
        << u"Llama [#1] en [#2]."_s << u"Llama initialize_job_control en x86_64"_s;

    // Quoted command lines; the quotes stay in the text.
    QTest::newRow("quoted command of a well-known program")
        << u"Please, use 'git pull' first"_s << u"Please, use '[#1]' first."_s
        << QStringList{u"[#1]=git pull"_s} << u"Por favor, usa '[#1]' primero."_s
        << u"Por favor, usa 'git pull' primero"_s;
    QTest::newRow("quoted command with an option")
        << u"For example: `popd +0' removes the first"_s
        << u"For example: `[#1]' removes the first."_s << QStringList{u"[#1]=popd +0"_s}
        << u"Por ejemplo: `[#1]' quita el primero."_s
        << u"Por ejemplo: `popd +0' quita el primero"_s;
    QTest::newRow("command between escaped double quotes")
        << u"use \\\"apt list --upgradable\\\" to see them"_s << u"use [#1][#2][#3] to see them"_s
        << QStringList{u"[#1]=\\\""_s, u"[#2]=apt list --upgradable"_s, u"[#3]=\\\""_s}
        << u"usa [#1][#2][#3] para verlos"_s << u"usa \\\"apt list --upgradable\\\" para verlos"_s;
    QTest::newRow("program's page by its hyphenated name")
        << u"See 'man apt-cdrom' for more"_s << u"See '[#1]' for more."_s
        << QStringList{u"[#1]=man apt-cdrom"_s} << u"Ver '[#1]' para más."_s
        << u"Ver 'man apt-cdrom' para más"_s;
    QTest::newRow("hyphenated program")
        << u"Run 'apt-mark auto' instead"_s << u"Run '[#1]' instead."_s
        << QStringList{u"[#1]=apt-mark auto"_s} << u"Ejecuta '[#1]' en cambio."_s
        << u"Ejecuta 'apt-mark auto' en cambio"_s;
    QTest::newRow("shell syntax with a metavariable")
        << u"The `then COMMANDS' list runs"_s << u"The `[#1]' list runs."_s
        << QStringList{u"[#1]=then COMMANDS"_s} << u"La lista `[#1]' corre."_s
        << u"La lista `then COMMANDS' corre"_s;

    // A line of shell code after a tab is one token with it; a description after a tab is
    // translated.
    QTest::newRow("lines of shell code")
        << u"Equivalent to\\n    \\twhile (( EXP2 )); do\\n    \\tdone\\n"_s
        << u"Equivalent to[#1]    [#2][#3]    [#4]."_s
        << QStringList{u"[#1]=\\n"_s, u"[#2]=\\twhile (( EXP2 )); do"_s, u"[#3]=\\n"_s,
                       u"[#4]=\\tdone"_s}
        << u"Equivalente a[#1]    [#2][#3]    [#4]."_s
        << u"Equivalente a\\n    \\twhile (( EXP2 )); do\\n    \\tdone\\n"_s;
    QTest::newRow("description after an option and a tab")
        << u"  -l\\tdo not print tilde-prefixed versions"_s
        << u"  [#1][#2]do not print tilde-prefixed versions"_s
        << QStringList{u"[#1]=-l"_s, u"[#2]=\\t"_s}
        << u"  [#1][#2]no imprime las versiones con tilde"_s
        << u"  -l\\tno imprime las versiones con tilde"_s;
    QTest::newRow("wrapped description starting with a reserved word")
        << u"FCEDIT, then EDITOR,\\n\\t\\tthen vi"_s << u"[#1], then [#2],[#3]then vi"_s
        << QStringList{u"[#1]=FCEDIT"_s, u"[#2]=EDITOR"_s, u"[#3]=\\n\\t\\t"_s}
        << u"[#1], luego [#2],[#3]luego vi"_s << u"FCEDIT, luego EDITOR,\\n\\t\\tluego vi"_s;

    // Left to the placeholder protection, which takes the whole word: no token inside a token.
    QTest::newRow("option glued to a printf word")
        << u"--format=%s"_s << u"[1]"_s << QStringList{u"[1]=--format=%s"_s} << u"[1]"_s
        << u"--format=%s"_s;
    QTest::newRow("path after a variable")
        << u"Reads $HOME/.config, then FILE"_s << u"Reads [1].config, then [#1]."_s
        << QStringList{u"[1]=$HOME/"_s, u"[#1]=FILE"_s} << u"Lee [1].config, luego [#1]."_s
        << u"Lee $HOME/.config, luego FILE"_s;

    // What the service does to tokens stays visible.
    QTest::newRow("a token dropped by the answer stays dropped")
        << u"Use -n here"_s << u"Use [#1] here."_s << QStringList{u"[#1]=-n"_s} << u"Usa aquí."_s
        << u"Usa aquí"_s;
}

void TestCodeShield::codeIsShielded()
{
    QFETCH(QString, message);
    QFETCH(QString, answer);

    TTranslatableItem item(message, true, true);
    QTEST(item.GetSourceText(), "sent");
    QTEST(PlaceholderLines(item.Placeholders()), "placeholders");
    item.SetTranslation(answer);
    QTEST(item.GetTranslatedText(), "restored");
    QTEST(item.Translation(), "restored");
}

void TestCodeShield::wordsStayInTheText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent");

    QTest::newRow("emphasis") << u"Do NOT remove this file"_s << u"Do NOT remove this file."_s;
    QTest::newRow("shouted sentence") << u"DO NOT EDIT THIS FILE"_s << u"DO NOT EDIT THIS FILE."_s;
    QTest::newRow("label") << u"WARNING: disk full"_s << u"WARNING: disk full."_s;
    QTest::newRow("two capitals") << u"OK"_s << u"OK."_s;
    QTest::newRow("plural of an acronym") << u"URLs are fine"_s << u"URLs are fine."_s;
    QTest::newRow("single capital") << u"Press A to go on"_s << u"Press A to go on."_s;
    QTest::newRow("contraction") << u"DON'T panic"_s << u"DON'T panic."_s;
    QTest::newRow("hyphenated words")
        << u"A non-zero e-mail count"_s << u"A non-zero e-mail count."_s;
    QTest::newRow("dash between words") << u"Use - for the input"_s << u"Use - for the input."_s;
    QTest::newRow("slash between words")
        << u"I/O error and/or more"_s << u"I/O error and/or more."_s;
    QTest::newRow("comparison signs") << u"a < b and c > d"_s << u"a < b and c > d"_s;
    QTest::newRow("accelerator") << u"&File"_s << u"File."_s;
    QTest::newRow("accelerators with an underscore")
        << u"Save _As or Pr_eferences"_s << u"Save _As or Pr_eferences."_s;
    QTest::newRow("metavariable alone") << u"table_name"_s << u"table_name"_s;
    QTest::newRow("quoted word") << u"Type 'yes' to go on"_s << u"Type 'yes' to go on."_s;
    QTest::newRow("quoted label") << u"Choose 'Save as' first"_s << u"Choose 'Save as' first."_s;
    QTest::newRow("quoted prose of two words")
        << u"the `quick substitution' character"_s << u"the `quick substitution' character"_s;
    QTest::newRow("quoted words after an apostrophe")
        << u"don't say 'make it so' twice"_s << u"don't say 'make it so' twice"_s;
    QTest::newRow("quoted words beside a command's")
        << u"a 'man page' or 'info' page"_s << u"a 'man page' or 'info' page"_s;
}

void TestCodeShield::wordsStayInTheText()
{
    QFETCH(QString, message);

    TTranslatableItem item(message, true, true);
    QTEST(item.GetSourceText(), "sent");
    QCOMPARE(item.Placeholders(), TPlaceholders());
}

void TestCodeShield::optionOffSendsWhatItSendsToday_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QString>("sent");

    const QList<std::pair<QString, QString>> intelligent = {
        {u"Use --width=NUM\\n"_s, u"Use --width=NUM\\n."_s},
        {u"Set LC_ALL to FILE"_s, u"Set LC_ALL to FILE."_s},
        {u"Report bugs to: bug@gnu.org"_s, u"Report bugs to: [1].org."_s},
        {u"Hello %s"_s, u"Hello [1]."_s},
        {u"<b>%d</b> &amp; {name}"_s, u"[1] amp; [2]"_s},
        {u"\\tDone.\\n"_s, u"\\tDone.\\n"_s},
    };
    for (const auto& [message, sent] : intelligent) {
        QTest::newRow(qPrintable(message + u" (intelligent)"_s)) << message << true << sent;
        QTest::newRow(qPrintable(message + u" (not intelligent)"_s)) << message << false << message;
    }
}

// Without the option the item is the placeholder protection's alone; without intelligent
// translation the option changes nothing either.
void TestCodeShield::optionOffSendsWhatItSendsToday()
{
    QFETCH(QString, message);
    QFETCH(bool, intelligent);

    TTranslatableItem off(message, intelligent, false);
    QTEST(off.GetSourceText(), "sent");
    QVERIFY(!PlaceholderLines(off.Placeholders()).join(u'\n').contains(u"[#"_s));
    if (!intelligent) {
        TTranslatableItem on(message, false, true);
        QCOMPARE(on.GetSourceText(), message);
        QCOMPARE(on.Placeholders(), TPlaceholders());
        on.SetTranslation(u"x"_s);
        QCOMPARE(on.GetTranslatedText(), u"x"_s);
    }
}

void TestCodeShield::realCataloguesComeBackWhole_data()
{
    QTest::addColumn<QString>("file");
    for (const QString& file : {u"diffutils.es.po"_s, u"apt.de.po"_s, u"bash.fr.po"_s})
        QTest::newRow(qPrintable(file)) << file;
}

// Every message of real catalogues: an answer that echoes the text sent restores to the message
// (the accelerators left out, which intelligent translation drops), and the code tokens of a
// message are all different, so that none can stand for another.
void TestCodeShield::realCataloguesComeBackWhole()
{
    QFETCH(QString, file);
    QFile catalogue(QStringLiteral(QB_TEST_DATA_DIR "/") + file);
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    TLineList source;
    source.SetText(QString::fromUtf8(catalogue.readAll()));
    TWorkList plain;
    TWorkList shielded;
    BuildWorkList(plain, ToUtf8Lines(source), RunOptions(false, false));
    BuildWorkList(shielded, ToUtf8Lines(source), RunOptions(false, true, true));
    QCOMPARE(shielded.ItemCount(), plain.ItemCount());
    int withCode = 0;
    for (int i = 0; i < shielded.Count(); ++i) {
        TTranslatableItem* item = shielded.Item(i);
        if (!item)
            continue;
        const QString message = plain.Item(i)->GetSourceText();
        QStringList tokens;
        for (const TPlaceholder& placeholder : item->Placeholders())
            if (placeholder.Code)
                tokens << placeholder.Token();
        withCode += !tokens.isEmpty();
        QCOMPARE(tokens.removeDuplicates(), 0);
        item->SetTranslation(item->GetSourceText());
        QCOMPARE(item->GetTranslatedText().remove(u'&'), QString(message).remove(u'&'));
    }
    QVERIFY(withCode > 0);
}

QTEST_APPLESS_MAIN(TestCodeShield)
#include "tst_codeshield.moc"
