#include "ui/command_line.h"
#include "ui/editor.h"
#include "ui/geometry.h"
#include "ui/private_folders.h"
#include "ui/settings.h"
#include "ui/windows.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <iostream>
#include <optional>

namespace {

using tonbrix::CommandLine;

QStringList arguments_of(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Answers --help, --version and a refused line; nothing when the editor is to start.
std::optional<int> answered(const tonbrix::Result<CommandLine>& line) {
    if (!line) {
        std::cerr << "tonbrix: bad arguments: " << line.error() << " (see tonbrix --help)\n";
        return 1;
    }
    switch (line->action) {
    case CommandLine::Action::help:
        std::cout << tonbrix::editor_usage;
        return 0;
    case CommandLine::Action::version:
        std::cout << tonbrix::editor_version().toStdString() << '\n';
        return 0;
    case CommandLine::Action::run:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // --help, --version and a refused line need no display: they are answered before the
    // toolkit opens one.
    const tonbrix::Result<CommandLine> line = tonbrix::parse_command_line(arguments_of(argc, argv));
    if (const auto code = answered(line))
        return *code;
    // Everything beside the editor is found from its own executable; without it, nothing is
    // looked for in the working folder.
    tonbrix::Result<tonbrix::ToolFolder> tool_folder = tonbrix::ToolFolder::of_running_program();
    if (!tool_folder) {
        std::cerr << "tonbrix: " << tool_folder.error() << '\n';
        return 1;
    }
    // Every folder of the user's is private; a settings folder that cannot be made so is not
    // used, which the editor says once it is up.
    const tonbrix::Result<QString> settings = tonbrix::make_settings_folder();
    const tonbrix::SessionRuntimeFolder session =
        tonbrix::stand_in_runtime_folder(settings ? *settings : QString());
    QApplication app(argc, argv);
    tonbrix::restore_runtime_folder(session);
    if (!settings)
        tonbrix::stop_using_settings_file(settings.error());
    tonbrix::windows().set_tool_folder(std::move(*tool_folder));
    app.setApplicationName(QStringLiteral("tonbrix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonbrix.tonbrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/tonbrix.svg")));
    app.setFont(tonbrix::ms_sans_serif(8.25));
    // A folder that cannot be made is named when a tool or a file needs it.
    static_cast<void>(tonbrix::windows().tool_folder().make_folders());
    tonbrix::windows().show<tonbrix::EditorWindow>();
    if (!line->file.isEmpty()) {
        // Once the editor is up, so that a message about the file has its window behind it.
        const QString file = QFileInfo(line->file).absoluteFilePath();
        QTimer::singleShot(
            0, &app, [file] { tonbrix::windows().get<tonbrix::EditorWindow>().open_file(file); });
    }
    return app.exec();
}
