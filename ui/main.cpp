#include "ui/controls.h"
#include "ui/editor.h"
#include "ui/windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tonbrix"));
    app.setFont(tonbrix::ms_sans_serif(8.25));
    tonbrix::windows().tool_folder().make_folders();
    tonbrix::windows().show<tonbrix::EditorWindow>();
    return app.exec();
}
