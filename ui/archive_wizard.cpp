/*
 * Lists the sounds of an archive, shows the selected one in labels and disabled options, and hands
 * it to the editor to edit or play. Opening an archive writes its path to an exchange file, runs
 * the lister program, waits for it and parses the list it left. Selecting a sound writes a marker
 * file and reads that sound's member file into the labels. Editing and playing take the values
 * back from the labels, so the editor gets what the window shows. shown_row_ and archive_path_
 * change only after a sound or a list was read, which lets a failure fall back to them.
 */
#include "ui/archive_wizard.h"

#include "model/number_text.h"
#include "model/sound_file.h"
#include "qtpath/qt_path.h"
#include "toolfolder/sound_list.h"
#include "toolfolder/text_file.h"
#include "ui/archive_make.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/file_drop.h"
#include "ui/file_kinds.h"
#include "ui/geometry.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/options.h"
#include "ui/recent_files.h"
#include "ui/sound_export.h"
#include "ui/texts.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace tonbrix {

namespace {

// The lister reads at most a hundred small members; a run longer than this has hung.
constexpr std::chrono::seconds lister_wait{10};

QLabel* label(QWidget* parent, const char* name, const QString& text, Twips place,
              bool bold = false) {
    auto* control = add_control<QLabel>(parent, name, place);
    control->setText(text);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setFont(ms_sans_serif(8.25, bold));
    return control;
}

// The wizard's options only display the shown sound: the user cannot change them.
QRadioButton* display_option(QWidget* parent, const char* name, const QString& text, Twips place) {
    auto* option = add_control<QRadioButton>(parent, name, place);
    option->setText(text);
    option->setFont(ms_sans_serif(8.25));
    option->setEnabled(false);
    return option;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, Twips place) {
    auto* control = add_control<QGroupBox>(parent, name, place);
    control->setTitle(title);
    // Its own name: a screen reader would name a frame in another by the outer one's title.
    control->setAccessibleName(title);
    control->setFont(ms_sans_serif(8.25, true));
    return control;
}

// A value after its caption on one line: two spaces after the caption's words, however wide
// the face draws them, and on the caption's baseline though the value's face is larger.
void follow_on_baseline(QLabel* caption, QLabel* value) {
    // Both labels need their final font and the same top edge before this runs: the faces are
    // measured here, and only the difference in ascent is evened out.
    const QFontMetrics caption_face(caption->font());
    const QFontMetrics value_face(value->font());
    const int words_end = caption->x() + caption_face.horizontalAdvance(caption->text());
    // With a caption at x 100, words 150 wide and blanks of 4, the value's text should start at
    // 258; a value label at x 250 then gets an indent of 8. A label that starts further right gets
    // 0.
    const int indent =
        std::max(0, words_end + 2 * caption_face.horizontalAdvance(QLatin1Char(' ')) - value->x());
    // The face with the smaller ascent is pushed down by the difference: 11 for the caption and 13
    // for the value give the caption a top margin of 2 and the value none.
    const int rise = value_face.ascent() - caption_face.ascent();
    caption->setContentsMargins(0, std::max(rise, 0), 0, 0);
    value->setContentsMargins(indent, std::max(-rise, 0), 0, 0);
}

} // namespace

ArchiveWizard::ArchiveWizard()
    : Window(WindowId::Form4),
      lister_(qt_path(windows().tool_folder().packls()), QStringLiteral("the archive lister")) {
    create_menus();
    create_controls();
    set_up_window(QStringLiteral("TONBRIX Archive Wizard"), {.close_box = true},
                  {2610, 780, 6960, 7740});
    auto* editor_watch_timer = new QTimer(this);
    editor_watch_timer->setObjectName(QStringLiteral("Timer1"));
    editor_watch_timer->setInterval(500);
    connect(editor_watch_timer, &QTimer::timeout, this, &ArchiveWizard::tick);
    editor_watch_timer->start();
}

