#include "ui/editor.h"

#include "files/read_file.h"
#include "files/replace_file.h"
#include "model/number_text.h"
#include "model/sound_file.h"
#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/command_keys.h"
#include "ui/controls.h"
#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/file_drop.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/recent_files.h"
#include "ui/settings.h"
#include "ui/sound_commands.h"
#include "ui/sound_picture.h"
#include "ui/stagger.h"
#include "ui/tool_progress.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <optional>
#include <utility>

namespace tonbrix {

namespace {

const QString sound_filter = QStringLiteral("Sound Files (*.tnf)|*.tnf");

// The desktop's keys for a command, or the common one where the desktop has none.
QList<QKeySequence> standard_keys(QKeySequence::StandardKey command, QKeyCombination common) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (keys.isEmpty())
        keys.append(QKeySequence(common));
    return keys;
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
// whole numbers of the Integer range, though typed they take only digits.
std::array<EditorWindow::NumberField, 5> EditorWindow::number_fields() const {
    return {{{start_frequency_field_, start_frequency_caption_, NumberKind::decimal,
              [](SoundEffect& sound, double value) { sound.start_frequency = value; }},
             {num_notes_field_, num_notes_caption_, NumberKind::digits,
              [](SoundEffect& sound, double value) { sound.num_notes = Integer(value); }},
             {variance_field_, variance_caption_, NumberKind::decimal,
              [](SoundEffect& sound, double value) { sound.variance = value; }},
             {delay_field_, delay_caption_, NumberKind::digits,
              [](SoundEffect& sound, double value) { sound.delay = value; }},
             {pause_field_, pause_caption_, NumberKind::digits,
              [](SoundEffect& sound, double value) { sound.pause = value; }}}};
}

EditorWindow::EditorWindow()
    : Window(WindowId::Form1),
      synthesizer_(qt_path(windows().tool_folder().tonegen()), QStringLiteral("the synthesizer")),
      play_progress_(new ToolProgress(this)),
      archive_builder_(qt_path(windows().tool_folder().packmk()),
                       QStringLiteral("the archive builder"), Interruption::never),
      sound_export_(this), history_(new SoundHistory(
                               *this, [this] { return state(); },
                               [this](const EditorState& earlier) { show_state(earlier); })) {
    // The sound commands mark the fields and sit in the Edit menu.
    create_controls();
    sound_commands_ = new SoundCommands({
        .window = *this,
        .history = *history_,
        .fields = {start_frequency_field_, num_notes_field_, variance_field_, delay_field_,
                   pause_field_},
        .captions = {start_frequency_caption_, num_notes_caption_, variance_caption_,
                     delay_caption_, pause_caption_},
        .direction_options = {ascend_option_, descend_option_},
        .state = [this] { return state(); },
        .show = [this](const QString& command,
                       const EditorState& shown) { show_new_sound(command, shown); },
        .typed_sound = [this] { return typed_sound(); },
        .play_quietly =
            [this] {
                if (field_problem().isEmpty())
                    play_sound();
            },
    });
    create_menus();
    // A credit short enough for a title bar as wide as the window.
    set_up_window(QStringLiteral("TONBRIX V1 - sound effects"),
                  {.close_box = true, .minimize = true, .in_taskbar = true},
                  {3510, 2385, 5055, 4950});
    connect(&synthesizer_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
    connect(&synthesizer_, &ToolProcess::finished, this, &EditorWindow::end_playing);
    connect(play_progress_, &ToolProgress::told, this, &EditorWindow::sound_heard);
    connect(&archive_builder_, &ToolProcess::failed, this, &EditorWindow::show_tool_failure);
    new FileDrop(*this, [this](const QString& path) { open_dropped(path); });
}

EditorWindow::~EditorWindow() {
    // The fields lose the keyboard as they go, and the history would read the half-gone editor.
    delete history_;
}

void EditorWindow::create_controls() {
    QWidget* place = area();
    decoration_line(place, "Line1", 0, QColor(0xFF, 0, 0));
    decoration_line(place, "Line2", 15, QColor(0xC0, 0xC0, 0xC0));
    decoration_line(place, "Line3", 30, QColor(0x80, 0x80, 0x80));

    auto* sound_frame = add_control<QGroupBox>(place, "Frame1", {240, 240, 4575, 3930});
    sound_frame->setTitle(QStringLiteral("Enter Sound Data"));

    // The captions lie in the frame; their fields lie on the window, over the frame, beside
    // them.
    // Each caption names its field for the keyboard and a screen reader, which reads the
    // field's unit and range after its name: "Starting Frequency, Hz".
    const auto field = [this, place,
                        sound_frame](QLabel*& caption, const char* caption_name, const char* text,
                                     Twips caption_place, QLineEdit*& edit, const char* edit_name,
                                     int edit_top, const QString& allowed, const char* unit) {
        caption = add_control<QLabel>(sound_frame, caption_name, caption_place);
        caption->setText(QString::fromLatin1(text));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit = add_control<QLineEdit>(place, edit_name, {2400, edit_top, 855, 375});
        // Whatever it holds is then written as a line that reads back; a longer paste is cut.
        edit->setMaxLength(static_cast<int>(max_typed_text));
        new KeyFilter(edit, allowed);
        describe_field(caption, edit, QString::fromLatin1(unit));
        connect(edit, &QLineEdit::textChanged, this, &EditorWindow::sound_changed);
        const QString typing = QStringLiteral("Typing in %1").arg(caption->text());
        history_->watch(edit);
        give_command_keys_to_window(edit);
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit, typing] { history_->typing(edit, typing); });
    };
    field(start_frequency_caption_, "Label2", "Starting Frequency", {360, 360, 1935, 255},
          start_frequency_field_, "startfreq", 600, KeyFilter::decimal(),
          "Hz, digits and a decimal point; two decimal places count. A note sounds from 20 to "
          "20000 Hz");
    field(num_notes_caption_, "Label1", "Number of Notes", {360, 960, 2055, 375}, num_notes_field_,
          "numnotes", 1200, KeyFilter::digits(),
          "notes in one pass, a whole number from 0 to 32767");
    field(variance_caption_, "Label3", "Variance Factor", {360, 1560, 2055, 375}, variance_field_,
          "varfactor", 1800, KeyFilter::decimal(),
          "times the frequency from one note to the next (divided by it when descending), digits "
          "and a decimal point");
    field(delay_caption_, "Label4", "Delay", {360, 2160, 1935, 375}, delay_field_, "delay", 2400,
          KeyFilter::digits(), "ms each note sounds, a whole number from 0 to 32767");
    field(pause_caption_, "Label5", "Pause", {360, 2760, 1695, 375}, pause_field_, "pause", 3000,
          KeyFilter::digits(), "ms of silence after each note, a whole number from 0 to 32767");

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

