/*
 * Turns the arguments into one of four answers: run, help, version or refuse. The checks go by
 * precedence: when strict, a parse error wins over help, help over version, and version over the
 * count of files. When not strict, only help and version are looked for.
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
    "archive it opens the Archive Wizard on it.\n";

QString editor_version() {
    return QString::fromStdString(version_line("tonbrix"));
}

CommandLine parse_command_line(const QStringList& arguments, bool strict) {
    QCommandLineParser parser;
    // Without this, -platform would be read as the bundled one-letter options p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    const bool parsed = parser.parse(arguments);
    if (strict && !parsed)
        return {CommandLine::Action::refuse, {}, parser.errorText()};
    if (parser.isSet(help))
        return {CommandLine::Action::help, {}, {}};
    if (parser.isSet(version))
        return {CommandLine::Action::version, {}, {}};
    if (!strict)
        return {};
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return {CommandLine::Action::refuse,
                {},
                QStringLiteral("opens one file, not %1").arg(files.size())};
    return {CommandLine::Action::run, files.value(0), {}};
}

} // namespace tonbrix