// Places the controls and collects each caption with its value in captioned_values_. The buddies
// and the accessible names are set from that list, so a value left out of it gets neither.
void ArchiveWizard::create_controls() {
    QWidget* place = area();
    auto* archive_caption =
        label(place, "Label22", QStringLiteral("Editing Archive"), {240, 600, 1695, 255}, true);
    archive_name_label_ = label(place, "Label23", {}, {1800, 600, 2175, 255}, true);
    auto* sound_caption =
        label(place, "Label20", QStringLiteral("Current Sound:"), {240, 960, 1455, 255}, true);
    sound_name_label_ = label(place, "Label21", {}, {1920, 960, 2175, 255});
    sound_list_ = add_control<QListWidget>(place, "List1", {4080, 240, 2655, 1035});
    sound_list_->setAccessibleName(QStringLiteral("Sounds in the archive"));
    // With at most one sound selected, the other methods can take the first of selectedItems.
    sound_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* sound_count_caption = label(
        place, "Label11", QStringLiteral("Number of Sounds In Archive"), {4080, 1320, 2175, 255});
    sound_count_label_ = label(place, "Label12", {}, {6240, 1320, 615, 255});
    // label has set the small face; the larger one must be in place before follow_on_baseline
    // measures it.
    sound_count_label_->setFont(ms_sans_serif(9.75));
    follow_on_baseline(sound_count_caption, sound_count_label_);
    add_control<QGroupBox>(place, "Frame4", {-120, 0, 7095, 135}); // a rule under the menus

    auto* sound_data_frame =
        frame(place, "Frame2", QStringLiteral("Archive Sound Data"), {240, 1680, 6495, 5415});
    // Lies over the sound data frame, beside it in the window rather than inside it.
    auto* main_values_frame =
        frame(place, "Frame1", QStringLiteral("Main Specifications"), {720, 2040, 6015, 2295});
    const QString zero = QStringLiteral("0");
    // value is a reference to the member pointer, so each call below makes a label and also stores
    // it in its member. The values read 0 until a sound is shown.
    const auto row = [&](const char* caption_id, const char* text, QLabel*& value,
                         const char* value_id, int top) {
        QLabel* caption =
            label(main_values_frame, caption_id, QString::fromLatin1(text), {120, top, 1560, 255});
        value = label(main_values_frame, value_id, zero, {1680, top, 1215, 255});
        captioned_values_.push_back({caption, value});
    };
    row("Label2", "Starting Frequency", start_frequency_label_, "Label13", 360);
    row("Label9", "Delay", delay_label_, "Label14", 600);
    // Two blanks, as the caption has always read.
    row("Label8", "Variance  Factor", variance_label_, "Label15", 840);
    row("Label3", "Number of Notes", num_notes_label_, "Label16", 1080);
    row("Label10", "Pause", pause_label_, "Label17", 1320);
    // Radio buttons exclude one another within one parent, so this pair and the three loop types
    // in Frame3 switch independently. Neither direction is checked until a sound has been shown.
    ascend_option_ = display_option(main_values_frame, "Option1", QStringLiteral("Ascend"),
                                    {3600, 360, 1455, 255});
    descend_option_ = display_option(main_values_frame, "Option2", QStringLiteral("Descend"),
                                     {3600, 720, 1455, 255});

    auto* loop_frame =
        frame(sound_data_frame, "Frame3", QStringLiteral("Loop Options"), {240, 2760, 6015, 2535});
    loop_type_options_.wave =
        display_option(loop_frame, "Option5", QStringLiteral("Wave"), {240, 360, 1335, 255});
    loop_type_options_.stagger =
        display_option(loop_frame, "Option4", QStringLiteral("Stagger"), {240, 720, 1335, 255});
    loop_type_options_.normal =
        display_option(loop_frame, "Option3", QStringLiteral("Normal"), {240, 1080, 1335, 255});
    loop_type_options_.normal->setChecked(true);
    auto* loop_iterations_caption =
        label(loop_frame, "Label1", QStringLiteral("Number of Iterations"), {240, 1560, 1935, 255});
    loop_iterations_label_ = label(loop_frame, "Label4", zero, {2280, 1560, 615, 255});
    label(loop_frame, "Label7", QStringLiteral("Stagger Options"), {3240, 360, 1935, 255});
    auto* stagger_iterations_caption =
        label(loop_frame, "Label6", QStringLiteral("Number of Iterations"), {3240, 720, 1935, 255});
    stagger_iterations_label_ = label(loop_frame, "Label18", zero, {5280, 720, 615, 255});
    auto* stagger_variance_caption =
        label(loop_frame, "Label5", QStringLiteral("Variance Factor"), {3240, 1080, 1935, 255});
    stagger_variance_label_ = label(loop_frame, "Label19", zero, {5280, 1080, 615, 255});
    // The stagger values are read as such: two captions read as the loop's.
    captioned_values_.push_back({loop_iterations_caption, loop_iterations_label_});
    // The context ends in a blank because name_values joins it to the caption without one, as in
    // "Stagger Number of Iterations 3".
    captioned_values_.push_back(
        {stagger_iterations_caption, stagger_iterations_label_, QStringLiteral("Stagger ")});
    captioned_values_.push_back(
        {stagger_variance_caption, stagger_variance_label_, QStringLiteral("Stagger ")});
    captioned_values_.push_back({archive_caption, archive_name_label_});
    captioned_values_.push_back({sound_caption, sound_name_label_});
    captioned_values_.push_back({sound_count_caption, sound_count_label_});
    // Each value is labelled by its caption.
    for (const CaptionedValue& captioned : captioned_values_)
        captioned.caption->setBuddy(captioned.value);
    name_values();

    auto* play_button = add_control<QPushButton>(place, "Command1", {2295, 7200, 975, 375});
    play_button->setText(QStringLiteral("PLAY"));
    auto* edit_button = add_control<QPushButton>(place, "Command2", {3480, 7200, 975, 375});
    edit_button->setText(QStringLiteral("EDIT"));

    set_tab_order({play_button, edit_button, sound_list_});
    play_button->setFocus();

    connect(sound_list_, &QListWidget::itemSelectionChanged, this, &ArchiveWizard::sound_selected);
    // Every click shows its sound, also one on the sound selected already, which changes no
    // selection: the member file is read again and the marker written again.
    sound_list_->viewport()->installEventFilter(this);
    connect(sound_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A press clears the flag and sound_selected sets it. A click on another sound thus
        // arrives with true and does nothing more; a click on the selected sound arrives with
        // false and shows it again.
        if (!std::exchange(selection_shown_by_press_, false) && item->isSelected())
            sound_selected();
    });
    // Its first click has selected the sound; one that could not be shown is not played.
    connect(sound_list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->isSelected())
            play_command();
    });
    connect(play_button, &QPushButton::clicked, this, &ArchiveWizard::play_command);
    connect(edit_button, &QPushButton::clicked, this, [this] { copy_to_editor(Mode::edit); });
}

