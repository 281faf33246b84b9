// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeApertium.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TFakeApertium::TFakeApertium()
{
    const QString stage = FFolder.filePath(QStringLiteral("stage"));
    QFile script(stage);
    QFile mode(FFolder.filePath(QStringLiteral("modes/eng-spa.mode")));
    FValid = FFolder.isValid() && QDir(FFolder.path()).mkdir(QStringLiteral("modes")) &&
             script.open(QIODevice::WriteOnly) &&
             script.write("#!/bin/bash\n"
                          "while IFS= read -r -d '' text; do\n"
                          "  case $text in\n"
                          "    *slow*) sleep 60 ;;\n"
                          "    *hold*) sleep 1 ;;\n"
                          "    *crash*) echo 'stage crashed' >&2; exit 3 ;;\n"
                          "  esac\n"
                          "  printf '%s\\0' \"${text^^}\"\n"
                          "done\n") > 0 &&
             script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
             mode.open(QIODevice::WriteOnly) && mode.write("'" + stage.toUtf8() + "'\n") > 0;
}

QProcessEnvironment TFakeApertium::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("APERTIUM_DATADIR"), FFolder.path());
    return environment;
}

QList<int> ProcessesInGroup(int group)
{
    QList<int> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toInt() == group)
            found << pid;
    }
    return found;
}

int PipelineProcess(const QString& log, const QString& mode, int n)
{
    const QRegularExpression started(
        QStringLiteral("apertium %1: pipeline %2 started \\(process (\\d+)\\)")
            .arg(QRegularExpression::escape(mode))
            .arg(n));
    const QRegularExpressionMatch match = started.match(log);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
