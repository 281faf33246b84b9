// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// How the service runs, from its command line.
struct TServiceOptions
{
    enum class TEngineKind
    {
        Pseudo,
        Apertium,
        Auto,
        LibreTranslate
    };

    QString ListenHost = QStringLiteral("127.0.0.1");
    int ListenPort = 8737;
    TEngineKind Engine = TEngineKind::Pseudo;
    QUrl LibreTranslateBase;
    qsizetype MaxTextBytes = 6000;
    int EngineTimeoutMs = 8000;
    int Pipelines = 0; // running Apertium pipelines a pair may have; 0: one per core
    bool ListPairs = false;
};

// The outcome of reading the command line: options, or a text to print and an exit code
// (--help, --version, or a usage error).
struct TOptionsResult
{
    TServiceOptions Options;
    bool Exit = false;
    int ExitCode = 0;
    QString Message;
};

// Reads arguments (argv, program name first).
TOptionsResult ParseServiceOptions(const QStringList& arguments);

// The environment variable that holds the LibreTranslate API key.
inline constexpr char LibreTranslateKeyVariable[] = "QUILLBRIDGE_LIBRETRANSLATE_KEY";