void ArchiveWizard::create_menus() {
    QMenu* file = add_menu(menu_bar(), "mnufile", QStringLiteral("&File"));
    auto* load_archive_item = add_menu_item(file, "mnuloadarch", QStringLiteral("&Load Archive"));
    auto* create_archive_item = add_menu_item(file, "mnucreate", QStringLiteral("&Create Archive"));
    file->addSeparator();
    auto* export_all_item =
        add_menu_item(file, "mnuexportall", QStringLiteral("&Export All Sounds\u2026"));
    auto* exit_item = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    auto* edit_sound_item = add_menu_item(edit, "mnueditsound", QStringLiteral("&Sound"));
    auto* play_menu = add_menu(edit, "mnuplay", QStringLiteral("&Play"));
    auto* play_all_item = add_menu_item(play_menu, "mnuplayall", QStringLiteral("All"));
    play_all_item->setEnabled(false);
    auto* play_selected_item =
        add_menu_item(play_menu, "mnuplayselected", QStringLiteral("Selected"));
    auto* help_item = add_menu_item(menu_bar(), "mnuhlp", QStringLiteral("&Help"));
    edit->addSeparator();
    auto* stop_item = add_menu_item(edit, "mnustop", QStringLiteral("S&top Sound"));
    load_archive_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    create_archive_item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    exit_item->setShortcuts(QKeySequence::Close);
    stop_item->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(stop_item, &QAction::triggered, this,
            [] { windows().get<EditorWindow>().stop_sound(); });
    // A dropped archive goes the same way as one chosen from the menu; another kind of file is
    // only named in a warning.
    new FileDrop(*this, [this](const QString& path) {
        if (is_archive_path(path))
            open_archive(path);
        else
            warn(this, QStringLiteral("Only an archive (.tna) can be dropped here, not \"%1\".")
                           .arg(path));
    });

    connect(load_archive_item, &QAction::triggered, this, &ArchiveWizard::load_archive_command);
    connect(create_archive_item, &QAction::triggered, this, [] {
        // Both windows stay disabled while Archive Make is open; its close_dialog enables them
        // again.
        windows().set_enabled<ArchiveWizard>(false);
        windows().set_enabled<EditorWindow>(false);
        windows().show<ArchiveMakeDialog>();
    });
    connect(export_all_item, &QAction::triggered, this, &ArchiveWizard::export_all_command);
    connect(exit_item, &QAction::triggered, this, [] { windows().unload<ArchiveWizard>(); });
    connect(edit_sound_item, &QAction::triggered, this, [this] { copy_to_editor(Mode::edit); });
    connect(play_selected_item, &QAction::triggered, this, &ArchiveWizard::play_command);
    // Without the editor's "One moment" message.
    connect(help_item, &QAction::triggered, this, [] { windows().show<HelpWindow>(); });
}

