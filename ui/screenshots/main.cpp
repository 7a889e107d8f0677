// Saves a picture of each window into the folder given, to look at what a person sees. Given
// the tool folder too, the editor shows a sample sound and the wizard the sample archive.
#include "ui/about.h"
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/export_options.h"
#include "ui/geometry.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/sound_export.h"
#include "ui/sound_picture.h"
#include "ui/stagger.h"
#include "ui/tests/control.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <iostream>

using namespace tonbrix;
using tonbrix::testing::control;

namespace {

// Nothing may wait for a person here: messages go to the terminal.
class NoDialogs final : public Dialogs {
public:
    void message(QWidget*, const QString& text, Icon) override {
        std::cerr << "screenshots: " << text.toStdString() << '\n';
    }
    std::optional<QString> choose_file(QWidget*, const FileChooser&) override {
        return std::nullopt;
    }
    bool ask(QWidget*, const QString&, const QString&, const QString&) override { return false; }
    bool run_dialog(QDialog&) override { return false; }
};

// The sample archive in the wizard, its third sound shown and copied into the editor.
void show_samples() {
    EditorWindow& editor = windows().get<EditorWindow>();
    control<QAction>(editor, "mnusamples")->trigger();
    ArchiveWizard& wizard = windows().get<ArchiveWizard>();
    if (control<QListWidget>(wizard, "List1")->count() > 2) {
        control<QListWidget>(wizard, "List1")->setCurrentRow(2);
        control<QPushButton>(wizard, "Command2")->click();
    }
}

bool save(QWidget& window, const QDir& folder, const char* name) {
    QApplication::processEvents();
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::cerr << "screenshots: cannot write " << path.toStdString() << '\n';
        return false;
    }
    return true;
}

template <class W> bool save(const QDir& folder, const char* name) {
    windows().show<W>();
    return save(windows().get<W>(), folder, name);
}

// Edit > Sound Picture for the sound in the editor, looped twice and staggered twice as Loop
// Options and Stagger would leave it, so that the picture shows its passes.
bool save_sound_picture(const QDir& folder) {
    EditorWindow& editor = windows().get<EditorWindow>();
    editor.set_loop(LoopType::stagger, 2);
    editor.set_stagger(2, 1.5);
    control<QAction>(editor, "mnupicture")->trigger();
    return save(*editor.findChild<SoundPictureWindow*>(), folder, "sound_picture");
}

// The help window on the page a click on one of its topics shows.
bool save_help_page(const QDir& folder, const char* hotspot, const char* name) {
    HelpWindow& help = windows().get<HelpWindow>();
    auto* topic = help.findChild<Hotspot*>(QLatin1String(hotspot));
    const QPointF at = topic->rect().center();
    const QPointF global = topic->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {});
    QApplication::sendEvent(topic, &press);
    QApplication::sendEvent(topic, &release);
    return save(help, folder, name);
}

// The pages that show a diagram of their example sound.
bool save_help_pages(const QDir& folder) {
    const std::pair<const char*, const char*> topics[] = {
        {"Image8", "help_number_of_notes"}, {"Image10", "help_variance_factor"},
        {"Image9", "help_delay"},           {"Image13", "help_pause"},
        {"Image14", "help_direction"},      {"Image17", "help_loop_options"},
        {"Image18", "help_stagger"}};
    return std::all_of(std::begin(topics), std::end(topics), [&](const auto& topic) {
        return save_help_page(folder, topic.first, topic.second);
    });
}

// The editor with one of its menus open, the popup drawn where it opens, below its title.
bool save_menu(const QDir& folder, const char* menu_name, const char* name) {
    EditorWindow& editor = windows().get<EditorWindow>();
    windows().show<EditorWindow>();
    auto* bar = editor.findChild<QMenuBar*>();
    auto* menu = control<QMenu>(editor, QString::fromLatin1(menu_name));
    bar->setActiveAction(menu->menuAction());
    QApplication::processEvents();
    if (!menu->isVisible())
        menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
    QApplication::processEvents();
    const QRect window_place(editor.mapToGlobal(QPoint(0, 0)), editor.size());
    const QRect menu_place(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    const QRect whole = window_place.united(menu_place);
    QImage picture(whole.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawPixmap(window_place.topLeft() - whole.topLeft(), editor.grab());
        painter.drawPixmap(menu_place.topLeft() - whole.topLeft(), menu->grab());
    }
    menu->hide();
    bar->setActiveAction(nullptr);
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::cerr << "screenshots: cannot write " << path.toStdString() << '\n';
        return false;
    }
    return true;
}

// The options after Export Sound's chooser, for a WAV file, and after Export All's.
bool save_export_options(const QDir& folder) {
    EditorWindow& editor = windows().get<EditorWindow>();
    ExportOptionsDialog one(&editor, ExportOptions{}, SoundFileType::wav);
    one.show();
    ExportOptionsDialog all(&editor, ExportOptions{.type = SoundFileType::flac}, std::nullopt);
    all.show();
    return save(one, folder, "export_options") && save(all, folder, "export_all_options");
}

// A long export under way, its progress dialog shown, then cancelled.
bool save_export_progress(const QDir& folder) {
    QTemporaryDir scratch;
    const QString sound = scratch.filePath(QStringLiteral("long.tnf"));
    // Eight hours of notes.
    QFile line(sound);
    if (!line.open(QIODevice::WriteOnly) ||
        line.write("1000          30000         0             0             1             0   "
                   "          0             0             440           1.01\r\n") < 0)
        return false;
    line.close();
    EditorWindow& editor = windows().get<EditorWindow>();
    const QString file = scratch.filePath(QStringLiteral("long.flac"));
    const Status started = editor.sound_export().start(
        {QStringLiteral("--out"), file, sound}, QStringLiteral("Exporting Sound"),
        QStringLiteral("Writing long.flac\ninto %1").arg(QDir::homePath()), file);
    if (!started) {
        std::cerr << "screenshots: " << started.error() << '\n';
        return false;
    }
    QEventLoop waiting;
    QTimer::singleShot(1500, &waiting, &QEventLoop::quit);
    waiting.exec();
    auto* dialog = editor.findChild<QProgressDialog*>(QStringLiteral("export_progress"));
    const bool saved = dialog && save(*dialog, folder, "export_progress");
    editor.sound_export().cancel();
    return saved;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: screenshots FOLDER [TOOL_FOLDER]\n";
        return 2;
    }
    app.setFont(ms_sans_serif(8.25));
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    NoDialogs no_dialogs;
    set_dialogs(&no_dialogs);
    windows().set_on_end([] {});
    if (argc == 3) {
        windows().set_tool_folder(ToolFolder(argv[2]));
        show_samples();
    }
    // The wizard before the dialogs, which disable it.
    const bool saved =
        save<EditorWindow>(folder, "editor") && save<ArchiveWizard>(folder, "archive_wizard") &&
        save<AboutWindow>(folder, "about") && save<LoopOptionsDialog>(folder, "loop_options") &&
        save<StaggerDialog>(folder, "stagger") && save<ArchiveMakeDialog>(folder, "archive_make") &&
        save<HelpWindow>(folder, "help") && save_help_pages(folder) && save_sound_picture(folder) &&
        save_menu(folder, "mnufile", "editor_file_menu") &&
        save_menu(folder, "mnuedit", "editor_edit_menu") && save_export_options(folder) &&
        (argc != 3 || save_export_progress(folder));
    return saved ? 0 : 1;
}