    describe(ascend_option_, ascend_option_->text(), QStringLiteral("the notes rise"));
    describe(descend_option_, descend_option_->text(), QStringLiteral("the notes fall"));
    describe(status_caption, status_caption->text(), QStringLiteral("whether the sound loops"));
    describe(looping_status_label_, QStringLiteral("Looping status"),
             QStringLiteral("whether the sound loops"));
    describe(loop_options_button_, loop_options_button_->text(),
             QStringLiteral("the loop type and the number of iterations"));
    describe(play_button_, play_button_->text(), QStringLiteral("plays the sound"));
    describe(exit_button_, exit_button_->text(), QStringLiteral("ends the program"));
    describe(sound_frame, sound_frame->title(), QStringLiteral("the values of the sound"));

    set_tab_order({start_frequency_field_, num_notes_field_, variance_field_, delay_field_,
                   pause_field_, loop_options_button_, play_button_, exit_button_, ascend_option_});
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
    // F3 first: the menu shows it.
    load_item->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(QKeySequence::Open)});
    load_item->setShortcutContext(Qt::WindowShortcut);
    QAction* save_item = add_menu_item(file, "mnusave", QStringLiteral("&Save"));
    save_item->setShortcuts(QKeySequence::Save);
    QAction* samples_item = add_menu_item(file, "mnusamples", QStringLiteral("Sa&mples"));
    QAction* archive_wizard_item =
        add_menu_item(file, "mnuarch", QStringLiteral("&Archive Wizard"));
    // Added items go above Exit, which stays last.
    file->addSeparator();
    QAction* export_item = add_menu_item(file, "mnuexport", QStringLiteral("&Export Sound\u2026"));
    export_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    recent_menu_ = add_menu(file, "mnurecent", QStringLiteral("Open &Recent"));
    connect(file, &QMenu::aboutToShow, this, &EditorWindow::fill_recent_menu);
    file->addSeparator();
    QAction* exit_item = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    exit_item->setShortcuts(standard_keys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    stagger_item_ = add_menu_item(edit, "mnustagger", QStringLiteral("&Stagger"));
    stagger_item_->setEnabled(false);
    edit->addSeparator();
    QAction* sound_picture_item =
        add_menu_item(edit, "mnupicture", QStringLiteral("Sound &Picture"));
    create_edit_commands(edit);
    QMenu* help = add_menu(menu_bar(), "mnuhelp", QStringLiteral("&Help"));
    QAction* help_item = add_menu_item(help, "mnuhlp", QStringLiteral("&Help"));
    help_item->setShortcuts(QKeySequence::HelpContents);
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
    history_->changing(QStringLiteral("Sound"));
    sound_ = sound;
    emit sound_changed();
}

