// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/SystemCatalogues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

// Turns a language code into gettext folder names and lists the compiled catalogues under one such
// folder, taking only each file's path, size and modification time without opening it.
QStringList LanguageFolders(const QString& language)
{
    QStringList folders{language};
    const qsizetype country = language.indexOf(u'_');
    // No underscore gives -1 and a leading one 0; neither leaves a shorter name to add.
    if (country > 0) {
        const qsizetype modifier = language.indexOf(u'@', country);
        // For "sr_RS@latin", country is 2 and modifier 5, so "sr" and "@latin" are joined.
        folders.append(language.first(country) +
                       (modifier >= 0 ? language.sliced(modifier) : QString()));
    }
    return folders;
}

QList<TFoundFile> InstalledCatalogues(const QString& root, const QString& folder)
{
    const QDir messages(root + u'/' + folder + QStringLiteral("/LC_MESSAGES"));
    QList<TFoundFile> found;
    // Unreadable files are left out here.
    const QFileInfoList files =
        messages.entryInfoList({QStringLiteral("*.mo")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files)
        found.append(
            {file.absoluteFilePath(), file.size(), file.lastModified().toMSecsSinceEpoch()});
    return found;
}
