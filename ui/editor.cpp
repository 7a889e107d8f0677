#include "ui/editor.h"

#include "files/read_file.h"
#include "files/replace_file.h"
#include "launch/launch_tool.h"
#include "model/number_text.h"
#include "model/sound_file.h"
#include "model/sound_line.h"
#include "qtpath/qt_path.h"
#include "synth/note_schedule.h"
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/command_keys.h"
#include "ui/described.h"
#include "ui/dialogs.h"
#include "ui/field_input.h"
#include "ui/file_drop.h"
#include "ui/file_kinds.h"
#include "ui/geometry.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/loop_options.h"
#include "ui/options.h"
#include "ui/recent_files.h"
#include "ui/settings.h"
#include "ui/sound_commands.h"
#include "ui/sound_export.h"
#include "ui/sound_history.h"
#include "ui/sound_picture.h"
#include "ui/stagger.h"
#include "ui/texts.h"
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

// The strip is 15 twips high, one pixel, and as wide as the window, so the tops 0, 15 and 30 stack
// three lines without a gap. The frame fills itself with the palette's Window colour only because
// autoFillBackground is on.
QFrame* decoration_line(QWidget* parent, const char* name, int top, QColor colour) {
    auto* line = add_control<QFrame>(parent, name, {0, top, 5055, 15});
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

// Where each of the five typed values goes in the sound, in the fields' order.
using StoreValue = void (*)(SoundEffect&, double);
constexpr std::array<StoreValue, 5> store_value{
    [](SoundEffect& sound, double value) { sound.start_frequency = value; },
    [](SoundEffect& sound, double value) { sound.num_notes = Integer(value); },
    [](SoundEffect& sound, double value) { sound.variance = value; },
    [](SoundEffect& sound, double value) { sound.delay = value; },
    [](SoundEffect& sound, double value) { sound.pause = value; },
};

void exit_command() {
    if (windows().is_visible<ArchiveWizard>())
        windows().unload<ArchiveWizard>();
    windows().unload<EditorWindow>();
}

} // namespace

// The editor's controls, tools and commands, and the steps of its commands.
class EditorWindow::Private {
public:
    explicit Private(EditorWindow& window);
    ~Private();

    void create_controls();
    void create_menus();
    // The five fields in the order Play tests them, each read as the sound line reads it back.
    std::array<NumberField, 5> number_fields() const;
    // The direction options' handlers store it.
    void set_direction(Direction direction);

    // Play's and Export Sound's check, as the editor has always made it: play_result becomes 1 when
    // the five fields are stored in the sound and the play file is written, and stays as it was
    // when something was refused (and said). Save and the sound commands ask first_fault.
    void check_fields(int& play_result);
    // Says why the fields are refused: an empty one is missed, the keyboard going to the first
    // field, where they are filled in from; one that does not convert in its own words.
    void refuse(const NumberField& fault);
    // The five fields' texts as typed.
    SoundTexts field_texts() const;
    // Writes the sound line; returns the reason when the file cannot be written.
    Status write_sound(const QString& path, Durability durability, Origin origin);
    void save_command();
    void load_command();
    // File > Load prepares the hidden Loop Options through its wizard branch, which disables a
    // visible Archive Wizard until the next of Loop Options, Stagger or About closes. Open
    // Recent, a drop and the command line are ours, not File > Load: they keep the wizard
    // enabled.
    enum class LoadedBy { load_menu, other };
    void load_sound_file(const QString& path, LoadedBy loaded_by);
    void open_in_wizard(const QString& archive);
    void samples_command();
    void show_tool_failure(const QString& reason);
    // The sound that played has ended or been stopped.
    void end_playing();

    // What an undo step puts back, and putting it back as a person would set it.
    EditorState state() const;
    void show_state(const EditorState& state);
    // A whole new sound, shown as one undo step of the command.
    void show_new_sound(const QString& command, const EditorState& state);
    // The sound the fields and the sound object make, or nothing, having said why, when a field
    // is empty or does not convert.
    std::optional<SoundLine> typed_sound();
    void create_edit_commands(QMenu* edit);
    void fill_recent_menu();
    // A file dropped on the editor: a sound loads, an archive opens in the Archive Wizard.
    void open_dropped(const QString& path);

    EditorWindow& editor;