void EditorWindow::set_direction(Direction direction) {
    history_->changing(direction == Direction::ascend ? QStringLiteral("Ascend")
                                                      : QStringLiteral("Descend"));
    sound_.direction = direction;
    emit sound_changed();
}

void EditorWindow::set_loop(LoopType type, Integer iterations) {
    history_->changing(QStringLiteral("Loop Options"));
    sound_.loop_type = type;
    sound_.loop_iterations = iterations;
    emit sound_changed();
}

void EditorWindow::set_stagger(Integer iterations, double variance) {
    history_->changing(QStringLiteral("Stagger"));
    sound_.stagger_iterations = iterations;
    sound_.stagger_variance = variance;
    emit sound_changed();
}

void EditorWindow::on_load() {
    complete_ = false;
    play_button_->setEnabled(true);
    set_sound(SoundEffect{});
    enable_stagger_menu(sound_.loop_type == LoopType::stagger);
    history_->start();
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
    int play_result = 0;
    check_fields(play_result);
    if (play_result != 1)
        return;
    // It reads the play file from its working folder, and tells how far the sound is heard.
    synthesizer_.set_working_folder(qt_path(windows().tool_folder().play_folder()));
    synthesizer_.set_environment_variable(QString::fromLatin1(sound_name_variable), sound_name_);
    end_playing(); // the start stops the sound that plays
    if (const Status started = play_progress_->start(synthesizer_, {}); !started) {
        show_tool_failure(QString::fromStdString(started.error()));
        return;
    }
    playing_line_ = sound_line();
}

void EditorWindow::stop_sound() {
    synthesizer_.stop();
    end_playing();
}

void EditorWindow::end_playing() {
    play_progress_->close();
    if (playing_line_.empty())
        return;
    playing_line_.clear();
    emit sound_ended();
}

