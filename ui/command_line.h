#pragma once

#include <QString>
#include <QStringList>

namespace tonbrix {

// What the editor's command line asks for: tonbrix [FILE.tnf | FILE.tna], --help, --version.
struct CommandLine {
    enum class Action { run, help, version, refuse };
    Action action = Action::run;
    QString file;  // the sound or archive to open, as given; empty for none
    QString error; // why the line is refused
};

// arguments as QCoreApplication::arguments() gives them, the program's name first. Unless
// strict, options that are not ours are let through: the toolkit's own are taken out of the
// line only once the application exists, and --help and --version are answered before it.
CommandLine parse_command_line(const QStringList& arguments, bool strict);

// The text of --help and --version.
extern const char* const editor_usage;
QString editor_version();

} // namespace tonbrix
