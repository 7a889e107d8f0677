#include "ui/archive_wizard.h"

#include "model/number_text.h"
#include "model/sound_file.h"
#include "tools/sound_list.h"
#include "tools/text_file.h"
#include "ui/archive_make.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/help.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <chrono>
#include <string_view>

namespace tonbrix {

namespace {

// The lister reads at most a hundred small members; a run longer than this has hung.
constexpr std::chrono::seconds lister_wait{10};

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height, bool bold = false) {
    auto* control = add_control<QLabel>(parent, name, left, top, width, height);
    control->setText(text);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setFont(ms_sans_serif(8.25, bold));
    return control;
}

// The wizard's options only display the shown sound: the user cannot change them.
QRadioButton* display_option(QWidget* parent, const char* name, const QString& text, int left,
                             int top, int width, int height) {
    auto* option = add_control<QRadioButton>(parent, name, left, top, width, height);
    option->setText(text);
    option->setFont(ms_sans_serif(8.25));
    option->setEnabled(false);
    return option;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, int left, int top,
                 int width, int height) {
    auto* control = add_control<QGroupBox>(parent, name, left, top, width, height);
    control->setTitle(title);
    control->setFont(ms_sans_serif(8.25, true));
    return control;
}

} // namespace

Form4::Form4() : Form(WindowId::Form4), lister_(qt_path(windows().tool_folder().packls())) {
    create_menus();
    create_controls();
    set_up_window(QStringLiteral("TONBRIX Archive Wizard"), {.close_box = true}, 2610, 780, 6960,
                  7740);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &Form4::tick);
    Timer1->start();
}

void Form4::create_controls() {
    QWidget* form = area();
    Label22 = label(form, "Label22", QStringLiteral("Editing Archive"), 240, 600, 1695, 255, true);
    Label23 = label(form, "Label23", {}, 1800, 600, 2175, 255, true);
    Label20 = label(form, "Label20", QStringLiteral("Current Sound:"), 240, 960, 1455, 255, true);
    Label21 = label(form, "Label21", {}, 1920, 960, 2175, 255);
    List1 = add_control<QListWidget>(form, "List1", 4080, 240, 2655, 1035);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    Label11 = label(form, "Label11", QStringLiteral("Number of Sounds In Archive"), 4080, 1320,
                    2175, 255);
    Label12 = label(form, "Label12", {}, 6240, 1320, 615, 255);
    Label12->setFont(ms_sans_serif(9.75));
    Frame4 = add_control<QGroupBox>(form, "Frame4", -120, 0, 7095, 135); // a rule under the menus

    Frame2 = frame(form, "Frame2", QStringLiteral("Archive Sound Data"), 240, 1680, 6495, 5415);
    // Lies over Frame2, beside it in the window rather than inside it.
    Frame1 = frame(form, "Frame1", QStringLiteral("Main Specifications"), 720, 2040, 6015, 2295);
    const QString zero = QStringLiteral("0");
    const auto row = [&](QLabel*& name, const char* name_id, const char* text, QLabel*& value,
                         const char* value_id, int top) {
        name = label(Frame1, name_id, QString::fromLatin1(text), 120, top, 1560, 255);
        value = label(Frame1, value_id, zero, 1680, top, 1215, 255);
    };
    row(Label2, "Label2", "Starting Frequency", Label13, "Label13", 360);
    row(Label9, "Label9", "Delay", Label14, "Label14", 600);
    row(Label8, "Label8", "Variance  Factor", Label15, "Label15", 840);
    row(Label3, "Label3", "Number of Notes", Label16, "Label16", 1080);
    row(Label10, "Label10", "Pause", Label17, "Label17", 1320);
    Option1 = display_option(Frame1, "Option1", QStringLiteral("Ascend"), 3600, 360, 1455, 255);
    Option2 = display_option(Frame1, "Option2", QStringLiteral("Descend"), 3600, 720, 1455, 255);

    Frame3 = frame(Frame2, "Frame3", QStringLiteral("Loop Options"), 240, 2760, 6015, 2535);
    Option5 = display_option(Frame3, "Option5", QStringLiteral("Wave"), 240, 360, 1335, 255);
    Option4 = display_option(Frame3, "Option4", QStringLiteral("Stagger"), 240, 720, 1335, 255);
    Option3 = display_option(Frame3, "Option3", QStringLiteral("Normal"), 240, 1080, 1335, 255);
    Option3->setChecked(true);
    Label1 = label(Frame3, "Label1", QStringLiteral("Number of Iterations"), 240, 1560, 1935, 255);
    Label4 = label(Frame3, "Label4", zero, 2280, 1560, 615, 255);
    Label7 = label(Frame3, "Label7", QStringLiteral("Stagger Options"), 3240, 360, 1935, 255);
    Label6 = label(Frame3, "Label6", QStringLiteral("Number of Iterations"), 3240, 720, 1935, 255);
    Label18 = label(Frame3, "Label18", zero, 5280, 720, 615, 255);
    Label5 = label(Frame3, "Label5", QStringLiteral("Variance Factor"), 3240, 1080, 1935, 255);
    Label19 = label(Frame3, "Label19", zero, 5280, 1080, 615, 255);

    Command1 = add_control<QPushButton>(form, "Command1", 2295, 7200, 975, 375);
    Command1->setText(QStringLiteral("PLAY"));
    Command2 = add_control<QPushButton>(form, "Command2", 3480, 7200, 975, 375);
    Command2->setText(QStringLiteral("EDIT"));

    setTabOrder(Command1, Command2);
    setTabOrder(Command2, List1);
    Command1->setFocus();

    connect(List1, &QListWidget::itemSelectionChanged, this, &Form4::sound_selected);
    // Its first click has selected the sound; one that could not be shown is not played.
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->isSelected())
            play_command();
    });
    connect(Command1, &QPushButton::clicked, this, &Form4::play_command);
    connect(Command2, &QPushButton::clicked, this, [this] { copy_to_editor(Mode::Edit); });
}