    QLabel* start_frequency_caption_;
    QLineEdit* start_frequency_field_;
    QLabel* num_notes_caption_;
    QLineEdit* num_notes_field_;
    QLabel* variance_caption_;
    QLineEdit* variance_field_;
    QLabel* delay_caption_;
    QLineEdit* delay_field_;
    QLabel* pause_caption_;
    QLineEdit* pause_field_;
    QRadioButton* ascend_option_;
    QRadioButton* descend_option_;
    QLabel* looping_status_label_;
    QPushButton* loop_options_button_;
    QPushButton* play_button_;
    QPushButton* exit_button_;

    QAction* stagger_item_;
    QMenu* recent_menu_;

    SoundEffect sound_;
    // Not one of the registry's windows: a tool window of the editor's, made when first asked for.
    QPointer<SoundPictureWindow> sound_picture_;
    // The name the user knows the sound by, which a sound mixer shows while it plays.
    QString sound_name_;
    ToolProcess synthesizer_;
    ToolProgress* play_progress_; // where the synthesizer tells how far the sound is heard
    std::string playing_line_;
    ToolProcess archive_builder_;
    SoundExport sound_export_;
    SoundHistory* history_;
    // Copy, Paste, Random, Mutate, Generate, Keep and Play on Change.
    SoundCommands* sound_commands_;
};

// The number of notes, the delay and the pause are whole numbers of the Integer range, though
// typed they take only digits.
std::array<NumberField, 5> EditorWindow::Private::number_fields() const {
    return {{{start_frequency_field_, start_frequency_caption_, NumberKind::decimal},
             {num_notes_field_, num_notes_caption_, NumberKind::digits},
             {variance_field_, variance_caption_, NumberKind::decimal},
             {delay_field_, delay_caption_, NumberKind::digits},
             {pause_field_, pause_caption_, NumberKind::digits}}};
}

EditorWindow::Private::Private(EditorWindow& window)
    : editor(window),
      synthesizer_(qt_path(windows().tool_folder().tonegen()), QStringLiteral("the synthesizer")),
      play_progress_(new ToolProgress(&window)),
      archive_builder_(qt_path(windows().tool_folder().packmk()),
                       QStringLiteral("the archive builder"), Interruption::never),
      sound_export_(&window), history_(new SoundHistory(
                                  window, [this] { return state(); },
                                  [this](const EditorState& earlier) { show_state(earlier); })) {
}

EditorWindow::Private::~Private() {
    // The fields lose the keyboard as they go, and the history would read the half-gone editor.
    delete history_;
}

