#include "ui/editor.h"

#include "model/number_text.h"
#include "model/sound_file.h"
#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>

namespace tonbrix {

namespace {

const QString sound_filter = QStringLiteral("Sound Files (*.tnf)|*.tnf");

QFrame* decoration_line(QWidget* parent, const char* name, int top, QColor colour) {
    auto* line = add_control<QFrame>(parent, name, 0, top, 5055, 15);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    return line;
}

} // namespace

Form1::Form1()
    : Form(WindowId::Form1), synthesizer_(qt_path(windows().tool_folder().tonegen())),
      archive_builder_(qt_path(windows().tool_folder().packmk())) {
    create_menus();
    create_controls();
    set_up_window(QStringLiteral("TONBRIX V1 - a sound effects editor"),
                  {.close_box = true, .minimize = true, .in_taskbar = true}, 3510, 2385, 5055,
                  4950);
    connect(&synthesizer_, &ToolProcess::failed, this, &Form1::show_tool_failure);
    connect(&archive_builder_, &ToolProcess::failed, this, &Form1::show_tool_failure);
}

Form1::~Form1() = default;

void Form1::create_controls() {
    QWidget* form = area();
    Line1 = decoration_line(form, "Line1", 0, QColor(0xFF, 0, 0));
    Line2 = decoration_line(form, "Line2", 15, QColor(0xC0, 0xC0, 0xC0));
    Line3 = decoration_line(form, "Line3", 30, QColor(0x80, 0x80, 0x80));

    Frame1 = add_control<QGroupBox>(form, "Frame1", 240, 240, 4575, 3930);
    Frame1->setTitle(QStringLiteral("Enter Sound Data"));

    const auto field = [this](QLabel*& label, const char* label_name, const char* text, int top,
                              int label_width, int label_height, QLineEdit*& edit,
                              const char* edit_name, const QString& allowed) {
        label = add_control<QLabel>(Frame1, label_name, 360, top, label_width, label_height);
        label->setText(QString::fromLatin1(text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit = add_control<QLineEdit>(Frame1, edit_name, 2400, top + 240, 855, 375);
        new KeyFilter(edit, allowed);
    };
    field(Label2, "Label2", "Starting Frequency", 360, 1935, 255, startfreq, "startfreq",
          KeyFilter::decimal());
    field(Label1, "Label1", "Number of Notes", 960, 2055, 375, numnotes, "numnotes",
          KeyFilter::digits());
    field(Label3, "Label3", "Variance Factor", 1560, 2055, 375, varfactor, "varfactor",
          KeyFilter::decimal());
    field(Label4, "Label4", "Delay", 2160, 1935, 375, delay, "delay", KeyFilter::digits());
    field(Label5, "Label5", "Pause", 2760, 1695, 375, pause, "pause", KeyFilter::digits());

    Option1 = add_control<QRadioButton>(Frame1, "Option1", 360, 3240, 2415, 255);
    Option1->setText(QStringLiteral("Ascend"));
    Option1->setChecked(true);
    Option2 = add_control<QRadioButton>(Frame1, "Option2", 360, 3600, 1695, 255);
    Option2->setText(QStringLiteral("Descend"));
    on_selected(Option1, this, [this] { sound().set_Direction(1); });
    on_selected(Option2, this, [this] { sound().set_Direction(0); });

    Label7 = add_control<QLabel>(Frame1, "Label7", 3240, 3360, 1215, 255);
    Label7->setText(QStringLiteral("Status:"));
    Label7->setFont(ms_sans_serif(8.25, true));
    Label6 = add_control<QLabel>(Frame1, "Label6", 3240, 3600, 1335, 255);
    Label6->setText(looping_off());

    loopbut = add_control<QPushButton>(form, "loopbut", 2040, 3615, 1215, 375);
    loopbut->setText(QStringLiteral("Loop Options"));

    Command1 = add_control<QPushButton>(form, "Command1", 1305, 4320, 1230, 375);
    Command1->setText(QStringLiteral("Play"));
    Command2 = add_control<QPushButton>(form, "Command2", 2865, 4320, 1230, 375);
    Command2->setText(QStringLiteral("Exit"));

    QWidget* order[] = {startfreq, numnotes, varfactor, delay,  pause,
                        loopbut,   Command1, Command2,  Option1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    startfreq->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form1::play_sound);
    connect(Command2, &QPushButton::clicked, this, &Form1::exit_command);
    connect(loopbut, &QPushButton::clicked, this, [] {
        windows().set_enabled<Form1>(false);
        windows().show<Form2>();
    });
}

void Form1::create_menus() {
    QMenu* file = add_menu(menu_bar(), "mnufile", QStringLiteral("&File"));
    mnuopen = add_menu_item(file, "mnuopen", QStringLiteral("&Load"));
    mnuopen->setShortcut(Qt::Key_F3);
    mnuopen->setShortcutContext(Qt::WindowShortcut);
    mnusave = add_menu_item(file, "mnusave", QStringLiteral("&Save"));
    mnusamples = add_menu_item(file, "mnusamples", QStringLiteral("Sa&mples"));
    mnuarch = add_menu_item(file, "mnuarch", QStringLiteral("&Archive Wizard"));
    mnuexit = add_menu_item(file, "mnuexit", QStringLiteral("E&xit"));
    QMenu* edit = add_menu(menu_bar(), "mnuedit", QStringLiteral("&Edit"));
    mnustagger = add_menu_item(edit, "mnustagger", QStringLiteral("&Stagger"));
    mnustagger->setEnabled(false);
    QMenu* help = add_menu(menu_bar(), "mnuhelp", QStringLiteral("&Help"));
    mnuhlp = add_menu_item(help, "mnuhlp", QStringLiteral("&Help"));
    mnuabout = add_menu_item(help, "mnuabout", QStringLiteral("&About"));

    connect(mnuopen, &QAction::triggered, this, &Form1::load_command);
    connect(mnusave, &QAction::triggered, this, &Form1::save_command);
    connect(mnusamples, &QAction::triggered, this, &Form1::samples_command);
    connect(mnuarch, &QAction::triggered, this, [] { windows().show<Form4>(); });
    connect(mnuexit, &QAction::triggered, this, &Form1::exit_command);
    connect(mnustagger, &QAction::triggered, this, [] {
        windows().set_enabled<Form1>(false);
        windows().show<Form3>();
    });
    connect(mnuhlp, &QAction::triggered, this, [this] {
        dialogs().message(this, QStringLiteral("One moment to load help file please."),
                          Dialogs::Icon::None);
        windows().show<Form7>();
    });
    connect(mnuabout, &QAction::triggered, this, [] {
        windows().set_enabled<Form1>(false);
        windows().show<Form5>();
    });
}

SoundEffect& Form1::sound() {
    if (!sound_)
        sound_ = std::make_unique<SoundEffect>();
    return *sound_;
}

void Form1::on_load() {
    complete_ = false;
    Command1->setEnabled(true);
    sound_ = std::make_unique<SoundEffect>();
    sound_->init_sound(*sound_);
    mnustagger->setEnabled(sound().stype() == 2);
}

void Form1::on_unload() {
    windows().unload<Form8>();
    synthesizer_.stop();
    windows().end_program();
}

void Form1::exit_command() {
    if (windows().is_visible<Form4>())
        windows().unload<Form4>();
    windows().unload<Form1>();
}

void Form1::play_sound() {
    int play_result = 0;
    check_fields(play_result);
    if (play_result != 1)
        return;
    const QString reason = synthesizer_.launch_tool(false);
    if (!reason.isEmpty())
        show_tool_failure(reason);
}

void Form1::check_fields(int& play_result) {
    complete_ = false;
    struct Test {
        QLineEdit* field;
        QLabel* label;
        bool whole;
        void (SoundEffect::*store)(double);
    };
    // Number of notes is the one Integer; it is stored apart below.
    const Test tests[] = {{startfreq, Label2, false, &SoundEffect::set_frequency},
                          {numnotes, Label1, true, nullptr},
                          {varfactor, Label3, false, &SoundEffect::set_mainvariance},
                          {delay, Label4, false, &SoundEffect::set_fdelay},
                          {pause, Label5, false, &SoundEffect::set_fpause}};
    for (const Test& check : tests) {
        const std::string text = check.field->text().toStdString();
        if (text.empty())
            break;
        bool converted;
        if (check.whole) {
            const auto value = text_to_integer(text);
            converted = value.has_value();
            if (converted)
                sound().set_Num_Frequency(*value);
        } else {
            const auto value = text_to_double(text);
            converted = value.has_value();
            if (converted)
                (sound().*check.store)(*value);
        }
        if (!converted) {
            refuse_field(this, check.label, check.field,
                         check.whole ? NumberKind::Whole : NumberKind::Decimal);
            return;
        }
        if (check.field == pause) {
            complete_ = true;
            const QString reason = write_sound(qt_path(play_file));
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
        startfreq->setFocus();
    }
}

QString Form1::write_sound(const QString& path) {
    const SoundLineSource source{numnotes->text().toStdString(),
                                 delay->text().toStdString(),
                                 pause->text().toStdString(),
                                 sound().stype(),
                                 sound().Direction(),
                                 sound().nloops(),
                                 sound().staggernumiters(),
                                 sound().staggervarfactor(),
                                 startfreq->text().toStdString(),
                                 varfactor->text().toStdString()};
    const std::string line = format_sound_line(source);
    QSaveFile file(path);
    // Unbuffered, a short write shows at once: a buffered one can be lost in the flush of
    // commit(), which then puts a truncated file in place of the earlier one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(line.data(), static_cast<qint64>(line.size())) !=
            static_cast<qint64>(line.size()) ||
        !file.commit())
        return QStringLiteral("\"%1\": %2").arg(path, file.errorString());
    return {};
}

void Form1::save_command() {
    const auto path = dialogs().choose_file(
        this, {QStringLiteral("Save Sound File"), sound_filter, /*save=*/true});
    if (!path)
        return;
    const QString reason = write_sound(*path);
    if (!reason.isEmpty())
        dialogs().message(this, QStringLiteral("Cannot save the sound file %1.").arg(reason),
                          Dialogs::Icon::Exclamation);
}

void Form1::load_command() {
    const auto path = dialogs().choose_file(
        this, {QStringLiteral("Load A Sound File"), sound_filter, /*save=*/false});
    if (!path)
        return;
    const SoundLineRead read = read_sound(path->toStdString());
    if (!read.line) {
        dialogs().message(this,
                          QStringLiteral("Cannot load the sound file \"%1\": %2.")
                              .arg(*path, QString::fromStdString(read.error)),
                          Dialogs::Icon::Exclamation);
        return;
    }
    const SoundLine& line = *read.line;
    SoundEffect& s = sound();
    s.set_Num_Frequency(line.num_notes);
    s.set_fdelay(line.delay);
    s.set_fpause(line.pause);
    s.set_stype(line.loop_type);
    s.set_Direction(line.direction);
    s.set_nloops(line.loop_iterations);
    s.set_staggernumiters(line.stagger_iterations);
    s.set_staggervarfactor(line.stagger_variance);
    s.set_frequency(line.start_frequency);
    s.set_mainvariance(line.variance);

    Label6->setText(s.nloops() > 0 ? QStringLiteral("Looping On") : looping_off());
    startfreq->setText(shown_number(s.frequency()));
    numnotes->setText(shown_number(s.Num_Frequency()));
    varfactor->setText(shown_number(s.mainvariance()));
    delay->setText(shown_number(s.fdelay()));
    pause->setText(shown_number(s.fpause()));
    set_option(s.Direction() == 1 ? Option1 : Option2, true);

    auto& loop_options = windows().get<Form2>();
    loop_options.Text1->setText(shown_number(s.nloops()));
    switch (s.stype()) {
    case 0:
        set_option(loop_options.Option3, true);
        break;
    case 1:
        set_option(loop_options.Option1, true);
        break;
    case 2:
        test = 1;
        set_option(loop_options.Option2, true);
        test = 0;
        break;
    default:
        break;
    }
    auto& stagger = windows().get<Form3>();
    stagger.Text1->setText(shown_number(s.staggernumiters()));
    stagger.Text2->setText(shown_number(s.staggervarfactor()));
}

void Form1::samples_command() {
    auto& wizard = windows().get<Form4>();
    const QString path = qt_path(windows().tool_folder().samples());
    QString name;
    Form4::break_filestring(path, name);
    if (wizard.get_arc_data(path))
        wizard.Label23->setText(name);
    windows().show<Form4>();
}

QString Form1::start_archive_builder() {
    return archive_builder_.launch_tool(false);
}

void Form1::show_tool_failure(const QString& reason) {
    dialogs().message(this, reason, Dialogs::Icon::Exclamation);
}

} // namespace tonbrix
