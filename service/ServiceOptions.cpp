// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ServiceOptions.h"

#include "base/Version.h"
#include "service/LibreTranslateEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
// Translated where the help is made: this is read before any translation is installed.
const char* const Description = QT_TRANSLATE_NOOP(
    "ServiceOptions",
    R"(Answers GET /translate_t?text=...&langpair=SOURCE|DESTINATION for Quillbridge
with an HTML page whose script carries TRANSLATED_TEXT='...'. Language codes are
those of Quillbridge's language table (en, es, de, zh-CN, iw, ...).
GET /pairs answers with the pairs it translates, one "SOURCE|DESTINATION ENGINE"
a line: each pair of a real engine ("en|es apertium"), then "*|* ENGINE" for
every other pair it serves ("*|* pseudo" when they are pseudo-localised).

Engines (--engine):
  pseudo              pseudo-localisation for every pair (the default): letters
                      become accented look-alikes, the text grows by about a
                      third and is marked with "⟦" and "⟧"; placeholders such
                      as [1], %s, %1$d, {0}, escapes such as \n and \", markup
                      tags and references such as &amp; are kept.
  apertium            Apertium, for the pairs installed (e.g. apertium-eng-spa
                      gives en|es); other pairs are refused with 400. Each pair
                      keeps running pipelines, up to --pipelines of them.
  auto                apertium for the pairs it has installed, pseudo for every
                      other pair.
  libretranslate=URL  forwards to a LibreTranslate-compatible server
                      (POST URL/translate). The API key, if one is needed, is
                      read from the environment variable
                      QUILLBRIDGE_LIBRETRANSLATE_KEY and never logged.

Limits and answers:
  text size           the decoded text may hold at most --max-text bytes of
                      UTF-8 (413 beyond), the request line at most 8192 bytes
                      (414 beyond).
  bad requests        a malformed query, an unknown language code or a pair the
                      engine does not offer gets 400 with a short reason.
  engine failures     500 (502 for the LibreTranslate server, 503 for its rate
                      limit, 504 for an engine slower than --timeout); clients
                      retry.
  connections         up to 32 are served in parallel; a client has 5 s from
                      its connection (or its last answer) to send a request's
                      headers, and an idle keep-alive connection is closed
                      after 3 s.
  log                 one line per request on standard error; the text itself
                      is never logged.
  SIGINT, SIGTERM     stop the service cleanly (exit code 0): requests under
                      way are answered (within --timeout and 5 s more), idle
                      connections are closed at once.

On start-up it prints "listening on HOST:PORT" on standard output; with port 0
the system picks a free port. A port that another program listens on is never
shared: "cannot listen on HOST:PORT: address already in use", exit code 1.

Examples:
  quillbridge-service --listen 127.0.0.1:8737 --engine auto

  QUILLBRIDGE_SERVICE=127.0.0.1:8737 quillbridge-batch --from en --to es in.po out.po)");

// Splits HOST:PORT and writes to options only after both halves have passed, so a refused value
// leaves the default address in place.
bool ParseListen(const QString& value, TServiceOptions& options)
{
    // The last colon is the separator, since an IPv6 host holds colons of its own: "[::1]:8737"
    // splits at index 5 into "[::1]" and "8737". An index of -1 means no colon and 0 means no
    // host, as in ":8737"; both are refused.
    const qsizetype colon = value.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = value.left(colon);
    // The brackets belong to the notation and not to the address, so "[::1]" is stored as "::1".
    // ShownAddress puts them back for messages.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    // An empty port, as in "localhost:", leaves ok false.
    const int port = value.mid(colon + 1).toInt(&ok);
    // Port 0 passes on purpose, because BindListener takes it as a request for a free port. The
    // host is tested again here because "[]" becomes empty once its brackets are gone.
    if (!ok || port < 0 || port > 65535 || host.isEmpty())
        return false;
    options.ListenHost = host;
    options.ListenPort = port;
    return true;
}

