// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/InterfaceTranslation.h"
#include "common/FreshMemory.h"
#include "window/TfrmAbout.h"
#include "window/TfrmShortcuts.h"
#include "WindowTestSupport.h"

#include <algorithm>
#include <optional>
#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QXmlStreamReader>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The template's messages, each as context and source text, and whether any of them carries a
// translation or the file a language.
struct TTemplate
{
    std::set<std::pair<QString, QString>> Messages;
    bool Translated = false;
    bool HasLanguage = false;
    bool Ok = false;
};

TTemplate ReadTemplate(const QString& path)
{
    TTemplate result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"TS")
            result.HasLanguage = xml.attributes().hasAttribute(u"language"_s);
        else if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"source")
            source = xml.readElementText();
        else if (xml.name() == u"translation") {
            if (!xml.readElementText().isEmpty())
                result.Translated = true;
            result.Messages.insert({context, source});
        }
    }
    result.Ok = !xml.hasError() && !result.Messages.empty();
    return result;
}

// Every text that a widget of window shows: titles, captions, tool tips, labels, placeholders,
// named by the object that shows it. The file dialog's texts and the standard buttons are Qt's
// own, which Qt's translation covers.
QList<std::pair<QString, QString>> ShownTexts(QWidget& window)
{
    QList<std::pair<QString, QString>> texts;
    const auto add = [&texts](const QObject* owner, const QString& text) {
        for (const QObject* parent = owner; parent; parent = parent->parent())
            if (qobject_cast<const QFileDialog*>(parent) ||
                qobject_cast<const QDialogButtonBox*>(parent))
                return;
        // An address is no message.
        if (owner->objectName() == u"lblCompanyEMail" || owner->objectName() == u"lblAddress")
            return;
        // A number (the choices of Requests at once) is no message either.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); }))
            texts.append({owner->objectName(), text});
    };
    for (const QAction* action : window.findChildren<QAction*>()) {
        // A key-only command names itself in the shortcut list by its text.
        if (action->isSeparator())
            continue;
        add(action, action->text());
        add(action, action->toolTip());
        add(action, action->whatsThis());
    }
    for (const QMenu* menu : window.findChildren<QMenu*>())
        add(menu, menu->title());
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        add(bar, bar->windowTitle());
    for (const QLabel* label : window.findChildren<QLabel*>())
        add(label, label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        add(button, button->text());
    for (const QLineEdit* box : window.findChildren<QLineEdit*>())
        add(box, box->placeholderText());
    for (const QWidget* widget : window.findChildren<QWidget*>())
        add(widget, widget->toolTip());
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        add(box, box->title());
    add(&window, window.windowTitle());
    // The shortcut list: its headings and its commands (the keys are no message).
    for (const QTreeWidget* tree : window.findChildren<QTreeWidget*>()) {
        for (int column = 0; column < tree->columnCount(); ++column)
            add(tree, tree->headerItem()->text(column));
        for (QTreeWidgetItemIterator item(const_cast<QTreeWidget*>(tree)); *item; ++item)
            add(tree, (*item)->text(0));
    }
    return texts;
}

} // namespace

class TInterfaceTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;

