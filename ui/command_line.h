#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>

namespace tonbrix {

// What the editor's command line asks for: tonbrix [FILE.tnf | FILE.tna], --help, --version.
struct CommandLine {
    enum class Action { run, help, version };
    Action action = Action::run;
    QString file; // the sound or archive to open, as given; empty for none
};

// arguments as main receives them, the program's name first. It is read before the toolkit
// opens the display, so that a refused line needs none: the toolkit's own options
// (-platform NAME, -style=NAME, -display HOST:N, …) are let through, theirs to take. A refused
// line gives the reason.
Result<CommandLine> parse_command_line(const QStringList& arguments);

// The text of --help and --version.
extern const char* const editor_usage;
QString editor_version();

} // namespace tonbrix