EditorWindow::EditorWindow() : Window(WindowId::Form1), d_(std::make_unique<Private>(*this)) {
    // The sound commands mark the fields and sit in the Edit menu.
    d_->create_controls();
    d_->sound_commands_ = new SoundCommands({
        .window = *this,
        .history = *d_->history_,
        .fields = d_->number_fields(),
        .direction_options = {d_->ascend_option_, d_->descend_option_},
        .state = [this] { return d_->state(); },
        .show = [this](const QString& command,
                       const EditorState& shown) { d_->show_new_sound(command, shown); },
        .typed_sound = [this] { return d_->typed_sound(); },
        .play_quietly =
            [this] {
                if (fields_readable())
                    play_sound();
            },
    });
    d_->create_menus();
    // A credit short enough for a title bar as wide as the window.
    set_up_window(QStringLiteral("TONBRIX V1 - sound effects"),
                  {.close_box = true, .minimize = true, .in_taskbar = true},
                  {3510, 2385, 5055, 4950});
    const auto show_failure = [this](const QString& reason) { d_->show_tool_failure(reason); };
    connect(&d_->synthesizer_, &ToolProcess::failed, this, show_failure);
    connect(&d_->synthesizer_, &ToolProcess::finished, this, [this] { d_->end_playing(); });
    connect(d_->play_progress_, &ToolProgress::told, this, &EditorWindow::sound_heard);
    connect(&d_->archive_builder_, &ToolProcess::failed, this, show_failure);
    new FileDrop(*this, [this](const QString& path) { d_->open_dropped(path); });
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::Private::create_controls() {
    QWidget* place = editor.area();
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
                                     int edit_top, const QString& allowed, const QString& unit) {
        caption = add_control<QLabel>(sound_frame, caption_name, caption_place);
        caption->setText(QString::fromLatin1(text));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit = add_control<QLineEdit>(place, edit_name, {2400, edit_top, 855, 375});
        // Whatever it holds is then written as a line that reads back; a longer paste is cut.
        edit->setMaxLength(static_cast<int>(max_typed_text));
        new KeyFilter(edit, allowed);
        describe_field(caption, edit, unit);
        QObject::connect(edit, &QLineEdit::textChanged, &editor, &EditorWindow::sound_changed);
        const QString typing = QStringLiteral("Typing in %1").arg(caption->text());
        history_->watch(edit);
        give_command_keys_to_window(edit);
        QObject::connect(edit, &QLineEdit::textChanged, &editor,
                         [this, edit, typing] { history_->typing(edit, typing); });
    };
    field(start_frequency_caption_, "Label2", "Starting Frequency", {360, 360, 1935, 255},
          start_frequency_field_, "startfreq", 600, KeyFilter::decimal(),
          QStringLiteral("Hz, digits and a decimal point; two decimal places count. A note sounds "
                         "from %1 to %2 Hz")
              .arg(synth::lowest_frequency)
              .arg(synth::highest_frequency));
    field(num_notes_caption_, "Label1", "Number of Notes", {360, 960, 2055, 375}, num_notes_field_,
          "numnotes", 1200, KeyFilter::digits(),
          QStringLiteral("notes in one pass, ") + qt_text(digits_rule));
    field(variance_caption_, "Label3", "Variance Factor", {360, 1560, 2055, 375}, variance_field_,
          "varfactor", 1800, KeyFilter::decimal(),
          QStringLiteral("times the frequency from one note to the next (divided by it when "
                         "descending), digits and a decimal point"));
    field(delay_caption_, "Label4", "Delay", {360, 2160, 1935, 375}, delay_field_, "delay", 2400,
          KeyFilter::digits(), QStringLiteral("ms each note sounds, ") + qt_text(digits_rule));
    field(pause_caption_, "Label5", "Pause", {360, 2760, 1695, 375}, pause_field_, "pause", 3000,
          KeyFilter::digits(),
          QStringLiteral("ms of silence after each note, ") + qt_text(digits_rule));

    ascend_option_ = add_control<QRadioButton>(sound_frame, "Option1", {360, 3240, 2415, 255});
    ascend_option_->setText(QStringLiteral("Ascend"));
    ascend_option_->setChecked(true);
    descend_option_ = add_control<QRadioButton>(sound_frame, "Option2", {360, 3600, 1695, 255});
    descend_option_->setText(QStringLiteral("Descend"));
    on_selected(ascend_option_, &editor, [this] { set_direction(Direction::ascend); });
    on_selected(descend_option_, &editor, [this] { set_direction(Direction::descend); });
    tab_stop_on_selected({ascend_option_, descend_option_});

    auto* status_caption = add_control<QLabel>(sound_frame, "Label7", {3240, 3360, 1215, 255});
    status_caption->setText(QStringLiteral("Status:"));
    status_caption->setFont(ms_sans_serif(8.25, true));
    looping_status_label_ = add_control<QLabel>(sound_frame, "Label6", {3240, 3600, 1335, 255});
    looping_status_label_->setText(EditorWindow::looping_off());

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

    QObject::connect(play_button_, &QPushButton::clicked, &editor, &EditorWindow::play_sound);
    QObject::connect(exit_button_, &QPushButton::clicked, &editor, exit_command);
    QObject::connect(loop_options_button_, &QPushButton::clicked, &editor, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<LoopOptionsDialog>();
    });
}