// Takes what follows the last slash: "/snd/fx.tna" gives "fx.tna", and a path without a slash is
// returned whole.
QString ArchiveWizard::file_name_of(const QString& path) {
    return path.section(QLatin1Char('/'), -1);
}

// Lists the archive first and records it only when that has worked, so the recent files, the shown
// name and archive_path_ change together.
void ArchiveWizard::open_archive(const QString& path) {
    // A failed listing keeps the name of the archive the list still shows.
    if (const Status listed = list_archive(path); !listed) {
        warn(this, qt_text(listed.error()));
        return;
    }
    RecentFiles::add(path);
    archive_name_label_->setText(file_name_of(path));
    name_values();
    archive_path_ = path;
}

// Builds each value's accessible name from its context, its caption and the text it shows now, as
// in "Current Sound siren". It must run again after a label's text changes, or a screen reader
// would read out the old value. simplified also turns the two blanks in "Variance  Factor" into
// one.
void ArchiveWizard::name_values() {
    for (const CaptionedValue& captioned : captioned_values_) {
        // The caption's words without the colon that some end with.
        QString caption = captioned.caption->text().simplified();
        if (caption.endsWith(QLatin1Char(':')))
            caption.chop(1);
        // One call fills in the three texts, so a value that itself contains "%2" is not taken for
        // a marker. Trimming drops the blank left by an empty value.
        captioned.value->setAccessibleName(
            QStringLiteral("%1%2 %3")
                .arg(captioned.context, caption, captioned.value->text())
                .trimmed());
    }
}

LoopType ArchiveWizard::shown_loop_type() const {
    return loop_type_options_.selected().value_or(LoopType::normal);
}

QString ArchiveWizard::shown_loop_iterations() const {
    return loop_iterations_label_->text();
}

