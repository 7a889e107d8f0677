#include "ui/command_line.h"
#include "ui/controls.h"
#include "ui/editor.h"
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
std::optional<int> answered(const CommandLine& line) {
    switch (line.action) {
    case CommandLine::Action::help:
        std::cout << tonbrix::editor_usage;
        return 0;
    case CommandLine::Action::version:
        std::cout << tonbrix::editor_version().toStdString() << '\n';
        return 0;
    case CommandLine::Action::refuse:
        std::cerr << "tonbrix: bad arguments: " << line.error.toStdString()
                  << " (see tonbrix --help)\n";
        return 1;
    case CommandLine::Action::run:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version need no display: they are answered before the toolkit opens one.
    if (const auto code = answered(tonbrix::parse_command_line(arguments_of(argc, argv), false)))
        return *code;
    QApplication app(argc, argv);
    const CommandLine line = tonbrix::parse_command_line(app.arguments(), true);
    if (const auto code = answered(line))
        return *code;
    app.setApplicationName(QStringLiteral("tonbrix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonbrix.tonbrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/tonbrix.svg")));
    app.setFont(tonbrix::ms_sans_serif(8.25));
    // A folder that cannot be made is named when a tool or a file needs it.
    static_cast<void>(tonbrix::windows().tool_folder().make_folders());
    tonbrix::windows().show<tonbrix::EditorWindow>();
    if (!line.file.isEmpty()) {
        // Once the editor is up, so that a message about the file has its window behind it.
        const QString file = QFileInfo(line.file).absoluteFilePath();
        QTimer::singleShot(
            0, &app, [file] { tonbrix::windows().get<tonbrix::EditorWindow>().open_file(file); });
    }
    return app.exec();
}