// Makes the result for a usage error: exit code 2 and a message that names the program and ends
// with the hint about --help. It starts from a fresh result, so options read before the error are
// dropped and the caller sees defaults.
TOptionsResult Fail(const QString& message)
{
    TOptionsResult result;
    result.Exit = true;
    result.ExitCode = 2;
    result.Message =
        QStringLiteral("quillbridge-service: %1\n%2\n")
            .arg(message, QCoreApplication::translate("ServiceOptions", "Try --help."));
    return result;
}
} // namespace

// Works in a fixed order: syntax, stray arguments, help or version, then the values. The first
// problem ends the reading through Fail, so one message is reported at a time. Nothing is printed
// here; the text and the exit code go back in the result.
TOptionsResult ParseServiceOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("ServiceOptions", Description));
    const QCommandLineOption helpOption(
        QStringList{QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("ServiceOptions", "Shows this help."));
    const QCommandLineOption versionOption(
        QStringLiteral("version"),
        QCoreApplication::translate("ServiceOptions", "Shows the version."));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QCoreApplication::translate(
            "ServiceOptions",
            "Address and port to listen on (default 127.0.0.1:8737). The service has "
            "no authentication: keep it on loopback."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption engineOption(
        QStringLiteral("engine"),
        QCoreApplication::translate("ServiceOptions",
                                    "pseudo (default), apertium, auto or libretranslate=URL."),
        QStringLiteral("ENGINE"));
    const QCommandLineOption maxTextOption(
        QStringLiteral("max-text"),
        QCoreApplication::translate("ServiceOptions",
                                    "Largest text accepted, in bytes of UTF-8 (default 6000)."),
        QStringLiteral("BYTES"));
    const QCommandLineOption timeoutOption(
        QStringLiteral("timeout"),
        QCoreApplication::translate(
            "ServiceOptions",
            "Longest time an engine may take for one text, in milliseconds (default "
            "8000, below the client's 10 s read time-out)."),
        QStringLiteral("MS"));
    const QCommandLineOption pipelinesOption(
        QStringLiteral("pipelines"),
        QCoreApplication::translate(
            "ServiceOptions",
            "Most Apertium pipelines one pair keeps running, for clients that wait at "
            "once (default: the number of cores)."),
        QStringLiteral("N"));
    const QCommandLineOption listPairsOption(
        QStringLiteral("list-pairs"),
        QCoreApplication::translate(
            "ServiceOptions",
            "Prints the pairs each engine offers, one \"ENGINE SOURCE|DESTINATION\" a "
            "line (\"*|*\": every pair), and exits."));
    // The options must be registered before parse(), which treats an unregistered name as an
    // error; helpText() lists them from here too.
    parser.addOptions({helpOption, versionOption, listenOption, engineOption, maxTextOption,
                       timeoutOption, pipelinesOption, listPairsOption});

    // parse() reports a failure by its return value, whereas process() would print the error and
    // end the program itself. That keeps the exit code and the wording with Fail.
    if (!parser.parse(arguments))
        return Fail(parser.errorText());
    // The parser skips the program name at the front of arguments, so whatever is left here is a
    // stray word, such as "apertium" typed without --engine.
    if (!parser.positionalArguments().isEmpty())
        return Fail(QCoreApplication::translate("ServiceOptions", "unexpected argument \"%1\"")
                        .arg(parser.positionalArguments().first()));

    TOptionsResult result;
    // This comes before the values are checked, so "--help --max-text 0" still shows the help with
    // exit code 0. An unknown option or a stray argument has already failed above, even beside
    // --help. With both options given, help wins.
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        result.Exit = true;
        result.Message = parser.isSet(helpOption)
                             ? parser.helpText()
                             : QuillbridgeVersionText(QStringLiteral("quillbridge-service"));
        return result;
    }

    // A reference into result, so that what is stored below is already in the object returned at
    // the end.
    TServiceOptions& options = result.Options;
    // Only noted here: the remaining options are still checked, so a bad --engine fails even with
    // --list-pairs.
    options.ListPairs = parser.isSet(listPairsOption);
    if (parser.isSet(listenOption) && !ParseListen(parser.value(listenOption), options))
        return Fail(
            QCoreApplication::translate("ServiceOptions", "--listen wants HOST:PORT, not \"%1\"")
                .arg(parser.value(listenOption)));

    // Without --engine the field keeps its default, Pseudo. The names are compared exactly, case
    // included, and when the option is repeated the parser hands back the last value.
    if (parser.isSet(engineOption)) {
        const QString engine = parser.value(engineOption);
        if (engine == u"pseudo") {
            options.Engine = TServiceOptions::TEngineKind::Pseudo;
        } else if (engine == u"apertium") {
            options.Engine = TServiceOptions::TEngineKind::Apertium;
        } else if (engine == u"auto") {
            options.Engine = TServiceOptions::TEngineKind::Auto;
        } else if (engine.startsWith(u"libretranslate=")) {
            options.Engine = TServiceOptions::TEngineKind::LibreTranslate;
            // 15 is the length of "libretranslate=", so the rest of the value is the URL.
            // StrictMode makes a malformed URL invalid instead of letting QUrl repair it.
            options.LibreTranslateBase = QUrl(engine.mid(qsizetype(15)), QUrl::StrictMode);
            // CheckBase answers with an empty text when it accepts the URL; otherwise its text
            // becomes the usage error as it stands. Checking here reports a bad URL before the
            // service starts.
            const QString problem = TLibreTranslateEngine::CheckBase(options.LibreTranslateBase);
            if (!problem.isEmpty())
                return Fail(problem);
        } else {
            return Fail(
                QCoreApplication::translate("ServiceOptions", "unknown engine \"%1\"").arg(engine));
        }
    }

    // Reads one numeric option within low to high, both included. An absent option counts as
    // success and leaves into alone, so the caller must fill it with the default first. On failure
    // into is also unchanged: "--timeout 50" parses as 50, is below 100 and gives false. The
    // callers' messages repeat the bounds as text, so the two must be changed together.
    auto positive = [&](const QCommandLineOption& option, qint64 low, qint64 high, qint64& into) {
        if (!parser.isSet(option))
            return true;
        bool ok = false;
        const qint64 value = parser.value(option).toLongLong(&ok);
        if (!ok || value < low || value > high)
            return false;
        into = value;
        return true;
    };
    // The lambda writes through a qint64 reference, which cannot bind to fields of other integer
    // types. Each option therefore goes through a local that starts with the field's default.
    qint64 maxText = options.MaxTextBytes;
    // The upper bound equals the limit of the request line given in the help. Form decoding does
    // not lengthen a text, so a larger limit could not be reached.
    if (!positive(maxTextOption, 1, 8192, maxText))
        return Fail(QCoreApplication::translate(
            "ServiceOptions", "--max-text wants a number of bytes from 1 to 8192"));
    options.MaxTextBytes = maxText;
    qint64 timeout = options.EngineTimeoutMs;
    if (!positive(timeoutOption, 100, 600000, timeout))
        return Fail(QCoreApplication::translate("ServiceOptions",
                                                "--timeout wants milliseconds from 100 to 600000"));
    // The range check keeps the value at 600000 or less, so the narrowing to int loses nothing.
    options.EngineTimeoutMs = static_cast<int>(timeout);
    // The default 0, one pipeline per core, lies outside the accepted range of 1 to 64. It
    // survives because an absent option is not range-checked; an explicit "--pipelines 0" is
    // refused.
    qint64 pipelines = options.Pipelines;
    if (!positive(pipelinesOption, 1, 64, pipelines))
        return Fail(QCoreApplication::translate("ServiceOptions",
                                                "--pipelines wants a number from 1 to 64"));
    options.Pipelines = static_cast<int>(pipelines);
    // Exit is still false here, which tells the caller to go on with Options.
    return result;
}