// Runs packls on the archive and fills the list from what it leaves. The path must be in aenq
// before the lister starts, since the program gets no arguments, and the lister must have ended
// before flist.tmp is read. A failure in these steps returns before the list is touched, so the
// earlier list stays on show.
Status ArchiveWizard::list_archive(const QString& path) {
    const ToolFolder& folder = windows().tool_folder();
    const Status written = write_exchange_file(folder.aenq(), std_path(path).native());
    if (!written)
        return fail("Cannot name the archive for packls: " + written.error());
    // Waits for the program to end; one that runs past lister_wait is stopped and counts as a
    // failure.
    if (const Status listed = lister_.launch_tool(true, lister_wait); !listed)
        return listed;
    const Result<std::string> read = read_own_file(folder.flist(), max_sound_list_bytes);
    if (!read)
        return fail("packls left no list of sounds: " + read.error());
    const SoundList list = parse_sound_list(*read);
    sound_list_->clear();
    // The old row number belongs to the earlier list; kept, it would make sound_selected go back
    // to a wrong sound after a failure.
    shown_row_ = -1;
    for (const std::string& sound_name : list.names)
        sound_list_->addItem(QString::fromStdString(sound_name));
    sound_count_label_->setText(shown_number(static_cast<Integer>(list.names.size())));
    // A list without its end line is still used: the names read so far are shown and counted, and
    // the result is success, so open_archive goes on to record the archive.
    if (!list.complete)
        warn(this,
             QStringLiteral("The list of sounds in %1 ends without \"%2\": it was cut short after "
                            "%3 sounds.")
                 .arg(qt_path(folder.flist()), QString::fromLatin1(flist_end))
                 .arg(list.names.size()));
    return Status::done();
}

void ArchiveWizard::load_archive_command() {
    // It opens where the builder puts the user's archives.
    const auto path =
        dialogs().choose_file(this, {.title = QStringLiteral("Load An Archive"),
                                     .filter = QStringLiteral("Archive Files (*.tna)|*.tna"),
                                     .folder = qt_path(windows().tool_folder().data())});
    if (!path)
        return;
    open_archive(*path);
}

void ArchiveWizard::export_all_command() {
    SoundExport& sound_export = windows().get<EditorWindow>().sound_export();
    if (sound_export.refused_while_running(this))
        return;
    // archive_path_ is empty until an archive has been listed, and a listed archive may hold no
    // sounds; both cases end here.
    if (archive_path_.isEmpty() || sound_list_->count() == 0) {
        warn(this, QStringLiteral("Load an archive that holds sounds before exporting them."));
        return;
    }
    // Takes the listed sounds in list order, whatever is selected. The names are copied, so a list
    // filled anew later does not change this request.
    QStringList names;
    for (int row = 0; row < sound_list_->count(); ++row)
        names << sound_list_->item(row)->text();
    sound_export.run(this, ExportRequest::archive_sounds(archive_path_, names));
}

// Watches the list's viewport, which receives the mouse presses. The filter runs before the list
// handles the press, so the flag is cleared first and sound_selected can set it again during the
// same press.
bool ArchiveWizard::eventFilter(QObject* watched, QEvent* event) {
    // A press that selects another sound shows it there; its click need not show it again.
    if (watched == sound_list_->viewport() && event->type() == QEvent::MouseButtonPress)
        selection_shown_by_press_ = false;
    return Window::eventFilter(watched, event);
}

// Shows the sound now selected or, if that fails, warns and puts the selection back. The flag is
// set before anything can fail, so the click that ends the same press does not try and warn a
// second time.
void ArchiveWizard::sound_selected() {
    selection_shown_by_press_ = true;
    const QList<QListWidgetItem*> selected = sound_list_->selectedItems();
    // An emptied selection leaves the last sound's values on show.
    if (selected.isEmpty())
        return;
    const Status shown = show_listed_sound(sound_list_->row(selected.first()));
    if (shown)
        return;
    warn(this, qt_text(shown.error()));
    // The selection goes back to the sound still shown.
    const QSignalBlocker quiet(sound_list_);
    // With row 2 on show and row 5 unreadable, row 2 is selected again; its values are still in
    // the labels. The list's signals are blocked meanwhile, as the changed selection would call
    // this method again from within itself.
    if (shown_row_ >= 0) {
        sound_list_->setCurrentRow(shown_row_, QItemSelectionModel::ClearAndSelect);
    } else {
        sound_list_->clearSelection();
        sound_list_->setCurrentRow(-1);
    }
}