void Form4::create_menus() {
    QMenu* file = add_menu(menu_bar(), "mnufile", QStringLiteral("&File"));
    mnuloadarch = add_menu_item(file, "mnuloadarch", QStringLiteral("&Load Archive"));
    mnucreate = add_menu_item(file, "mnucreate", QStringLiteral("&Create Archive"));
    mnuexit = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    mnueditsound = add_menu_item(edit, "mnueditsound", QStringLiteral("&Sound"));
    mnuplay = add_menu(edit, "mnuplay", QStringLiteral("&Play"));
    mnuplayall = add_menu_item(mnuplay, "mnuplayall", QStringLiteral("All"));
    mnuplayall->setEnabled(false);
    mnuplayselected = add_menu_item(mnuplay, "mnuplayselected", QStringLiteral("Selected"));
    mnuhlp = add_menu_item(menu_bar(), "mnuhlp", QStringLiteral("&Help"));

    connect(mnuloadarch, &QAction::triggered, this, &Form4::load_archive_command);
    connect(mnucreate, &QAction::triggered, this, [] {
        windows().set_enabled<Form4>(false);
        windows().set_enabled<Form1>(false);
        windows().show<Form6>();
    });
    connect(mnuexit, &QAction::triggered, this, [] { windows().unload<Form4>(); });
    connect(mnueditsound, &QAction::triggered, this, [this] { copy_to_editor(Mode::Edit); });
    connect(mnuplayselected, &QAction::triggered, this, &Form4::play_command);
    connect(mnuhlp, &QAction::triggered, this, [] { windows().show<Form7>(); });
}

void Form4::break_filestring(const QString& src, QString& newstring) {
    newstring = src.section(QLatin1Char('/'), -1);
}

bool Form4::get_arc_data(const QString& name) {
    const ToolFolder& folder = windows().tool_folder();
    const auto say = [this](const QString& text) {
        dialogs().message(this, text, Dialogs::Icon::Exclamation);
    };
    const std::string written =
        write_exchange_file(folder.aenq(), QFile::encodeName(name).toStdString());
    if (!written.empty()) {
        say(QStringLiteral("Cannot name the archive for packls: %1")
                .arg(QString::fromStdString(written)));
        return false;
    }
    const QString reason = lister_.launch_tool(true, lister_wait);
    if (!reason.isEmpty()) {
        say(reason);
        return false;
    }
    const TextRead read = read_small_file(folder.flist(), max_sound_list_bytes);
    if (!read.text) {
        say(QStringLiteral("packls left no list of sounds: %1")
                .arg(QString::fromStdString(read.error)));
        return false;
    }
    const SoundList list = parse_sound_list(*read.text);
    List1->clear();
    shown_row_ = -1;
    for (const std::string& sound_name : list.names)
        List1->addItem(QString::fromStdString(sound_name));
    Label12->setText(shown_number(static_cast<Integer>(list.names.size())));
    if (!list.complete)
        say(QStringLiteral("The list of sounds in %1 ends without \"%2\": it was cut short after "
                           "%3 sounds.")
                .arg(qt_path(folder.flist()), QString::fromLatin1(flist_end))
                .arg(list.names.size()));
    return true;
}

