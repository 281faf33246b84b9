// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/InterfaceTranslation.h"

#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <vector>

namespace {

// The translators installed by the last call, removed by the next one so that a second call
// (a test, a language changed) never stacks them.
std::vector<std::unique_ptr<QTranslator>>& InstalledTranslators()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

void RemoveInstalled()
{
    for (const std::unique_ptr<QTranslator>& translator : InstalledTranslators())
        QCoreApplication::removeTranslator(translator.get());
    InstalledTranslators().clear();
}

QStringList TranslationFolders()
{
    QStringList folders;
    const QString chosen = qEnvironmentVariable(InterfaceTranslationsVariable);
    if (!chosen.isEmpty())
        folders += chosen;
    folders += QDir::cleanPath(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/../share/quillbridge/translations"));
    return folders;
}

// gettext's rule: with the messages locale C (or POSIX, or none set) nothing is translated,
// whatever LANGUAGE lists; Qt would take LANGUAGE's list even then.
bool MessagesLocaleIsC()
{
    QString messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qEnvironmentVariable(variable);
        if (!messages.isEmpty())
            break;
    }
    const QString name = messages.section(u'.', 0, 0).section(u'@', 0, 0);
    return name.isEmpty() || name == u"C" || name == u"POSIX";
}

// The names a translation file may carry for locale, best first: each of its interface
// languages as Qt lists them (LANGUAGE's list, else the locale's), followed by the same name
// without its last part (pt_BR, pt; zh_Hans_CN, zh_Hans, zh), as gettext falls back. The list
// ends before the first English or C entry: the source texts are English.
QStringList CandidateNames(const QLocale& locale)
{
    QStringList names;
    if (locale.language() == QLocale::C || (locale == QLocale::system() && MessagesLocaleIsC()))
        return names;
    for (QString name : locale.uiLanguages()) {
        name.replace(u'-', u'_');
        const QString language = name.section(u'_', 0, 0);
        if (language.isEmpty() || language == u"C" || language == u"POSIX" ||
            language.compare(u"en", Qt::CaseInsensitive) == 0)
            break;
        for (QString candidate = name; !candidate.isEmpty();
             candidate = candidate.section(u'_', 0, -2)) {
            if (!names.contains(candidate))
                names += candidate;
            if (!candidate.contains(u'_'))
                break;
        }
    }
    return names;
}

bool Install(const QString& path)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(path) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    InstalledTranslators().push_back(std::move(translator));
    return true;
}

} // namespace

QStringList InstallInterfaceTranslation(const QLocale& locale)
{
    RemoveInstalled();
    QStringList loaded;
    const QStringList folders = TranslationFolders();
    for (const QString& name : CandidateNames(locale)) {
        for (const QString& folder : folders) {
            const QString path =
                folder + QStringLiteral("/quillbridge_") + name + QStringLiteral(".qm");
            if (!QFileInfo(path).isFile() || !Install(path))
                continue;
            loaded += path;
            // Qt's own texts (the buttons of a message box, the file dialog) in the same
            // language, when the system has them: qtbase_pt_BR.qm, else qtbase_pt.qm.
            const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
            for (QString qtName = name; !qtName.isEmpty();
                 qtName = qtName.contains(u'_') ? qtName.section(u'_', 0, -2) : QString()) {
                const QString qtPath =
                    qtFolder + QStringLiteral("/qtbase_") + qtName + QStringLiteral(".qm");
                if (QFileInfo(qtPath).isFile() && Install(qtPath)) {
                    loaded += qtPath;
                    break;
                }
            }
            return loaded;
        }
    }
    return loaded;
}