void EditorWindow::export_sound() {
    if (sound_export_.refused_while_running(this))
        return;
    // Tested, stored and written to the play file as for Play, before anything is asked.
    int play_result = 0;
    check_fields(play_result);
    if (play_result != 1)
        return;
    sound_export_.run(this, ExportRequest::sound_file());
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
            const Status written = write_sound(qt_path(windows().tool_folder().play_path()),
                                               Durability::unsynced, Origin::own);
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

QString EditorWindow::field_problem() const {
    for (const NumberField& number : number_fields()) {
        if (number.field->text().isEmpty())
            return QStringLiteral("%1 is empty").arg(number.caption->text());
        if (!number.value())
            return refusal(number.caption, number.field, number.kind);
    }
    return {};
}

Status EditorWindow::write_sound(const QString& path, Durability durability, Origin origin) {
    const std::filesystem::path file = std_path(path);
    const Status written = write_file_atomically(file, sound_line(), durability, origin);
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
    if (const Status written = write_sound(*path, Durability::synced, Origin::chosen); !written)
        warn(this, QStringLiteral("Cannot save the sound file %1.")
                       .arg(QString::fromStdString(written.error())));
    else {
        RecentFiles::add(*path);
        sound_name_ = QFileInfo(*path).fileName();
    }
}

void EditorWindow::load_command() {
    const auto path = dialogs().choose_file(this, {.title = QStringLiteral("Load A Sound File"),
                                                   .filter = sound_filter,
                                                   .folder = last_sound_folder()});
    if (!path)
        return;
    remember_sound_folder(*path);
    load_sound_file(*path, LoadedBy::load_menu);
}

void EditorWindow::load_sound_file(const QString& path, LoadedBy loaded_by) {
    history_->begin(QStringLiteral("Load"));
    const Result<SoundLine> read = read_sound(std_path(path));
    if (!read) {
        warn(this, QStringLiteral("Cannot load the sound file \"%1\": %2.")
                       .arg(path, QString::fromStdString(read.error())));
        return;
    }
    RecentFiles::add(path);
    sound_name_ = QFileInfo(path).fileName();
    const SoundLine& line = *read;
    set_sound(sound_of(line));
    // Loading says "Looping On" without the blanks that lead every other status text: the
    // status reads so after a load, and stays so on purpose.
    looping_status_label_->setText(line.loop_iterations > 0 ? QStringLiteral("Looping On")
                                                            : looping_off());
    show_sound(texts_of(line), line.direction);
    const bool wizard_enabled =
        windows().is_present<ArchiveWizard>() && windows().get<ArchiveWizard>().isEnabled();
    windows().get<LoopOptionsDialog>().show_loop(line.loop_type, line.loop_iterations);
    if (loaded_by == LoadedBy::other && wizard_enabled)
        windows().set_enabled<ArchiveWizard>(true);
    windows().get<StaggerDialog>().show_stagger(line.stagger_iterations, line.stagger_variance);
}

SoundTexts EditorWindow::field_texts() const {
    return {start_frequency_field_->text().toStdString(), num_notes_field_->text().toStdString(),
            variance_field_->text().toStdString(), delay_field_->text().toStdString(),
            pause_field_->text().toStdString()};
}

void EditorWindow::show_sound(const SoundTexts& texts, Direction direction) {
    history_->changing(QStringLiteral("Archive Sound"));
    play_button_->setEnabled(true);
    const std::pair<QLineEdit*, const std::string&> shown[] = {
        {start_frequency_field_, texts.start_frequency},
        {num_notes_field_, texts.num_notes},
        {variance_field_, texts.variance},
        {delay_field_, texts.delay},
        {pause_field_, texts.pause}};
    for (const auto& [field, text] : shown) {
        field->setText(QString::fromStdString(text));
        // A value longer than the field shows its start, not its tail ("2346E+18").
        field->setCursorPosition(0);
    }
    // Any number other than ascend's selects Descend; its handler stores descend only when
    // Descend was not selected already, so an odd number read from a file can stay.
    set_option(direction == Direction::ascend ? ascend_option_ : descend_option_, true);
}

void EditorWindow::set_looping_status(bool on) {
    history_->changing(QStringLiteral("Loop Options"));
    looping_status_label_->setText(on ? looping_on() : looping_off());
}

void EditorWindow::enable_stagger_menu(bool enabled) {
    history_->changing(QStringLiteral("Loop Options"));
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
        load_sound_file(path, LoadedBy::other);
}

Status EditorWindow::start_archive_builder() {
    return archive_builder_.launch_tool(false);
}

void EditorWindow::show_tool_failure(const QString& reason) {
    warn(this, reason);
}

void EditorWindow::create_edit_commands(QMenu* edit) {
    edit->addSeparator();
    QAction* undo_item = history_->undo_action();
    undo_item->setObjectName(QStringLiteral("mnuundo"));
    QAction* redo_item = history_->redo_action();
    redo_item->setObjectName(QStringLiteral("mnuredo"));
    edit->addActions({undo_item, redo_item});
    edit->addSeparator();
    sound_commands_->add_commands(edit);
    edit->addSeparator();
    QAction* stop_item = add_menu_item(edit, "mnustop", QStringLiteral("S&top Sound"));
    stop_item->setShortcut(QKeySequence(Qt::Key_Escape));
    stop_item->setShortcutContext(Qt::WindowShortcut);
    sound_commands_->add_play_on_change(edit);
    connect(stop_item, &QAction::triggered, this, &EditorWindow::stop_sound);
}

EditorState EditorWindow::state() const {
    return {sound_, field_texts(), looping_status_label_->text(), stagger_item_->isEnabled()};
}

void EditorWindow::show_state(const EditorState& state) {
    set_sound(state.sound);
    show_sound(state.texts, state.sound.direction);
    // The direction's handler stores 0 for any number but ascend's: the sound's own number
    // comes back.
    set_sound(state.sound);
    looping_status_label_->setText(state.looping_status);
    // Loop Options and Stagger show the sound when they open; present and hidden, as after a
    // Load, they are told.
    if (windows().is_present<LoopOptionsDialog>())
        windows().get<LoopOptionsDialog>().show_loop(state.sound.loop_type,
                                                     state.sound.loop_iterations);
    if (windows().is_present<StaggerDialog>())
        windows().get<StaggerDialog>().show_stagger(state.sound.stagger_iterations,
                                                    state.sound.stagger_variance);
    enable_stagger_menu(state.stagger_menu);
}

void EditorWindow::show_new_sound(const QString& command, const EditorState& state) {
    // A new sound has no name of its own.
    sound_name_.clear();
    history_->begin(command);
    show_state(state);
    history_->record();
}

std::optional<SoundLine> EditorWindow::typed_sound() {
    for (const NumberField& number : number_fields()) {
        if (number.field->text().isEmpty()) {
            warn(this, QStringLiteral("You missed a field.  Please ensure all data is entered"));
            number.field->setFocus();
            return std::nullopt;
        }
        if (!number.value()) {
            refuse_field(this, number.caption, number.field, number.kind);
            return std::nullopt;
        }
    }
    Result<SoundLine> line = parse_sound_line(sound_line());
    if (!line) {
        warn(this, QStringLiteral("The sound does not read back: %1.")
                       .arg(QString::fromStdString(line.error())));
        return std::nullopt;
    }
    return *line;
}

void EditorWindow::fill_recent_menu() {
    for (QAction* item : recent_menu_->actions())
        delete item;
    const QStringList files = RecentFiles::files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        const QByteArray name = "mnurecent" + QByteArray::number(i + 1);
        QAction* item = add_menu_item(recent_menu_, name.constData(),
                                      QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        connect(item, &QAction::triggered, this, [this, path] { open_file(path); });
    }
    recent_menu_->setEnabled(!files.isEmpty());
}

void EditorWindow::open_dropped(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("tna"))
        open_in_wizard(path);
    else if (suffix == QStringLiteral("tnf"))
        load_sound_file(path, LoadedBy::other);
    else
        warn(this,
             QStringLiteral("Only a sound file (.tnf) or an archive (.tna) can be dropped here, "
                            "not \"%1\".")
                 .arg(path));
}

} // namespace tonbrix