// Fills the labels from the sound's member file. Both steps that can fail come before the first
// label is changed, so a failure leaves the earlier sound complete on show, with shown_row_ still
// naming it. row must be a row of the list, as its item is used without a test.
Status ArchiveWizard::show_listed_sound(int row) {
    const ToolFolder& folder = windows().tool_folder();
    const QString name = sound_list_->item(row)->text();
    const Status marked = write_exchange_file(folder.marker(), "tmp");
    if (!marked)
        return fail("Cannot select the sound " + name.toStdString() + ": " + marked.error());
    // Rows count from 0 and member files from 1: the first sound is read from tmp/1.
    const std::filesystem::path member = folder.member(row + 1);
    const Result<SoundLine> read = read_own_sound(member);
    if (!read)
        return fail("Cannot read the sound " + name.toStdString() + " from " +
                    qt_path(member).toStdString() + ": " + read.error());
    const SoundLine& sound = *read;
    const SoundTexts texts = texts_of(sound);
    start_frequency_label_->setText(QString::fromStdString(texts.start_frequency));
    delay_label_->setText(QString::fromStdString(texts.delay));
    variance_label_->setText(QString::fromStdString(texts.variance));
    num_notes_label_->setText(QString::fromStdString(texts.num_notes));
    pause_label_->setText(QString::fromStdString(texts.pause));
    loop_iterations_label_->setText(shown_number(sound.loop_iterations));
    set_option(sound.direction == Direction::ascend ? ascend_option_ : descend_option_, true);
    // Another loop type leaves the options as they were.
    if (QRadioButton* option = loop_type_options_.option_of(sound.loop_type))
        set_option(option, true);
    if (sound.loop_type == LoopType::stagger) {
        stagger_iterations_label_->setText(shown_number(sound.stagger_iterations));
        stagger_variance_label_->setText(shown_number(sound.stagger_variance));
    }
    sound_name_label_->setText(name);
    // Set only now that the labels show the new sound; name_values then reads its texts from them.
    shown_row_ = row;
    name_values();
    return Status::done();
}

// Hands the shown sound to the editor, taking it from the labels and options rather than from the
// member file. These belong to the selected sound, because sound_selected undoes a selection it
// could not show. Mode::edit also shows the editor window.
void ArchiveWizard::copy_to_editor(Mode mode) {
    const QList<QListWidgetItem*> selected = sound_list_->selectedItems();
    if (selected.isEmpty() || selected.first()->text().isEmpty()) {
        warn(this, QStringLiteral("Make sure you have an archive loaded and a sound selected."));
        return;
    }
    EditorWindow& editor = windows().get<EditorWindow>();
    // The texts go in by position: start frequency, number of notes, variance, delay, pause, which
    // is not the order of the rows in the window.
    editor.show_sound({start_frequency_label_->text().toStdString(),
                       num_notes_label_->text().toStdString(),
                       variance_label_->text().toStdString(), delay_label_->text().toStdString(),
                       pause_label_->text().toStdString()},
                      ascend_option_->isChecked() ? Direction::ascend : Direction::descend);
    // The shown loop type, iterations and stagger values stay out of the editor's sound: Loop
    // Options reads them from this window when it opens beside it.
    const auto iterations = text_to_integer(loop_iterations_label_->text().toStdString());
    // "3" turns the looping status on and "0" turns it off; a text that is no number counts as 0.
    editor.set_looping_status(iterations.value_or(0) > 0);
    // The editor's Stagger menu is enabled for a Stagger sound, and otherwise left as it is.
    if (loop_type_options_.stagger->isChecked())
        editor.enable_stagger_menu(true);
    editor.set_sound_name(selected.first()->text());
    if (mode == Mode::edit)
        windows().show<EditorWindow>();
}

void ArchiveWizard::play_command() {
    // With nothing selected the message is shown, and then the editor plays its own sound.
    copy_to_editor(Mode::play);
    windows().get<EditorWindow>().play_sound();
}

void ArchiveWizard::tick() {
    // Visibility is the test, so hiding the editor unloads the wizard too, at the next tick of the
    // 500 ms timer.
    if (!windows().is_visible<EditorWindow>())
        windows().unload<ArchiveWizard>();
}

} // namespace tonbrix