void EditorWindow::Private::create_menus() {
    QMenu* file = editor.add_menu(editor.menu_bar(), "mnufile", QStringLiteral("&File"));
    QAction* load_item = editor.add_menu_item(file, "mnuopen", QStringLiteral("&Load"));
    // F3 first: the menu shows it.
    load_item->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(QKeySequence::Open)});
    load_item->setShortcutContext(Qt::WindowShortcut);
    QAction* save_item = editor.add_menu_item(file, "mnusave", QStringLiteral("&Save"));
    save_item->setShortcuts(QKeySequence::Save);
    QAction* samples_item = editor.add_menu_item(file, "mnusamples", QStringLiteral("Sa&mples"));
    QAction* archive_wizard_item =
        editor.add_menu_item(file, "mnuarch", QStringLiteral("&Archive Wizard"));
    // Added items go above Exit, which stays last.
    file->addSeparator();
    QAction* export_item =
        editor.add_menu_item(file, "mnuexport", QStringLiteral("&Export Sound\u2026"));
    export_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    recent_menu_ = editor.add_menu(file, "mnurecent", QStringLiteral("Open &Recent"));
    QObject::connect(file, &QMenu::aboutToShow, &editor, [this] { fill_recent_menu(); });
    file->addSeparator();
    QAction* exit_item = editor.add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    exit_item->setShortcuts(standard_keys(QKeySequence::Quit, Qt::CTRL | Qt::Key_Q));
    QMenu* edit = editor.add_menu(editor.menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    stagger_item_ = editor.add_menu_item(edit, "mnustagger", QStringLiteral("&Stagger"));
    stagger_item_->setEnabled(false);
    edit->addSeparator();
    QAction* sound_picture_item =
        editor.add_menu_item(edit, "mnupicture", QStringLiteral("Sound &Picture"));
    create_edit_commands(edit);
    QMenu* help = editor.add_menu(editor.menu_bar(), "mnuhelp", QStringLiteral("&Help"));
    QAction* help_item = editor.add_menu_item(help, "mnuhlp", QStringLiteral("&Help"));
    help_item->setShortcuts(QKeySequence::HelpContents);
    QAction* about_item = editor.add_menu_item(help, "mnuabout", QStringLiteral("&About"));

    QObject::connect(load_item, &QAction::triggered, &editor, [this] { load_command(); });
    QObject::connect(save_item, &QAction::triggered, &editor, [this] { save_command(); });
    QObject::connect(samples_item, &QAction::triggered, &editor, [this] { samples_command(); });
    QObject::connect(archive_wizard_item, &QAction::triggered, &editor,
                     [] { windows().show<ArchiveWizard>(); });
    QObject::connect(exit_item, &QAction::triggered, &editor, exit_command);
    QObject::connect(export_item, &QAction::triggered, &editor, &EditorWindow::export_sound);
    QObject::connect(stagger_item_, &QAction::triggered, &editor, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<StaggerDialog>();
    });
    QObject::connect(sound_picture_item, &QAction::triggered, &editor, [this] {
        if (!sound_picture_)
            sound_picture_ = new SoundPictureWindow(editor);
        sound_picture_->show();
        sound_picture_->raise();
    });
    QObject::connect(help_item, &QAction::triggered, &editor, [this] {
        dialogs().message(&editor, QStringLiteral("One moment to load help file please."),
                          Dialogs::Icon::none);
        windows().show<HelpWindow>();
    });
    QObject::connect(about_item, &QAction::triggered, &editor, [] {
        windows().set_enabled<EditorWindow>(false);
        windows().show<AboutWindow>();
    });
}

const SoundEffect& EditorWindow::sound() const {
    return d_->sound_;
}

void EditorWindow::set_sound(const SoundEffect& sound) {
    d_->history_->changing(QStringLiteral("Sound"));
    d_->sound_ = sound;
    emit sound_changed();
}

void EditorWindow::Private::set_direction(Direction direction) {
    history_->changing(direction == Direction::ascend ? QStringLiteral("Ascend")
                                                      : QStringLiteral("Descend"));
    sound_.direction = direction;
    emit editor.sound_changed();
}

void EditorWindow::set_loop(LoopType type, Integer iterations) {
    d_->history_->changing(QStringLiteral("Loop Options"));
    d_->sound_.loop_type = type;
    d_->sound_.loop_iterations = iterations;
    emit sound_changed();
}

void EditorWindow::set_stagger(Integer iterations, double variance) {
    d_->history_->changing(QStringLiteral("Stagger"));
    d_->sound_.stagger_iterations = iterations;
    d_->sound_.stagger_variance = variance;
    emit sound_changed();
}

void EditorWindow::on_load() {
    d_->play_button_->setEnabled(true);
    set_sound(SoundEffect{});
    enable_stagger_menu(d_->sound_.loop_type == LoopType::stagger);
    d_->history_->start();
}

