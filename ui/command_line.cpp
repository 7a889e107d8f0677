/*
 * Turns the program's arguments into a request to run the editor, show help or show the version.
 * The toolkit's own options are declared to the parser only so that it accepts them and keeps
 * their values apart from file names; what they hold is dropped here. A line that cannot be used
 * comes back as a failed Result with its reason, and nothing is printed.
 */
#include "ui/command_line.h"

#include "base/version.h"

#include <QCommandLineParser>

namespace tonbrix {

const char* const editor_usage =
    "usage: tonbrix [FILE.tnf | FILE.tna]\n"
    "       tonbrix --help | --version\n"
    "\n"
    "Opens the sound editor. Given a sound file it loads it, as File > Load does; given an\n"
    "archive it opens the Archive Wizard on it. The toolkit's own options (-platform NAME,\n"
    "-style NAME, -display HOST:N, ...) are taken as well.\n";

QString editor_version() {
    return QString::fromStdString(version_line("tonbrix"));
}

namespace {

// The options QApplication and its platform plugins take out of the line themselves.
constexpr const char* toolkit_options_with_value[] = {"platform",
                                                      "platformpluginpath",
                                                      "platformtheme",
                                                      "plugin",
                                                      "qwindowgeometry",
                                                      "geometry",
                                                      "qwindowtitle",
                                                      "title",
                                                      "qwindowicon",
                                                      "icon",
                                                      "session",
                                                      "display",
                                                      "name",
                                                      "visual",
                                                      "style",
                                                      "stylesheet",
                                                      "qmljsdebugger"};
constexpr const char* toolkit_flags[] = {"reverse", "testability", "nograb", "dograb",
                                         "widgetcount"};

} // namespace

Result<CommandLine> parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    // Reads -platform as one option named platform; by default a single dash starts a run of
    // one-letter options, p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    // The declared value makes the parser take the next word with the option: of "-style NAME
    // a.tnf" only a.tnf is left as a file.
    for (const char* name : toolkit_options_with_value)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(name), {}, QStringLiteral("value")));
    for (const char* name : toolkit_flags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    // parse() reports an unknown option or a missing value by returning false, where process()
    // would print and exit.
    if (!parser.parse(arguments))
        return fail(parser.errorText().toStdString());
    // Help goes before version, and both before the file count, so --help with two files still
    // gives help.
    if (parser.isSet(help))
        return CommandLine{CommandLine::Action::help, {}};
    if (parser.isSet(version))
        return CommandLine{CommandLine::Action::version, {}};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return fail("opens one file, not " + std::to_string(files.size()));
    // With no file named, value(0) gives an empty string where indexing the empty list would be
    // out of range.
    return CommandLine{CommandLine::Action::run, files.value(0)};
}

} // namespace tonbrix