void Form4::load_archive_command() {
    const auto path = dialogs().choose_file(this, {QStringLiteral("Load An Archive"),
                                                   QStringLiteral("Archive Files (*.tna)|*.tna"),
                                                   /*save=*/false});
    if (!path)
        return;
    QString name;
    break_filestring(*path, name);
    // A failed listing keeps the name of the archive the list still shows.
    if (get_arc_data(*path))
        Label23->setText(name);
}

void Form4::sound_selected() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty() || show_sound(List1->row(selected.first())))
        return;
    // The selection goes back to the sound still shown.
    const QSignalBlocker quiet(List1);
    if (shown_row_ >= 0) {
        List1->setCurrentRow(shown_row_, QItemSelectionModel::ClearAndSelect);
    } else {
        List1->clearSelection();
        List1->setCurrentRow(-1);
    }
}

bool Form4::show_sound(int row) {
    const ToolFolder& folder = windows().tool_folder();
    const QString name = List1->item(row)->text();
    const auto say = [this](const QString& text) {
        dialogs().message(this, text, Dialogs::Icon::Exclamation);
    };
    const std::string marked = write_exchange_file(folder.marker(), "tmp");
    if (!marked.empty()) {
        say(QStringLiteral("Cannot select the sound %1: %2")
                .arg(name, QString::fromStdString(marked)));
        return false;
    }
    const std::filesystem::path member = folder.member(row + 1);
    const SoundLineRead read = read_sound(member);
    if (!read.line) {
        say(QStringLiteral("Cannot read the sound %1 from %2: %3")
                .arg(name, qt_path(member), QString::fromStdString(read.error)));
        return false;
    }
    const SoundLine& sound = *read.line;
    Label13->setText(shown_number(sound.start_frequency));
    Label14->setText(shown_number(sound.delay));
    Label15->setText(shown_number(sound.variance));
    Label16->setText(shown_number(sound.num_notes));
    Label17->setText(shown_number(sound.pause));
    Label4->setText(shown_number(sound.loop_iterations));
    set_option(sound.direction == 1 ? Option1 : Option2, true);
    switch (sound.loop_type) {
    case 0:
        set_option(Option3, true);
        break;
    case 1:
        set_option(Option5, true);
        break;
    case 2:
        set_option(Option4, true);
        Label18->setText(shown_number(sound.stagger_iterations));
        Label19->setText(shown_number(sound.stagger_variance));
        break;
    default:
        break;
    }
    Label21->setText(name);
    shown_row_ = row;
    return true;
}

bool Form4::copy_to_editor(Mode mode) {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty() || selected.first()->text().isEmpty()) {
        dialogs().message(
            this, QStringLiteral("Make sure you have an archive loaded and a sound selected."),
            Dialogs::Icon::Exclamation);
        return false;
    }
    Form1& editor = windows().get<Form1>();
    editor.Command1->setEnabled(true);
    editor.startfreq->setText(Label13->text());
    editor.numnotes->setText(Label16->text());
    editor.varfactor->setText(Label15->text());
    editor.delay->setText(Label14->text());
    editor.pause->setText(Label17->text());
    // Clearing an option runs nothing; the one that becomes selected stores the direction.
    set_option(editor.Option1, Option1->isChecked());
    set_option(editor.Option2, Option2->isChecked());
    const auto iterations = text_to_integer(Label4->text().toStdString());
    editor.Label6->setText(iterations.value_or(0) > 0 ? Form1::looping_on() : Form1::looping_off());
    if (Option4->isChecked())
        editor.mnustagger->setEnabled(true);
    if (mode == Mode::Edit)
        windows().show<Form1>();
    return true;
}

void Form4::play_command() {
    // With nothing selected the message is all: the editor's own sound is not played instead.
    if (copy_to_editor(Mode::Play))
        windows().get<Form1>().play_sound();
}

void Form4::tick() {
    if (!windows().is_visible<Form1>())
        windows().unload<Form4>();
}

} // namespace tonbrix