void EditorWindow::on_unload() {
    d_->sound_export_.finish_or_stop();
    windows().unload<HelpPageStore>();
    d_->synthesizer_.stop();
    windows().end_program();
}

void EditorWindow::play_sound() {
    int play_result = 0;
    d_->check_fields(play_result);
    if (play_result != 1)
        return;
    // It reads the play file from its working folder, and tells how far the sound is heard.
    d_->synthesizer_.set_working_folder(qt_path(windows().tool_folder().play_folder()));
    d_->synthesizer_.set_environment_variable(QString::fromLatin1(sound_name_variable),
                                              d_->sound_name_);
    d_->end_playing(); // the start stops the sound that plays
    if (const Status started = d_->play_progress_->start(d_->synthesizer_, {}); !started) {
        d_->show_tool_failure(QString::fromStdString(started.error()));
        return;
    }
    d_->playing_line_ = sound_line();
}

void EditorWindow::stop_sound() {
    d_->synthesizer_.stop();
    d_->end_playing();
}

const std::string& EditorWindow::playing_line() const {
    return d_->playing_line_;
}

void EditorWindow::Private::end_playing() {
    play_progress_->close();
    if (playing_line_.empty())
        return;
    playing_line_.clear();
    emit editor.sound_ended();
}

void EditorWindow::export_sound() {
    if (d_->sound_export_.refused_while_running(this))
        return;
    // Tested, stored and written to the play file as for Play, before anything is asked.
    int play_result = 0;
    d_->check_fields(play_result);
    if (play_result != 1)
        return;
    d_->sound_export_.run(this, ExportRequest::sound_file());
}

void EditorWindow::set_sound_name(const QString& name) {
    d_->sound_name_ = name;
}

SoundExport& EditorWindow::sound_export() {
    return d_->sound_export_;
}

void EditorWindow::Private::check_fields(int& play_result) {
    const std::array<NumberField, 5> fields = number_fields();
    const std::optional<NumberField> fault = first_fault(fields, EmptyFields::at_fault);
    // The values before the field at fault are stored, and stay.
    for (std::size_t i = 0; i < fields.size() && !(fault && fault->field == fields[i].field); ++i) {
        store_value[i](sound_, *fields[i].value());
        emit editor.sound_changed();
    }
    if (fault) {
        refuse(*fault);
        return;
    }
    // An exchange file, read at once and of no use after a crash: not synced.
    const Status written = write_sound(qt_path(windows().tool_folder().play_path()),
                                       Durability::unsynced, Origin::own);
    if (written)
        play_result = 1;
    else
        warn(&editor, QStringLiteral("Cannot write the play file %1.")
                          .arg(QString::fromStdString(written.error())));
}

void EditorWindow::Private::refuse(const NumberField& fault) {
    if (fault.empty()) {
        // Two blanks after the full stop.
        warn(&editor, QStringLiteral("You missed a field.  Please ensure all data is entered"));
        start_frequency_field_->setFocus();
    } else {
        refuse_field(&editor, fault.caption, fault.field, fault.kind);
    }
}

std::string EditorWindow::sound_line() const {
    return format_sound_line(d_->field_texts(), d_->sound_);
}

Status EditorWindow::fields_readable() const {
    const std::optional<NumberField> fault =
        first_fault(d_->number_fields(), EmptyFields::at_fault);
    if (!fault)
        return Status::done();
    if (fault->empty())
        return fail(QStringLiteral("%1 is empty").arg(fault->caption->text()).toStdString());
    return fail(refusal(fault->caption, fault->field, fault->kind).toStdString());
}

Status EditorWindow::Private::write_sound(const QString& path, Durability durability,
                                          Origin origin) {
    const std::filesystem::path file = std_path(path);
    const Status written = write_file_atomically(file, editor.sound_line(), durability, origin);
    if (!written)
        return fail(QStringLiteral("\"%1\": %2")
                        .arg(QFileInfo(path).absoluteFilePath(),
                             QString::fromStdString(reason_of(written.error(), file)))
                        .toStdString());
    return {};
}

