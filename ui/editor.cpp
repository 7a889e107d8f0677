#include "ui/editor.h"

#include "files/read_file.h"
#include "files/replace_file.h"
#include "model/number_text.h"
#include "model/sound_file.h"
#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/sound_picture.h"
#include "ui/stagger.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <array>
#include <optional>

namespace tonbrix {

namespace {

const QString sound_filter = QStringLiteral("Sound Files (*.tnf)|*.tnf");

// The sound choosers open where the user last chose a sound file, from one run to the next.
const QString sound_folder_key = QStringLiteral("sound_folder");

QString last_sound_folder() {
    return QSettings(QStringLiteral("tonbrix"), QStringLiteral("tonbrix"))
        .value(sound_folder_key)
        .toString();
}

void remember_sound_folder(const QString& chosen) {
    QSettings(QStringLiteral("tonbrix"), QStringLiteral("tonbrix"))
        .setValue(sound_folder_key, QFileInfo(chosen).absolutePath());
}

// The formats the synthesizer writes, each chosen by the file's extension; a name without
// one gets the chosen filter's.
struct ExportFormat {
    const char* name;
    const char* extension;
};
constexpr ExportFormat export_formats[] = {{"WAV", "wav"}, {"FLAC", "flac"}, {"Ogg Vorbis", "ogg"}};

QString export_filter() {
    QStringList parts;
    for (const ExportFormat& format : export_formats)
        parts << QStringLiteral("%1 (*.%2)")
                     .arg(QLatin1String(format.name), QLatin1String(format.extension))
              << QStringLiteral("*.") + QLatin1String(format.extension);
    return parts.join(QLatin1Char('|'));
}

QString with_extension(const QString& path, int chosen_filter) {
    if (!QFileInfo(path).suffix().isEmpty() || chosen_filter < 1 ||
        chosen_filter > static_cast<int>(std::size(export_formats)))
        return path;
    return path + QLatin1Char('.') + QLatin1String(export_formats[chosen_filter - 1].extension);
}

QFrame* decoration_line(QWidget* parent, const char* name, int top, QColor colour) {
    auto* line = add_control<QFrame>(parent, name, 0, top, 5055, 15);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

// A typed value of the sound, as Play and Save test it.
struct NumberField {
    QLineEdit* field;
    QLabel* label;
    NumberKind kind;
    void (*store)(SoundEffect&, double);
};

// The five fields in the order Play tests them, each read as the sound line reads it back:
// the number of notes, the delay and the pause as whole numbers of the Integer range.
std::array<NumberField, 5> number_fields(const EditorWindow& form) {
    return {{{form.start_frequency_field, form.start_frequency_label, NumberKind::Decimal,
              [](SoundEffect& sound, double value) { sound.start_frequency = value; }},
             {form.num_notes_field, form.num_notes_label, NumberKind::Whole,
              [](SoundEffect& sound, double value) { sound.num_notes = Integer(value); }},
             {form.variance_field, form.variance_label, NumberKind::Decimal,
              [](SoundEffect& sound, double value) { sound.variance = value; }},
             {form.delay_field, form.delay_label, NumberKind::Whole,
              [](SoundEffect& sound, double value) { sound.delay = value; }},
             {form.pause_field, form.pause_label, NumberKind::Whole,
              [](SoundEffect& sound, double value) { sound.pause = value; }}}};
}

std::optional<double> value_of(const NumberField& number) {
    const std::string text = number.field->text().toStdString();
    if (number.kind == NumberKind::Decimal)
        return text_to_double(text);
    const auto whole = text_to_integer(text);
    return whole ? std::optional<double>(*whole) : std::nullopt;
}

} // namespace

EditorWindow::EditorWindow()
    : Window(WindowId::Form1), synthesizer_(qt_path(windows().tool_folder().tonegen())),
      archive_builder_(qt_path(windows().tool_folder().packmk()), Interruption::never),
      exporter_(qt_path(windows().tool_folder().tonegen()), Interruption::never) {
    create_menus();
    create_controls();
    set_up_window(QStringLiteral("TONBRIX V1 - a sound effects editor"),
                  {.close_box = true, .minimize = true, .in_taskbar = true}, 3510, 2385, 5055,
                  4950);
    connect(&synthesizer_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
    connect(&archive_builder_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
    connect(&exporter_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::create_controls() {
    QWidget* place = area();
    top_line = decoration_line(place, "Line1", 0, QColor(0xFF, 0, 0));
    middle_line = decoration_line(place, "Line2", 15, QColor(0xC0, 0xC0, 0xC0));
    bottom_line = decoration_line(place, "Line3", 30, QColor(0x80, 0x80, 0x80));

    sound_frame = add_control<QGroupBox>(place, "Frame1", 240, 240, 4575, 3930);
    sound_frame->setTitle(QStringLiteral("Enter Sound Data"));

    // The labels lie in the frame; their fields lie on the window, over the frame, beside them.
    const auto field = [this, place](QLabel*& label, const char* label_name, const char* text,
                                     int top, int label_width, int label_height, QLineEdit*& edit,
                                     const char* edit_name, int edit_top, const QString& allowed) {
        label = add_control<QLabel>(sound_frame, label_name, 360, top, label_width, label_height);
        label->setText(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit = add_control<QLineEdit>(place, edit_name, 2400, edit_top, 855, 375);
        new KeyFilter(edit, allowed);
    };
    field(start_frequency_label, "Label2", "Starting Frequency", 360, 1935, 255,
          start_frequency_field, "startfreq", 600, KeyFilter::decimal());
    field(num_notes_label, "Label1", "Number of Notes", 960, 2055, 375, num_notes_field, "numnotes",
          1200, KeyFilter::digits());
    field(variance_label, "Label3", "Variance Factor", 1560, 2055, 375, variance_field, "varfactor",
          1800, KeyFilter::decimal());
    field(delay_label, "Label4", "Delay", 2160, 1935, 375, delay_field, "delay", 2400,
          KeyFilter::digits());
    field(pause_label, "Label5", "Pause", 2760, 1695, 375, pause_field, "pause", 3000,
          KeyFilter::digits());

    ascend_option = add_control<QRadioButton>(sound_frame, "Option1", 360, 3240, 2415, 255);
    ascend_option->setText(QStringLiteral("Ascend"));
    ascend_option->setChecked(true);
    descend_option = add_control<QRadioButton>(sound_frame, "Option2", 360, 3600, 1695, 255);
    descend_option->setText(QStringLiteral("Descend"));
    on_selected(ascend_option, this, [this] { sound().direction = Direction::ascend; });
    on_selected(descend_option, this, [this] { sound().direction = Direction::descend; });
    tab_stop_on_selected({ascend_option, descend_option});

    status_caption = add_control<QLabel>(sound_frame, "Label7", 3240, 3360, 1215, 255);
    status_caption->setText(QStringLiteral("Status:"));
    status_caption->setFont(ms_sans_serif(8.25, true));
    looping_status_label = add_control<QLabel>(sound_frame, "Label6", 3240, 3600, 1335, 255);
    looping_status_label->setText(looping_off());

    loop_options_button = add_control<QPushButton>(place, "loopbut", 2040, 3615, 1215, 375);
    loop_options_button->setText(QStringLiteral("Loop Options"));

    play_button = add_control<QPushButton>(place, "Command1", 1305, 4320, 1230, 375);
    play_button->setText(QStringLiteral("Play"));
    exit_button = add_control<QPushButton>(place, "Command2", 2865, 4320, 1230, 375);
    exit_button->setText(QStringLiteral("Exit"));

    QWidget* order[] = {start_frequency_field, num_notes_field, variance_field,
                        delay_field,           pause_field,     loop_options_button,
                        play_button,           exit_button,     ascend_option};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    start_frequency_field->setFocus();

    connect(play_button, &QPushButton::clicked, this, &EditorWindow::play_sound);
    connect(exit_button, &QPushButton::clicked, this, &EditorWindow::exit_command);
    connect(loop_options_button, &QPushButton::clicked, this, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<LoopOptionsDialog>();
    });
}

void EditorWindow::create_menus() {
    QMenu* file = add_menu(menu_bar(), "mnufile", QStringLiteral("&File"));
    load_item = add_menu_item(file, "mnuopen", QStringLiteral("&Load"));
    load_item->setShortcut(Qt::Key_F3);
    load_item->setShortcutContext(Qt::WindowShortcut);
    save_item = add_menu_item(file, "mnusave", QStringLiteral("&Save"));
    samples_item = add_menu_item(file, "mnusamples", QStringLiteral("Sa&mples"));
    archive_wizard_item = add_menu_item(file, "mnuarch", QStringLiteral("&Archive Wizard"));
    exit_item = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    file->addSeparator();
    export_item = add_menu_item(file, "mnuexport", QStringLiteral("&Export Sound\u2026"));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    stagger_item = add_menu_item(edit, "mnustagger", QStringLiteral("&Stagger"));
    stagger_item->setEnabled(false);
    edit->addSeparator();
    sound_picture_item = add_menu_item(edit, "mnupicture", QStringLiteral("Sound &Picture"));
    QMenu* help = add_menu(menu_bar(), "mnuhelp", QStringLiteral("&Help"));
    help_item = add_menu_item(help, "mnuhlp", QStringLiteral("&Help"));
    about_item = add_menu_item(help, "mnuabout", QStringLiteral("&About"));

    connect(load_item, &QAction::triggered, this, &EditorWindow::load_command);
    connect(save_item, &QAction::triggered, this, &EditorWindow::save_command);
    connect(samples_item, &QAction::triggered, this, &EditorWindow::samples_command);
    connect(archive_wizard_item, &QAction::triggered, this,
            [] { windows().show<ArchiveWizard>(); });
    connect(exit_item, &QAction::triggered, this, &EditorWindow::exit_command);
    connect(export_item, &QAction::triggered, this, &EditorWindow::export_sound);
    connect(stagger_item, &QAction::triggered, this, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<StaggerDialog>();
    });
    connect(sound_picture_item, &QAction::triggered, this, [this] {
        if (!sound_picture_)
            sound_picture_ = new SoundPictureWindow(*this);
        sound_picture_->show();
        sound_picture_->raise();
    });
    connect(help_item, &QAction::triggered, this, [this] {
        dialogs().message(this, QStringLiteral("One moment to load help file please."),
                          Dialogs::Icon::None);
        windows().show<HelpWindow>();
    });
    connect(about_item, &QAction::triggered, this, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<AboutWindow>();
    });
}

SoundEffect& EditorWindow::sound() {
    if (!sound_)
        sound_ = std::make_unique<SoundEffect>();
    return *sound_;
}

void EditorWindow::on_load() {
    complete_ = false;
    play_button->setEnabled(true);
    sound_ = std::make_unique<SoundEffect>();
    enable_stagger_menu(sound().loop_type == LoopType::stagger);
}

void EditorWindow::on_unload() {
    windows().unload<HelpPageStore>();
    synthesizer_.stop();
    windows().end_program();
}

void EditorWindow::exit_command() {
    if (windows().is_visible<ArchiveWizard>())
        windows().unload<ArchiveWizard>();
    windows().unload<EditorWindow>();
}

void EditorWindow::play_sound() {
    synthesize(synthesizer_, {});
}

void EditorWindow::export_sound() {
    if (exporter_.running()) {
        dialogs().message(this,
                          QStringLiteral("The sound is still being exported to \"%1\"; export "
                                         "again once it has finished.")
                              .arg(export_path_),
                          Dialogs::Icon::Exclamation);
        return;
    }
    int chosen_filter = 1;
    const auto path = dialogs().choose_file(
        this, {QStringLiteral("Export Sound"), export_filter(), /*save=*/true, &chosen_filter});
    if (!path)
        return;
    export_path_ = with_extension(*path, chosen_filter);
    synthesize(exporter_, {QStringLiteral("--out"), export_path_});
}

void EditorWindow::synthesize(ToolProcess& synthesizer, const QStringList& arguments) {
    int play_result = 0;
    check_fields(play_result);
    if (play_result != 1)
        return;
    // It reads the play file from its working folder.
    synthesizer.set_working_folder(qt_path(windows().tool_folder().play_folder()));
    if (const Status started = synthesizer.start(arguments); !started)
        show_tool_failure(QString::fromStdString(started.error()));
}

void EditorWindow::check_fields(int& play_result) {
    complete_ = false;
    for (const NumberField& number : number_fields(*this)) {
        if (number.field->text().isEmpty())
            break;
        const auto value = value_of(number);
        if (!value) {
            refuse_field(this, number.label, number.field, number.kind);
            return;
        }
        number.store(sound(), *value);
        if (number.field == pause_field) {
            complete_ = true;
            // An exchange file, read at once and of no use after a crash: not synced.
            const QString reason =
                write_sound(qt_path(windows().tool_folder().play_path()), Durability::unsynced);
            if (reason.isEmpty())
                play_result = 1;
            else
                dialogs().message(this,
                                  QStringLiteral("Cannot write the play file %1.").arg(reason),
                                  Dialogs::Icon::Exclamation);
        }
    }
    if (!complete_) {
        dialogs().message(this,
                          QStringLiteral("You missed a field.  Please ensure all data is entered"),
                          Dialogs::Icon::Exclamation);
        start_frequency_field->setFocus();
    }
}

std::string EditorWindow::sound_line() {
    return format_sound_line(field_texts(), sound());
}

QString EditorWindow::write_sound(const QString& path, Durability durability) {
    const std::string line = sound_line();
    const std::filesystem::path file = std_path(path);
    const Status written = write_file_atomically(file, line, durability);
    if (!written)
        return QStringLiteral("\"%1\": %2")
            .arg(QFileInfo(path).absoluteFilePath(),
                 QString::fromStdString(reason_of(written.error(), file)));
    return {};
}

void EditorWindow::save_command() {
    // A filled field that would not read back as it stands is refused before anything is
    // written; an empty one is written as it stands.
    for (const NumberField& number : number_fields(*this)) {
        if (!number.field->text().isEmpty() && !value_of(number)) {
            refuse_field(this, number.label, number.field, number.kind);
            return;
        }
    }
    const auto path = dialogs().choose_file(this, {.title = QStringLiteral("Save Sound File"),
                                                   .filter = sound_filter,
                                                   .save = true,
                                                   .folder = last_sound_folder()});
    if (!path)
        return;
    remember_sound_folder(*path);
    const QString reason = write_sound(*path, Durability::synced);
    if (!reason.isEmpty())
        dialogs().message(this, QStringLiteral("Cannot save the sound file %1.").arg(reason),
                          Dialogs::Icon::Exclamation);
}

void EditorWindow::load_command() {
    const auto path = dialogs().choose_file(this, {.title = QStringLiteral("Load A Sound File"),
                                                   .filter = sound_filter,
                                                   .folder = last_sound_folder()});
    if (!path)
        return;
    remember_sound_folder(*path);
    load_sound_file(*path);
}

void EditorWindow::load_sound_file(const QString& path) {
    const Result<SoundLine> read = read_sound(std_path(path));
    if (!read) {
        dialogs().message(this,
                          QStringLiteral("Cannot load the sound file \"%1\": %2.")
                              .arg(path, QString::fromStdString(read.error())),
                          Dialogs::Icon::Exclamation);
        return;
    }
    const SoundLine& line = *read;
    sound() = sound_of(line);
    looping_status_label->setText(line.loop_iterations > 0 ? QStringLiteral("Looping On")
                                                           : looping_off());
    show_sound(texts_of(line), line.direction);
    windows().get<LoopOptionsDialog>().show_loop(line.loop_type, line.loop_iterations);
    windows().get<StaggerDialog>().show_stagger(line.stagger_iterations, line.stagger_variance);
}

SoundTexts EditorWindow::field_texts() const {
    return {start_frequency_field->text().toStdString(), num_notes_field->text().toStdString(),
            variance_field->text().toStdString(), delay_field->text().toStdString(),
            pause_field->text().toStdString()};
}

void EditorWindow::show_sound(const SoundTexts& texts, Direction direction) {
    play_button->setEnabled(true);
    start_frequency_field->setText(QString::fromStdString(texts.start_frequency));
    num_notes_field->setText(QString::fromStdString(texts.num_notes));
    variance_field->setText(QString::fromStdString(texts.variance));
    delay_field->setText(QString::fromStdString(texts.delay));
    pause_field->setText(QString::fromStdString(texts.pause));
    set_option(direction == Direction::ascend ? ascend_option : descend_option, true);
}

void EditorWindow::set_looping_status(bool on) {
    looping_status_label->setText(on ? looping_on() : looping_off());
}

void EditorWindow::enable_stagger_menu(bool enabled) {
    stagger_item->setEnabled(enabled);
}

void EditorWindow::samples_command() {
    open_in_wizard(qt_path(windows().tool_folder().samples()));
}

void EditorWindow::open_in_wizard(const QString& archive) {
    windows().get<ArchiveWizard>().open_archive(archive);
    windows().show<ArchiveWizard>();
}

void EditorWindow::open_file(const QString& path) {
    if (path.endsWith(QStringLiteral(".tna"), Qt::CaseInsensitive))
        open_in_wizard(path);
    else
        load_sound_file(path);
}

QString EditorWindow::start_archive_builder() {
    return QString::fromStdString(archive_builder_.launch_tool(false).error());
}

void EditorWindow::show_tool_failure(const QString& reason) {
    dialogs().message(this, reason, Dialogs::Icon::Exclamation);
}

} // namespace tonbrix