private slots:
    void init()
    {
        FMemory.emplace();
        qputenv(InterfaceTranslationsVariable, QB_INTERFACE_DIR);
    }
    void cleanup()
    {
        InstallInterfaceTranslation(QLocale::c());
        qunsetenv(InterfaceTranslationsVariable);
        FMemory.reset();
    }

    void menusFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("help");

        QTest::newRow("German") << u"de_DE"_s << u"&Datei"_s << u"&Hilfe"_s;
        // No file of its own: German's.
        QTest::newRow("Swiss German") << u"de_CH"_s << u"&Datei"_s << u"&Hilfe"_s;
        QTest::newRow("C") << u"C"_s << u"&File"_s << u"&Help"_s;
        QTest::newRow("English") << u"en_GB"_s << u"&File"_s << u"&Help"_s;
        QTest::newRow("no translation") << u"fr_FR"_s << u"&File"_s << u"&Help"_s;
    }

    void menusFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        QFETCH(QString, help);

        const QStringList loaded = InstallInterfaceTranslation(QLocale(locale));
        QCOMPARE(loaded.size() >= 1, file != u"&File");
        TfrmMain window;
        QCOMPARE(window.miFile->title(), file);
        QCOMPARE(window.miHelp->title(), help);
        // A message the catalogue does not hold stays as the source has it.
        QCOMPARE(window.miTranslation->title(), u"&Translation"_s);
    }

    // A second call replaces the first one's translation: the C locale after German is English
    // again, and German twice loads one catalogue.
    void secondCallReplacesTheFirst()
    {
        const QStringList first = InstallInterfaceTranslation(QLocale(u"de_DE"_s));
        QCOMPARE(InstallInterfaceTranslation(QLocale(u"de_DE"_s)), first);
        QCOMPARE(QCoreApplication::translate("TfrmMain", "&File"), u"&Datei"_s);
        QVERIFY(InstallInterfaceTranslation(QLocale::c()).isEmpty());
        QCOMPARE(QCoreApplication::translate("TfrmMain", "&File"), u"&File"_s);
        TfrmMain window;
        QCOMPARE(window.miFile->title(), u"&File"_s);
    }

    void templateHoldsTheSourceTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");

        QTest::newRow("window menu") << u"TfrmMain"_s << u"&File"_s;
        QTest::newRow("window table of keys")
            << u"TfrmMain"_s << u"Go to the destination's search box"_s;
        QTest::newRow("batch error")
            << u"BatchMain"_s << u"--skip-translated and --retranslate exclude each other"_s;
        QTest::newRow("batch option")
            << u"BatchMain"_s
            << u"Shows no progress, engine or notices: only failures and the summary."_s;
        QTest::newRow("core summary") << u"RunOutcome"_s << u"No message needs a translation"_s;
        QTest::newRow("service help") << u"ServiceOptions"_s << u"Shows this help."_s;
    }

    void templateHoldsTheSourceTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);

        const TTemplate found = ReadTemplate(QStringLiteral(QB_TEMPLATE_DIR "/quillbridge.ts"));
        QVERIFY(found.Ok);
        QVERIFY(!found.HasLanguage);
        QVERIFY(!found.Translated);
        QVERIFY2(found.Messages.count({context, source}), qPrintable(context + u' ' + source));

        // The same messages for PO tools, the context as lconvert writes it in msgctxt (with the
        // disambiguation after the bar, none here), which lrelease reads back.
        QFile pot(QStringLiteral(QB_TEMPLATE_DIR "/quillbridge.pot"));
        QVERIFY(pot.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(pot.readAll());
        QVERIFY(text.contains(u"msgctxt \"%1|\"\nmsgid \"%2\""_s.arg(context, source)));
    }

    void everyShownTextIsTranslatable_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::newRow("main window") << u"window"_s;
        QTest::newRow("About") << u"about"_s;
        QTest::newRow("Keyboard shortcuts") << u"shortcuts"_s;
    }

    // Every text the window and its dialogs show comes from a translation: with a catalogue
    // that brackets each message of the template, none is left unbracketed.
    void everyShownTextIsTranslatable()
    {
        QFETCH(QString, shown);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile templateFile(QStringLiteral(QB_TEMPLATE_DIR "/quillbridge.ts"));
        QVERIFY(templateFile.open(QIODevice::ReadOnly));
        QString ts = QString::fromUtf8(templateFile.readAll());
        static const QRegularExpression message(
            u"<source>([^<]*)</source>(\\s*)<translation type=\"unfinished\"></translation>"_s);
        ts.replace(message, u"<source>\\1</source>\\2<translation>\u27e6\\1\u27e7</translation>"_s);
        ts.replace(u"<TS version=\"2.1\""_s, u"<TS version=\"2.1\" language=\"eo\""_s);
        const QString bracketed = folder.filePath(u"quillbridge_eo.ts"_s);
        {
            QFile out(bracketed);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(ts.toUtf8());
        }
        QCOMPARE(QProcess::execute(
                     QStringLiteral(QB_LRELEASE),
                     {u"-silent"_s, bracketed, u"-qm"_s, folder.filePath(u"quillbridge_eo.qm"_s)}),
                 0);
        qputenv(InterfaceTranslationsVariable, folder.path().toLocal8Bit());
        QCOMPARE(InstallInterfaceTranslation(QLocale(QLocale::Esperanto)).size(), 1);

        const auto window = ShowMainWindow();
        std::unique_ptr<QWidget> dialog;
        if (shown == u"about")
            dialog = std::make_unique<TfrmAbout>();
        else if (shown == u"shortcuts")
            dialog = std::make_unique<TfrmShortcuts>(*window);
        QStringList untranslated;
        for (const auto& [owner, text] : ShownTexts(dialog ? *dialog : *window))
            // A hint "Open|Opens an existing file" is split into the tool tip and the longer
            // text after its translation; the program's name is no message.
            if (!text.contains(u'\u27e6') && !text.contains(u'\u27e7') && text != u"Quillbridge"_s)
                untranslated << owner + u": "_s + text;
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u'\n')));
    }
};

int RunInterfaceTest(int argc, char** argv)
{
    TInterfaceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_interface.moc"