void EditorWindow::Private::save_command() {
    // A filled field that would not read back as it stands is refused before anything is
    // written; an empty one is written as it stands.
    if (const std::optional<NumberField> fault =
            first_fault(number_fields(), EmptyFields::may_stand)) {
        refuse(*fault);
        return;
    }
    const auto path = dialogs().choose_file(&editor, {.title = QStringLiteral("Save Sound File"),
                                                      .filter = sound_filter,
                                                      .save = true,
                                                      .folder = last_sound_folder()});
    if (!path)
        return;
    remember_sound_folder(*path);
    if (const Status written = write_sound(*path, Durability::synced, Origin::chosen); !written)
        warn(&editor, QStringLiteral("Cannot save the sound file %1.")
                          .arg(QString::fromStdString(written.error())));
    else {
        RecentFiles::add(*path);
        sound_name_ = QFileInfo(*path).fileName();
    }
}

void EditorWindow::Private::load_command() {
    const auto path = dialogs().choose_file(&editor, {.title = QStringLiteral("Load A Sound File"),
                                                      .filter = sound_filter,
                                                      .folder = last_sound_folder()});
    if (!path)
        return;
    remember_sound_folder(*path);
    load_sound_file(*path, LoadedBy::load_menu);
}

void EditorWindow::Private::load_sound_file(const QString& path, LoadedBy loaded_by) {
    history_->begin(QStringLiteral("Load"));
    const Result<SoundLine> read = read_sound(std_path(path));
    if (!read) {
        warn(&editor, QStringLiteral("Cannot load the sound file \"%1\": %2.")
                          .arg(path, QString::fromStdString(read.error())));
        return;
    }
    RecentFiles::add(path);
    sound_name_ = QFileInfo(path).fileName();
    const SoundLine& line = *read;
    editor.set_sound(sound_of(line));
    // Loading says "Looping On" without the blanks that lead every other status text: the
    // status reads so after a load, and stays so on purpose.
    looping_status_label_->setText(line.loop_iterations > 0 ? QStringLiteral("Looping On")
                                                            : EditorWindow::looping_off());
    editor.show_sound(texts_of(line), line.direction);
    const bool wizard_enabled =
        windows().is_present<ArchiveWizard>() && windows().get<ArchiveWizard>().isEnabled();
    windows().get<LoopOptionsDialog>().show_loop(line.loop_type, line.loop_iterations);
    if (loaded_by == LoadedBy::other && wizard_enabled)
        windows().set_enabled<ArchiveWizard>(true);
    windows().get<StaggerDialog>().show_stagger(line.stagger_iterations, line.stagger_variance);
}

SoundTexts EditorWindow::Private::field_texts() const {
    return {start_frequency_field_->text().toStdString(), num_notes_field_->text().toStdString(),
            variance_field_->text().toStdString(), delay_field_->text().toStdString(),
            pause_field_->text().toStdString()};
}

void EditorWindow::show_sound(const SoundTexts& texts, Direction direction) {
    d_->history_->changing(QStringLiteral("Archive Sound"));
    d_->play_button_->setEnabled(true);
    const std::pair<QLineEdit*, const std::string&> shown[] = {
        {d_->start_frequency_field_, texts.start_frequency},
        {d_->num_notes_field_, texts.num_notes},
        {d_->variance_field_, texts.variance},
        {d_->delay_field_, texts.delay},
        {d_->pause_field_, texts.pause}};
    for (const auto& [field, text] : shown) {
        field->setText(QString::fromStdString(text));
        // A value longer than the field shows its start, not its tail ("2346E+18").
        field->setCursorPosition(0);
    }
    // Any number other than ascend's selects Descend; its handler stores descend only when
    // Descend was not selected already, so an odd number read from a file can stay.
    set_option(direction == Direction::ascend ? d_->ascend_option_ : d_->descend_option_, true);
}

void EditorWindow::set_looping_status(bool on) {
    d_->history_->changing(QStringLiteral("Loop Options"));
    d_->looping_status_label_->setText(on ? looping_on() : looping_off());
}

void EditorWindow::enable_stagger_menu(bool enabled) {
    d_->history_->changing(QStringLiteral("Loop Options"));
    d_->stagger_item_->setEnabled(enabled);
}

void EditorWindow::Private::samples_command() {
    open_in_wizard(qt_path(windows().tool_folder().samples()));
}

void EditorWindow::Private::open_in_wizard(const QString& archive) {
    windows().get<ArchiveWizard>().open_archive(archive);
    windows().show<ArchiveWizard>();
}

