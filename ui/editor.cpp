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
#include "ui/export_options.h"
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

QFrame* decoration_line(QWidget* parent, const char* name, int top, QColor colour) {
    auto* line = add_control<QFrame>(parent, name, {0, top, 5055, 15});
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

struct EditorWindow::NumberField {
    QLineEdit* field;
    QLabel* caption;
    NumberKind kind;
    void (*store)(SoundEffect&, double);

    std::optional<double> value() const {
        const std::string text = field->text().toStdString();
        if (kind == NumberKind::decimal)
            return text_to_double(text);
        const auto whole = text_to_integer(text);
        return whole ? std::optional<double>(*whole) : std::nullopt;
    }
};

// Each read as the sound line reads it back: the number of notes, the delay and the pause as
// whole numbers of the Integer range.
std::array<EditorWindow::NumberField, 5> EditorWindow::number_fields() const {
    return {{{start_frequency_field_, start_frequency_caption_, NumberKind::decimal,
              [](SoundEffect& sound, double value) { sound.start_frequency = value; }},
             {num_notes_field_, num_notes_caption_, NumberKind::whole,
              [](SoundEffect& sound, double value) { sound.num_notes = Integer(value); }},
             {variance_field_, variance_caption_, NumberKind::decimal,
              [](SoundEffect& sound, double value) { sound.variance = value; }},
             {delay_field_, delay_caption_, NumberKind::whole,
              [](SoundEffect& sound, double value) { sound.delay = value; }},
             {pause_field_, pause_caption_, NumberKind::whole,
              [](SoundEffect& sound, double value) { sound.pause = value; }}}};
}

EditorWindow::EditorWindow()
    : Window(WindowId::Form1), synthesizer_(qt_path(windows().tool_folder().tonegen())),
      archive_builder_(qt_path(windows().tool_folder().packmk()), Interruption::never),
      sound_export_(this) {
    create_menus();
    create_controls();
    set_up_window(QStringLiteral("TONBRIX V1 - a sound effects editor"),
                  {.close_box = true, .minimize = true, .in_taskbar = true},
                  {3510, 2385, 5055, 4950});
    connect(&synthesizer_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
    connect(&archive_builder_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::create_controls() {
    QWidget* place = area();
    decoration_line(place, "Line1", 0, QColor(0xFF, 0, 0));
    decoration_line(place, "Line2", 15, QColor(0xC0, 0xC0, 0xC0));
    decoration_line(place, "Line3", 30, QColor(0x80, 0x80, 0x80));

    auto* sound_frame = add_control<QGroupBox>(place, "Frame1", {240, 240, 4575, 3930});
    sound_frame->setTitle(QStringLiteral("Enter Sound Data"));

    // The captions lie in the frame; their fields lie on the window, over the frame, beside
    // them.
    const auto field = [this, place, sound_frame](QLabel*& caption, const char* caption_name,
                                                  const char* text, Twips caption_place,
                                                  QLineEdit*& edit, const char* edit_name,
                                                  int edit_top, const QString& allowed) {
        caption = add_control<QLabel>(sound_frame, caption_name, caption_place);
        caption->setText(QString::fromLatin1(text));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit = add_control<QLineEdit>(place, edit_name, {2400, edit_top, 855, 375});
        new KeyFilter(edit, allowed);
        connect(edit, &QLineEdit::textChanged, this, &EditorWindow::sound_changed);
    };
    field(start_frequency_caption_, "Label2", "Starting Frequency", {360, 360, 1935, 255},
          start_frequency_field_, "startfreq", 600, KeyFilter::decimal());
    field(num_notes_caption_, "Label1", "Number of Notes", {360, 960, 2055, 375}, num_notes_field_,
          "numnotes", 1200, KeyFilter::digits());
    field(variance_caption_, "Label3", "Variance Factor", {360, 1560, 2055, 375}, variance_field_,
          "varfactor", 1800, KeyFilter::decimal());
    field(delay_caption_, "Label4", "Delay", {360, 2160, 1935, 375}, delay_field_, "delay", 2400,
          KeyFilter::digits());
    field(pause_caption_, "Label5", "Pause", {360, 2760, 1695, 375}, pause_field_, "pause", 3000,
          KeyFilter::digits());

    ascend_option_ = add_control<QRadioButton>(sound_frame, "Option1", {360, 3240, 2415, 255});
    ascend_option_->setText(QStringLiteral("Ascend"));
    ascend_option_->setChecked(true);
    descend_option_ = add_control<QRadioButton>(sound_frame, "Option2", {360, 3600, 1695, 255});
    descend_option_->setText(QStringLiteral("Descend"));
    on_selected(ascend_option_, this, [this] { set_direction(Direction::ascend); });
    on_selected(descend_option_, this, [this] { set_direction(Direction::descend); });
    tab_stop_on_selected({ascend_option_, descend_option_});

    auto* status_caption = add_control<QLabel>(sound_frame, "Label7", {3240, 3360, 1215, 255});
    status_caption->setText(QStringLiteral("Status:"));
    status_caption->setFont(ms_sans_serif(8.25, true));
    looping_status_label_ = add_control<QLabel>(sound_frame, "Label6", {3240, 3600, 1335, 255});
    looping_status_label_->setText(looping_off());

    loop_options_button_ = add_control<QPushButton>(place, "loopbut", {2040, 3615, 1215, 375});
    loop_options_button_->setText(QStringLiteral("Loop Options"));

    play_button_ = add_control<QPushButton>(place, "Command1", {1305, 4320, 1230, 375});
    play_button_->setText(QStringLiteral("Play"));
    exit_button_ = add_control<QPushButton>(place, "Command2", {2865, 4320, 1230, 375});
    exit_button_->setText(QStringLiteral("Exit"));

    QWidget* order[] = {start_frequency_field_, num_notes_field_, variance_field_,
                        delay_field_,           pause_field_,     loop_options_button_,
                        play_button_,           exit_button_,     ascend_option_};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    start_frequency_field_->setFocus();

    connect(play_button_, &QPushButton::clicked, this, &EditorWindow::play_sound);
    connect(exit_button_, &QPushButton::clicked, this, &EditorWindow::exit_command);
    connect(loop_options_button_, &QPushButton::clicked, this, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<LoopOptionsDialog>();
    });
}

void EditorWindow::create_menus() {
    QMenu* file = add_menu(menu_bar(), "mnufile", QStringLiteral("&File"));
    QAction* load_item = add_menu_item(file, "mnuopen", QStringLiteral("&Load"));
    load_item->setShortcut(Qt::Key_F3);
    load_item->setShortcutContext(Qt::WindowShortcut);
    QAction* save_item = add_menu_item(file, "mnusave", QStringLiteral("&Save"));
    QAction* samples_item = add_menu_item(file, "mnusamples", QStringLiteral("Sa&mples"));
    QAction* archive_wizard_item =
        add_menu_item(file, "mnuarch", QStringLiteral("&Archive Wizard"));
    QAction* exit_item = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    file->addSeparator();
    QAction* export_item = add_menu_item(file, "mnuexport", QStringLiteral("&Export Sound\u2026"));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    stagger_item_ = add_menu_item(edit, "mnustagger", QStringLiteral("&Stagger"));
    stagger_item_->setEnabled(false);
    edit->addSeparator();
    QAction* sound_picture_item =
        add_menu_item(edit, "mnupicture", QStringLiteral("Sound &Picture"));
    QMenu* help = add_menu(menu_bar(), "mnuhelp", QStringLiteral("&Help"));
    QAction* help_item = add_menu_item(help, "mnuhlp", QStringLiteral("&Help"));
    QAction* about_item = add_menu_item(help, "mnuabout", QStringLiteral("&About"));

    connect(load_item, &QAction::triggered, this, &EditorWindow::load_command);
    connect(save_item, &QAction::triggered, this, &EditorWindow::save_command);
    connect(samples_item, &QAction::triggered, this, &EditorWindow::samples_command);
    connect(archive_wizard_item, &QAction::triggered, this,
            [] { windows().show<ArchiveWizard>(); });
    connect(exit_item, &QAction::triggered, this, &EditorWindow::exit_command);
    connect(export_item, &QAction::triggered, this, &EditorWindow::export_sound);
    connect(stagger_item_, &QAction::triggered, this, [] {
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
                          Dialogs::Icon::none);
        windows().show<HelpWindow>();
    });
    connect(about_item, &QAction::triggered, this, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<AboutWindow>();
    });
}

void EditorWindow::set_sound(const SoundEffect& sound) {
    sound_ = sound;
    emit sound_changed();
}

void EditorWindow::set_direction(Direction direction) {
    sound_.direction = direction;
    emit sound_changed();
}

void EditorWindow::set_loop(LoopType type, Integer iterations) {
    sound_.loop_type = type;
    sound_.loop_iterations = iterations;
    emit sound_changed();
}

void EditorWindow::set_stagger(Integer iterations, double variance) {
    sound_.stagger_iterations = iterations;
    sound_.stagger_variance = variance;
    emit sound_changed();
}

void EditorWindow::on_load() {
    complete_ = false;
    play_button_->setEnabled(true);
    set_sound(SoundEffect{});
    enable_stagger_menu(sound_.loop_type == LoopType::stagger);
}

void EditorWindow::on_unload() {
    sound_export_.finish_or_stop();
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
    if (sound_export_.refused_while_running(this))
        return;
    // Tested, stored and written to the play file as for Play, before anything is asked.
    int play_result = 0;
    check_fields(play_result);
    if (play_result != 1)
        return;
    const auto path = dialogs().choose_file(this, {.title = QStringLiteral("Export Sound"),
                                                   .filter = sound_file_filter(),
                                                   .save = true,
                                                   .folder = export_folder(),
                                                   .confirm_overwrite = true});
    if (!path)
        return;
    const QFileInfo file(*path);
    QStringList arguments{QStringLiteral("--out"), *path};
    // The file's extension chooses its format, the chooser giving a name without one the chosen
    // filter's; a name that names no format is refused by the synthesizer, in its own words.
    if (const auto type = format_of_extension(file.suffix().toStdString())) {
        const ExportOptions remembered = remembered_export_options();
        ExportOptionsDialog options_dialog(this, remembered, type);
        if (!dialogs().run_dialog(options_dialog))
            return;
        ExportOptions options = options_dialog.options();
        arguments << tonegen_options(options, *type);
        options.type = remembered.type; // Export All's, kept
        remember_export_options(options);
    }
    remember_export_folder(file.absolutePath());
    const Status started = sound_export_.start(
        qt_path(windows().tool_folder().play_folder()), arguments,
        QStringLiteral("Exporting Sound"),
        QStringLiteral("Writing %1\ninto %2").arg(file.fileName(), file.absolutePath()), *path);
    if (!started)
        show_tool_failure(QString::fromStdString(started.error()));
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
    for (const NumberField& number : number_fields()) {
        if (number.field->text().isEmpty())
            break;
        const auto value = number.value();
        if (!value) {
            refuse_field(this, number.caption, number.field, number.kind);
            return;
        }
        number.store(sound_, *value);
        emit sound_changed();
        if (number.field == pause_field_) {
            complete_ = true;
            // An exchange file, read at once and of no use after a crash: not synced.
            const Status written =
                write_sound(qt_path(windows().tool_folder().play_path()), Durability::unsynced);
            if (written)
                play_result = 1;
            else
                warn(this, QStringLiteral("Cannot write the play file %1.")
                               .arg(QString::fromStdString(written.error())));
        }
    }
    if (!complete_) {
        // Two blanks after the full stop, and the values stored before the empty field stay.
        warn(this, QStringLiteral("You missed a field.  Please ensure all data is entered"));
        start_frequency_field_->setFocus();
    }
}

std::string EditorWindow::sound_line() {
    return format_sound_line(field_texts(), sound_);
}

Status EditorWindow::write_sound(const QString& path, Durability durability) {
    const std::filesystem::path file = std_path(path);
    const Status written = write_file_atomically(file, sound_line(), durability);
    if (!written)
        return fail(QStringLiteral("\"%1\": %2")
                        .arg(QFileInfo(path).absoluteFilePath(),
                             QString::fromStdString(reason_of(written.error(), file)))
                        .toStdString());
    return {};
}

void EditorWindow::save_command() {
    // A filled field that would not read back as it stands is refused before anything is
    // written; an empty one is written as it stands.
    for (const NumberField& number : number_fields()) {
        if (!number.field->text().isEmpty() && !number.value()) {
            refuse_field(this, number.caption, number.field, number.kind);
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
    if (const Status written = write_sound(*path, Durability::synced); !written)
        warn(this, QStringLiteral("Cannot save the sound file %1.")
                       .arg(QString::fromStdString(written.error())));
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
        warn(this, QStringLiteral("Cannot load the sound file \"%1\": %2.")
                       .arg(path, QString::fromStdString(read.error())));
        return;
    }
    const SoundLine& line = *read;
    set_sound(sound_of(line));
    // Loading says "Looping On" without the blanks that lead every other status text: the
    // status reads so after a load, and stays so on purpose.
    looping_status_label_->setText(line.loop_iterations > 0 ? QStringLiteral("Looping On")
                                                            : looping_off());
    show_sound(texts_of(line), line.direction);
    windows().get<LoopOptionsDialog>().show_loop(line.loop_type, line.loop_iterations);
    windows().get<StaggerDialog>().show_stagger(line.stagger_iterations, line.stagger_variance);
}

SoundTexts EditorWindow::field_texts() const {
    return {start_frequency_field_->text().toStdString(), num_notes_field_->text().toStdString(),
            variance_field_->text().toStdString(), delay_field_->text().toStdString(),
            pause_field_->text().toStdString()};
}

void EditorWindow::show_sound(const SoundTexts& texts, Direction direction) {
    play_button_->setEnabled(true);
    start_frequency_field_->setText(QString::fromStdString(texts.start_frequency));
    num_notes_field_->setText(QString::fromStdString(texts.num_notes));
    variance_field_->setText(QString::fromStdString(texts.variance));
    delay_field_->setText(QString::fromStdString(texts.delay));
    pause_field_->setText(QString::fromStdString(texts.pause));
    // Any number other than ascend's selects Descend; its handler stores descend only when
    // Descend was not selected already, so an odd number read from a file can stay.
    set_option(direction == Direction::ascend ? ascend_option_ : descend_option_, true);
}

void EditorWindow::set_looping_status(bool on) {
    looping_status_label_->setText(on ? looping_on() : looping_off());
}

void EditorWindow::enable_stagger_menu(bool enabled) {
    stagger_item_->setEnabled(enabled);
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

Status EditorWindow::start_archive_builder() {
    return archive_builder_.launch_tool(false);
}

void EditorWindow::show_tool_failure(const QString& reason) {
    warn(this, reason);
}

} // namespace tonbrix
