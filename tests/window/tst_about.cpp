// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FreshMemory.h"
#include "window/TfrmAbout.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

using namespace Qt::StringLiterals;

// Receives the links the dialog hands to the desktop.
class TUrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }
};

class TAboutTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;

private slots:
    // A memory of its own for each test: a save in one would fill the next one's run.
    void init() { FMemory.emplace(); }
    void cleanup() { FMemory.reset(); }

    void aboutShowsProductAndLinks()
    {
        const auto window = ShowMainWindow();
        TUrlCatcher catcher;
        QDesktopServices::setUrlHandler(u"mailto"_s, &catcher, "Open");
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "Open");
        QString product, title, close, contact;
        QSize size;
        bool bannerShown = false;
        QTimer::singleShot(100, window.get(), [&] {
            auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            product = about->lblProduct->text();
            title = about->windowTitle();
            size = about->size();
            close = about->BBCancel->text();
            contact = about->SpTBXGroupBox3->title();
            bannerShown = !about->Image1->pixmap().isNull();
            QVERIFY(!about->lblCompanyPhone->text().isEmpty());
            QVERIFY(!about->lbl1->text().isEmpty());
            QVERIFY(about->lbl1->wordWrap());
            QTest::mouseClick(about->lblCompanyEMail, Qt::LeftButton);
            QTest::mouseClick(about->lblAddress, Qt::LeftButton);
            QTest::mouseClick(about->BBCancel, Qt::LeftButton);
        });
        window->actAbout->trigger();
        QDesktopServices::unsetUrlHandler(u"mailto"_s);
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QCOMPARE(product, u"Quillbridge 1.1 "_s);
        QCOMPARE(title, u"About"_s);
        QCOMPARE(size, QSize(361, 354));
        QCOMPARE(close, u"Close"_s);
        QCOMPARE(contact, u"Contact"_s);
        QVERIFY(bannerShown);
        QCOMPARE(catcher.Urls.size(), 2);
        QCOMPARE(catcher.Urls[0].scheme(), u"mailto"_s);
        QVERIFY(catcher.Urls[0].toString().startsWith(u"mailto:"_s));
        QCOMPARE(catcher.Urls[1].scheme(), u"https"_s);
        // Freed after its showing.
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmAbout*>(widget));
    }

    void versionText() { QCOMPARE(TfrmAbout::VersionText(), u"1.1"_s); }

    // A shell ties a window to its menu entry by the entry's name (Wayland's app id, from the
    // desktop file name) or by the entry's StartupWMClass (X11's WM_CLASS, which Qt's xcb
    // platform takes from the application name); both must name what the installed entry says.
    void windowTiesToItsDesktopEntry()
    {
        const QString entryName = QGuiApplication::desktopFileName();
        QCOMPARE(entryName, u"org.example.quillbridge"_s);
        QSettings entry(QStringLiteral(QB_TEST_DATA_DIR "/../../packaging/") + entryName +
                            u".desktop"_s,
                        QSettings::IniFormat);
        QCOMPARE(entry.status(), QSettings::NoError);
        QCOMPARE(entry.value(u"Desktop Entry/StartupWMClass"_s).toString(),
                 QApplication::applicationName());
    }
};

int RunAboutTest(int argc, char** argv)
{
    TAboutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
