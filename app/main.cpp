// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/InterfaceTranslation.h"
#include "base/Version.h"
#include "window/TApplication.h"
#include "window/TErrorDisplay.h"
#include "window/TfrmMain.h"

#include <cstdio>
#include <QApplication>
#include <QCommandLineParser>

namespace {

// An option the window does not know is a usage error, as gettext's tools have it.
constexpr int ExitUsage = 2;

struct TWindowOptions
{
    QCommandLineParser Parser;
    QCommandLineOption Help{
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("WindowMain", "Displays this help and exits.")};
    QCommandLineOption Version{
        {QStringLiteral("V"), QStringLiteral("version")},
        QCoreApplication::translate("WindowMain", "Outputs the version and exits.")};

    TWindowOptions()
    {
        Parser.setApplicationDescription(QCoreApplication::translate(
            "WindowMain", "Translates gettext PO catalogues through a machine-translation page, "
                          "one message at a time, in a window."));
        Parser.addOptions({Help, Version});
        Parser.addPositionalArgument(
            QStringLiteral("FILE"),
            QCoreApplication::translate("WindowMain",
                                        "A catalogue (.po) or template (.pot) to open."),
            QStringLiteral("[FILE]"));
    }

    // Help and version are printed here: nothing else of the program is needed for them, not even
    // a display. true when one was.
    bool Printed()
    {
        if (Parser.isSet(Help)) {
            // Without the application, the parser does not know the program's name.
            const QString help = Parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                           QStringLiteral("quillbridge"));
            std::fputs(help.toLocal8Bit().constData(), stdout);
            return true;
        }
        if (Parser.isSet(Version)) {
            std::fputs(
                QuillbridgeVersionText(QStringLiteral("quillbridge")).toLocal8Bit().constData(),
                stdout);
            return true;
        }
        return false;
    }
};

QStringList ArgumentList(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before the application, which needs a display; Qt's own options (-platform, -style) make
    // this first reading fail, and the one after the application has taken them decides.
    {
        TWindowOptions early;
        if (early.Parser.parse(ArgumentList(argc, argv)) &&
            (early.Parser.isSet(early.Help) || early.Parser.isSet(early.Version))) {
            // A core application, which needs no display, for the user's language; the options
            // are made again once it is loaded. Its only argument is the name the parser gives
            // the program without an application, which Printed() puts right.
            char executableName[] = "<executable_name>";
            char* coreArguments[] = {executableName, nullptr};
            int coreCount = 1;
            QCoreApplication core(coreCount, coreArguments);
            InstallInterfaceTranslation();
            TWindowOptions translated;
            translated.Parser.parse(ArgumentList(argc, argv));
            translated.Printed();
            InstallInterfaceTranslation(QLocale::c());
            return 0;
        }
    }
    QApplication application(argc, argv);
    // Before the window and the options are made, so that every text is in the user's language.
    InstallInterfaceTranslation();
    SetUpApplication();
    TWindowOptions options;
    if (!options.Parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "quillbridge: %s\nTry 'quillbridge --help' for more information.\n",
                     options.Parser.errorText().toLocal8Bit().constData());
        return ExitUsage;
    }
    if (options.Printed())
        return 0;
    // Translate works with no set-up: the service installed beside the program when none answers.
    TfrmMain window(LocalServiceBeside(QApplication::applicationFilePath()));
    window.show();
    // A file given on the command line (as the desktop's "open with" gives it) is opened as the
    // Open command would; a file that cannot be read is reported the same way.
    const QStringList files = options.Parser.positionalArguments();
    if (!files.isEmpty())
        RunCommand(&window, [&] { window.FileOpen1Accept(files.first()); });
    return application.exec();
}