void EditorWindow::open_file(const QString& path) {
    if (is_archive_path(path))
        d_->open_in_wizard(path);
    else
        d_->load_sound_file(path, Private::LoadedBy::other);
}

Status EditorWindow::start_archive_builder() {
    return d_->archive_builder_.launch_tool(false);
}

bool EditorWindow::archive_builder_running() const {
    return d_->archive_builder_.running();
}

void EditorWindow::Private::show_tool_failure(const QString& reason) {
    warn(&editor, reason);
}

void EditorWindow::Private::create_edit_commands(QMenu* edit) {
    edit->addSeparator();
    QAction* undo_item = history_->undo_action();
    undo_item->setObjectName(QStringLiteral("mnuundo"));
    QAction* redo_item = history_->redo_action();
    redo_item->setObjectName(QStringLiteral("mnuredo"));
    edit->addActions({undo_item, redo_item});
    edit->addSeparator();
    sound_commands_->add_commands(edit);
    edit->addSeparator();
    QAction* stop_item = editor.add_menu_item(edit, "mnustop", QStringLiteral("S&top Sound"));
    stop_item->setShortcut(QKeySequence(Qt::Key_Escape));
    stop_item->setShortcutContext(Qt::WindowShortcut);
    sound_commands_->add_play_on_change(edit);
    QObject::connect(stop_item, &QAction::triggered, &editor, &EditorWindow::stop_sound);
}

EditorState EditorWindow::Private::state() const {
    return {sound_, field_texts(), looping_status_label_->text(), stagger_item_->isEnabled()};
}

void EditorWindow::Private::show_state(const EditorState& state) {
    editor.set_sound(state.sound);
    editor.show_sound(state.texts, state.sound.direction);
    // The direction's handler stores 0 for any number but ascend's: the sound's own number
    // comes back.
    editor.set_sound(state.sound);
    looping_status_label_->setText(state.looping_status);
    // Loop Options and Stagger show the sound when they open; present and hidden, as after a
    // Load, they are told.
    if (windows().is_present<LoopOptionsDialog>())
        windows().get<LoopOptionsDialog>().show_loop(state.sound.loop_type,
                                                     state.sound.loop_iterations);
    if (windows().is_present<StaggerDialog>())
        windows().get<StaggerDialog>().show_stagger(state.sound.stagger_iterations,
                                                    state.sound.stagger_variance);
    editor.enable_stagger_menu(state.stagger_menu);
}

void EditorWindow::Private::show_new_sound(const QString& command, const EditorState& state) {
    // A new sound has no name of its own.
    sound_name_.clear();
    history_->begin(command);
    show_state(state);
    history_->record();
}

std::optional<SoundLine> EditorWindow::Private::typed_sound() {
    if (const std::optional<NumberField> fault =
            first_fault(number_fields(), EmptyFields::at_fault)) {
        refuse(*fault);
        return std::nullopt;
    }
    Result<SoundLine> line = parse_sound_line(editor.sound_line());
    if (!line) {
        warn(&editor, QStringLiteral("The sound does not read back: %1.")
                          .arg(QString::fromStdString(line.error())));
        return std::nullopt;
    }
    return *line;
}

void EditorWindow::Private::fill_recent_menu() {
    for (QAction* item : recent_menu_->actions())
        delete item;
    const QStringList files = RecentFiles::files();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files[i];
        const QByteArray name = "mnurecent" + QByteArray::number(i + 1);
        QAction* item = editor.add_menu_item(recent_menu_, name.constData(),
                                             QStringLiteral("&%1 %2").arg(i + 1).arg(path));
        QObject::connect(item, &QAction::triggered, &editor,
                         [this, path] { editor.open_file(path); });
    }
    recent_menu_->setEnabled(!files.isEmpty());
}

void EditorWindow::Private::open_dropped(const QString& path) {
    if (is_archive_path(path))
        open_in_wizard(path);
    else if (is_sound_path(path))
        load_sound_file(path, LoadedBy::other);
    else
        warn(&editor,
             QStringLiteral("Only a sound file (.tnf) or an archive (.tna) can be dropped here, "
                            "not \"%1\".")
                 .arg(path));
}

} // namespace tonbrix
