#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/editor.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cerrno>
#include <clocale>
#include <cstring>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

struct Sound {
    QString name;
    QByteArray line; // number of notes, delay, pause, loop type, direction, loop iterations,
                     // stagger iterations, stagger variance, frequency, variance
};

const Sound laser{"laser", "10,5,2,0,1,0,0,0,440.5,1.5"};
const Sound siren{"siren", "5,100,0,1,0,2,0,0,800,1.2"};
const Sound stagger{"stag", "3,50,10,2,1,1,4,2.5,500,3"};
const Sound coin{"coin", "2,30,0,0,1,0,0,0,1200,2"};
const Sound drip{"drip", "4,20,5,0,0,0,0,0,300,1.1"};

QStringList names_in(const QListWidget& list) {
    QStringList names;
    for (int row = 0; row < list.count(); ++row)
        names << list.item(row)->text();
    return names;
}

} // namespace

class ArchiveWizardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    QString tool_path(const QString& name) const { return program->folder.filePath(name); }

    // The build's own tool, in place of whatever the tool folder holds.
    void real_tool(const QString& name) {
        QFile::remove(tool_path(name));
        QVERIFY(program->copy_built_file(name));
    }

    // An archive made by the real builder from the sounds, in their order.
    QString make_archive(const QString& file, const std::vector<Sound>& sounds) {
        QDir made(program->folder.filePath(QStringLiteral("made")));
        made.mkpath(QStringLiteral("."));
        QStringList arguments{QStringLiteral("-o"), made.filePath(file)};
        for (const Sound& sound : sounds) {
            QFile tnf(made.filePath(sound.name + QStringLiteral(".tnf")));
            if (!tnf.open(QIODevice::WriteOnly) || tnf.write(sound.line + "\r\n") < 0)
                return {};
            arguments << tnf.fileName();
        }
        QProcess packmk;
        packmk.start(built_file(QStringLiteral("packmk")), arguments);
        if (!packmk.waitForFinished() || packmk.exitCode() != 0)
            return {};
        return made.filePath(file);
    }

    EditorWindow& editor() {
        windows().show<EditorWindow>();
        return windows().get<EditorWindow>();
    }
    // The editor's File > Archive Wizard.
    ArchiveWizard& wizard() {
        editor().archive_wizard_item->trigger();
        return windows().get<ArchiveWizard>();
    }
    // File > Load Archive, answering the chooser with path.
    void load(ArchiveWizard& form, const QString& path) {
        program->fake.file_answers.push_back(path);
        form.load_archive_item->trigger();
    }
    static QPoint centre_of(ArchiveWizard& form, int row) {
        return form.sound_list->visualItemRect(form.sound_list->item(row)).center();
    }
    // QTest keeps separate clicks from making a double click.
    static void click_row(ArchiveWizard& form, int row) {
        QTest::mouseClick(form.sound_list->viewport(), Qt::LeftButton, {}, centre_of(form, row));
    }
    // What a person's double click delivers: a click, then the double click and its release.
    static void double_click_row(ArchiveWizard& form, int row) {
        click_row(form, row);
        QTest::mouseDClick(form.sound_list->viewport(), Qt::LeftButton, {}, centre_of(form, row));
        QTest::mouseRelease(form.sound_list->viewport(), Qt::LeftButton, {}, centre_of(form, row));
    }
    static QStringList shown_values(const ArchiveWizard& form) {
        QStringList values;
        for (const QLabel* label :
             {form.start_frequency_label, form.delay_label, form.variance_label,
              form.num_notes_label, form.pause_label, form.loop_iterations_label,
              form.stagger_iterations_label, form.stagger_variance_label})
            values << label->text();
        return values;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void startsAsDesigned() {
        ArchiveWizard& form = wizard();
        QVERIFY(form.isVisible());
        QVERIFY(windows().get<EditorWindow>().isEnabled()); // not a dialog
        QCOMPARE(form.windowTitle(), QStringLiteral("TONBRIX Archive Wizard"));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool); // not in the task bar
        QCOMPARE(form.area()->size(), QSize(464, 516));
        QCOMPARE(form.sound_list->geometry(), QRect(272, 16, 177, 69));
        QCOMPARE(form.loop_frame->parentWidget(), form.sound_data_frame);
        QCOMPARE(form.main_values_frame->parentWidget(), form.area());
        QCOMPARE(form.main_values_frame->geometry(), QRect(48, 136, 401, 153));
        QCOMPARE(form.edit_button->geometry(), QRect(232, 480, 65, 25));
        QCOMPARE(form.variance_caption->text(), QStringLiteral("Variance  Factor"));
        QCOMPARE(form.sound_count_caption->text(), QStringLiteral("Number of Sounds In Archive"));
        for (QWidget* bold : std::initializer_list<QWidget*>{
                 form.archive_caption, form.archive_name_label, form.sound_caption,
                 form.main_values_frame, form.sound_data_frame, form.loop_frame})
            QVERIFY2(bold->font().bold(), qPrintable(bold->objectName()));
        for (QWidget* plain :
             std::initializer_list<QWidget*>{form.sound_name_label, form.start_frequency_label,
                                             form.normal_option, form.stagger_iterations_label})
            QVERIFY2(!plain->font().bold(), qPrintable(plain->objectName()));
        QCOMPARE(form.sound_count_label->font().pointSizeF(), 9.75);
        QCOMPARE(shown_values(form), QStringList(8, QStringLiteral("0")));
        for (QRadioButton* option : {form.ascend_option, form.descend_option, form.normal_option,
                                     form.stagger_option, form.wave_option})
            QVERIFY(!option->isEnabled());
        QVERIFY(form.normal_option->isChecked());
        QVERIFY(form.editor_watch_timer->isActive());
        QCOMPARE(form.editor_watch_timer->interval(), 500);

        QCOMPARE(form.focusWidget(), form.play_button);
        QStringList order;
        for (QWidget* w = form.play_button; order.size() < 4; w = w->nextInFocusChain())
            if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                order << w->objectName();
        QCOMPARE(order, QStringList({"Command1", "Command2", "List1", "Command1"}));

        QStringList menus;
        for (QAction* top : form.findChild<QMenuBar*>()->actions()) {
            menus << top->objectName() + QLatin1Char('=') + top->text();
            if (!top->menu())
                continue;
            for (QAction* item : top->menu()->actions()) {
                menus << item->objectName() + QLatin1Char('=') + item->text();
                if (item->menu())
                    for (QAction* sub : item->menu()->actions())
                        menus << sub->objectName() + QLatin1Char('=') + sub->text() +
                                     (sub->isEnabled() ? "" : " (disabled)");
            }
        }
        QCOMPARE(menus, QStringList({"=&File", "mnuloadarch=&Load Archive",
                                     "mnucreate=&Create Archive", "mnuexit=E&xit", "=&Edit",
                                     "mnueditsound=&Sound", "=&Play", "mnuplayall=All (disabled)",
                                     "mnuplayselected=Selected", "mnuhlp=&Help"}));
        QCOMPARE(form.play_menu->menuAction()->text(), QStringLiteral("&Play"));
    }

    void fileNameOf_data() {
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("name");
        QTest::newRow("full path") << "/home/ann/sounds/alarms.tna"
                                   << "alarms.tna";
        QTest::newRow("no separator") << "alarms.tna"
                                      << "alarms.tna";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends in a separator") << "/home/ann/"
                                             << "";
    }
    void fileNameOf() {
        QFETCH(QString, src);
        QFETCH(QString, name);
        QCOMPARE(ArchiveWizard::file_name_of(src), name);
    }

    void loadingAnArchiveListsItsSounds() {
        real_tool(QStringLiteral("packls"));
        const QString three = make_archive(QStringLiteral("three.tna"), {laser, siren, stagger});
        const QString two = make_archive(QStringLiteral("two.tna"), {coin, drip});
        QVERIFY(!three.isEmpty() && !two.isEmpty());
        ArchiveWizard& form = wizard();

        load(form, three);
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.choosers[0].title, QStringLiteral("Load An Archive"));
        QCOMPARE(program->fake.choosers[0].filter, QStringLiteral("Archive Files (*.tna)|*.tna"));
        QVERIFY(!program->fake.choosers[0].save);
        QCOMPARE(program->fake.choosers[0].folder, program->folder.path()); // the archives' folder
        QCOMPARE(program->read(tool_path("tmp/aenq")), (three + "\r\n").toUtf8());
        QCOMPARE(names_in(*form.sound_list), QStringList({"laser", "siren", "stag"}));
        QCOMPARE(form.sound_count_label->text(), QStringLiteral("3"));
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("three.tna"));
        click_row(form, 2);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("stag"));

        // The second archive replaces the list; its first name reads member file 1.
        load(form, two);
        QCOMPARE(names_in(*form.sound_list), QStringList({"coin", "drip"}));
        QCOMPARE(form.sound_count_label->text(), QStringLiteral("2"));
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("two.tna"));
        QCOMPARE(form.sound_name_label->text(),
                 QStringLiteral("stag")); // shown until another is chosen
        click_row(form, 0);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("coin"));
        QCOMPARE(form.start_frequency_label->text(), QStringLiteral("1200"));
        QVERIFY(program->fake.messages.empty());

        program->fake.file_answers.push_back(std::nullopt); // cancel: nothing changes
        form.load_archive_item->trigger();
        QCOMPARE(names_in(*form.sound_list), QStringList({"coin", "drip"}));
        QVERIFY(program->fake.messages.empty());
    }

    void samplesOpensTheWizardOnTheSampleArchive() {
        real_tool(QStringLiteral("packls"));
        QVERIFY(program->copy_built_file("samples.tna"));
        QProcess lister;
        lister.start(built_file(QStringLiteral("packls")), {built_file("samples.tna")});
        QVERIFY(lister.waitForFinished());
        const QStringList expected =
            QString::fromUtf8(lister.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!expected.isEmpty());

        editor().samples_item->trigger();
        QVERIFY(windows().is_visible<ArchiveWizard>());
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("samples.tna"));
        QCOMPARE(names_in(*form.sound_list), expected);
        QCOMPARE(form.sound_count_label->text(), QString::number(expected.size()));
        QVERIFY(program->fake.messages.empty());
    }

    // tonbrix FILE.tna opens the Archive Wizard on it, the extension in any case.
    void anArchiveNamedOnTheCommandLineOpensTheWizard() {
        real_tool(QStringLiteral("packls"));
        const QString archive = make_archive(QStringLiteral("upper.TNA"), {laser, siren});
        QVERIFY(!archive.isEmpty());
        editor().open_file(archive);
        QVERIFY(windows().is_visible<ArchiveWizard>());
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("upper.TNA"));
        QCOMPARE(names_in(*form.sound_list), QStringList({"laser", "siren"}));
        QVERIFY(program->fake.messages.empty());
        QVERIFY(program->fake.choosers.empty());
    }

    // The sample laser's variance 1.07 is shown and played as written in any locale: this
    // binary runs again under a decimal-comma one.
    void sampleLaserIsShownAndPlayedAsWritten() {
        if (qgetenv("LC_ALL") == "de_DE.UTF-8") // else that run proves nothing
            QCOMPARE(std::localeconv()->decimal_point, ",");
        real_tool(QStringLiteral("packls"));
        program->stub_tool(QStringLiteral("tonegen"));
        QVERIFY(program->copy_built_file("samples.tna"));
        editor().samples_item->trigger();
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        const int row = names_in(*form.sound_list).indexOf(QStringLiteral("laser"));
        QVERIFY(row >= 0);
        form.sound_list->scrollToItem(form.sound_list->item(row));
        click_row(form, row);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("laser"));
        QCOMPARE(form.variance_label->text(), QStringLiteral("1.07"));
        QTest::mouseClick(form.play_button, Qt::LeftButton);
        const QByteArray played = program->read(program->work_path("snd.tmp"));
        QVERIFY2(played.endsWith(" 3000          1.07\r\n"), played.constData());
        QVERIFY(program->fake.messages.empty());
    }

    // A failed listing says why and keeps the list, the count and the archive's name: an
    // empty list under the new name would pass a failure off as an empty archive.
    void listerFailuresKeepTheList_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cannot start") << "missing" << false << "cannot start packls: ";
        QTest::newRow("not an archive") << "garbage" << false << "packls: ";
        QTest::newRow("no list written") << "silent" << false << "packls left no list of sounds: ";
        QTest::newRow("samples missing") << "no samples" << true << "packls: ";
    }
    void listerFailuresKeepTheList() {
        QFETCH(QString, fault);
        QFETCH(bool, samples);
        QFETCH(QString, reason);
        real_tool(QStringLiteral("packls"));
        const QString three = make_archive(QStringLiteral("three.tna"), {laser, siren, stagger});
        ArchiveWizard& form = wizard();
        load(form, three);
        QCOMPARE(form.sound_list->count(), 3);

        QString next = program->folder.filePath(QStringLiteral("next.tna"));
        if (fault == "missing")
            QFile::remove(tool_path("packls"));
        if (fault == "garbage") {
            QFile file(next);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a zip file");
        }
        if (fault == "silent") {
            QFile::copy(three, next);
            program->stub_tool(QStringLiteral("packls"),
                               "rm -f \"$(dirname \"$0\")/tmp/flist.tmp\"");
        }
        if (samples)
            editor().samples_item->trigger();
        else
            load(form, next);

        QCOMPARE(program->fake.messages.size(), 1u);
        QVERIFY2(program->fake.last_message().startsWith(reason),
                 qPrintable(program->fake.last_message()));
        QVERIFY(!program->fake.last_message().contains('\n'));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QCOMPARE(names_in(*form.sound_list), QStringList({"laser", "siren", "stag"}));
        QCOMPARE(form.sound_count_label->text(), QStringLiteral("3"));
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("three.tna"));
        QVERIFY(form.isVisible());

        // The earlier listing is whole: a kept name still opens its sound.
        click_row(form, 2);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("stag"));
        QCOMPARE(form.stagger_variance_label->text(), QStringLiteral("2.5"));
    }

    void listIsReadFieldByField_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("cut_short");
        QTest::newRow("as packls writes it") << QByteArray("laser\r\nsiren\r\ndendofit\r\n")
                                             << QStringList{"laser", "siren"} << false;
        QTest::newRow("commas and leading blanks")
            << QByteArray("  a, b\n   c\r\n  dendofit\r\n") << QStringList{"a", "b", "c"} << false;
        QTest::newRow("nothing read after the end")
            << QByteArray("x\r\ndendofit\r\nafter\r\n") << QStringList{"x"} << false;
        QTest::newRow("an empty archive") << QByteArray("dendofit\r\n") << QStringList{} << false;
        QTest::newRow("no end line")
            << QByteArray("laser\r\nsiren\r\n") << QStringList{"laser", "siren"} << true;
        QTest::newRow("cut in a line")
            << QByteArray("laser\r\nsir") << QStringList{"laser", "sir"} << true;
    }
    void listIsReadFieldByField() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, names);
        QFETCH(bool, cut_short);
        QFile source(tool_path("list.source"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(list);
        source.close();
        program->stub_tool(QStringLiteral("packls"),
                           "cd \"$(dirname \"$0\")\" && cp list.source tmp/flist.tmp");
        ArchiveWizard& form = wizard();
        load(form, QStringLiteral("/somewhere/listed.tna"));
        QCOMPARE(names_in(*form.sound_list), names);
        QCOMPARE(form.sound_count_label->text(), QString::number(names.size()));
        QCOMPARE(form.archive_name_label->text(), QStringLiteral("listed.tna"));
        if (cut_short) {
            QCOMPARE(program->fake.messages.size(), 1u);
            QVERIFY2(program->fake.last_message().contains(
                         QStringLiteral("cut short after %1 sounds").arg(names.size())),
                     qPrintable(program->fake.last_message()));
        } else {
            QVERIFY(program->fake.messages.empty());
        }
    }

    void selectingShowsTheSound() {
        real_tool(QStringLiteral("packls"));
        ArchiveWizard& form = wizard();
        load(form, make_archive(QStringLiteral("mixed.tna"), {stagger, laser, siren}));

        click_row(form, 0);
        QCOMPARE(program->read(tool_path("tmp/tmp")), QByteArray("tmp\r\n"));
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("stag"));
        QCOMPARE(shown_values(form), QStringList({"500", "50", "3", "3", "10", "1", "4", "2.5"}));
        QVERIFY(form.stagger_option->isChecked() && form.ascend_option->isChecked());

        // A Normal sound after a Stagger one keeps the stagger values.
        click_row(form, 1);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("laser"));
        QCOMPARE(shown_values(form),
                 QStringList({"440.5", "5", "1.5", "10", "2", "0", "4", "2.5"}));
        QVERIFY(form.normal_option->isChecked() && !form.stagger_option->isChecked());

        // The keyboard selects as the mouse does.
        QTest::keyClick(form.sound_list, Qt::Key_Down);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("siren"));
        QVERIFY(form.wave_option->isChecked() && form.descend_option->isChecked());
        QCOMPARE(form.loop_iterations_label->text(), QStringLiteral("2"));
        QVERIFY(program->fake.messages.empty());
    }

    void unreadableMemberKeepsTheShownSound_data() {
        QTest::addColumn<QByteArray>("member"); // empty: the member file is missing
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QByteArray() << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("not a sound line") << QByteArray("10 5 x\r\n") << "";
    }
    void unreadableMemberKeepsTheShownSound() {
        QFETCH(QByteArray, member);
        QFETCH(QString, error);
        real_tool(QStringLiteral("packls"));
        program->stub_tool(QStringLiteral("tonegen"));
        ArchiveWizard& form = wizard();
        load(form, make_archive(QStringLiteral("two.tna"), {laser, siren}));
        click_row(form, 0);
        const QStringList shown = shown_values(form);
        QFile::remove(tool_path("tmp/2"));
        if (!member.isEmpty()) {
            QFile file(tool_path("tmp/2"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(member);
        }

        click_row(form, 1);
        QCOMPARE(program->fake.messages.size(), 1u);
        const QString message = program->fake.last_message();
        QVERIFY2(
            message.startsWith(
                QStringLiteral("Cannot read the sound siren from %1: ").arg(tool_path("tmp/2"))),
            qPrintable(message));
        QVERIFY(message.contains(error));
        QCOMPARE(shown_values(form), shown);
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("laser"));
        // The selection goes back to the sound shown, so PLAY plays what is shown.
        QCOMPARE(form.sound_list->selectedItems(),
                 QList<QListWidgetItem*>{form.sound_list->item(0)});

        // A double click on it plays nothing: its first click could not show it.
        double_click_row(form, 1);
        QCOMPARE(form.sound_list->selectedItems(),
                 QList<QListWidgetItem*>{form.sound_list->item(0)});
        QTest::qWait(100);
        QVERIFY(program->runs_of("tonegen").isEmpty());
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    void commandsNeedASelectedSound_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("EDIT") << "Command2";
        QTest::newRow("Edit > Sound") << "mnueditsound";
        QTest::newRow("PLAY") << "Command1";
        QTest::newRow("Edit > Play > Selected") << "mnuplayselected";
    }
    void commandsNeedASelectedSound() {
        QFETCH(QString, command);
        real_tool(QStringLiteral("packls"));
        program->stub_tool(QStringLiteral("tonegen"));
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        edit.start_frequency_field->setText(QStringLiteral("99"));
        load(form, make_archive(QStringLiteral("one.tna"), {siren}));
        if (auto* button = form.findChild<QPushButton*>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            form.findChild<QAction*>(command)->trigger();
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Make sure you have an archive loaded and a sound selected."));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QCOMPARE(edit.start_frequency_field->text(), QStringLiteral("99"));
        QVERIFY(edit.num_notes_field->text().isEmpty());
        QCOMPARE(edit.looping_status_label->text(), EditorWindow::looping_off());
        QTest::qWait(100);
        QVERIFY(program->runs_of("tonegen").isEmpty());
    }

    void editCopiesTheShownSound_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("ascend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stagger_menu");
        QTest::newRow("Stagger, ascending, looping")
            << 0 << QStringList{"500", "3", "3", "50", "10"} << true << "     Looping On" << true;
        QTest::newRow("Wave, descending, looping")
            << 1 << QStringList{"800", "5", "1.2", "100", "0"} << false << "     Looping On"
            << false;
        QTest::newRow("Normal, no loops") << 2 << QStringList{"440.5", "10", "1.5", "5", "2"}
                                          << true << "     Looping Off" << false;
    }
    void editCopiesTheShownSound() {
        QFETCH(int, row);
        QFETCH(QStringList, fields);
        QFETCH(bool, ascend);
        QFETCH(QString, status);
        QFETCH(bool, stagger_menu);
        real_tool(QStringLiteral("packls"));
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        edit.play_button->setEnabled(false);
        // Descend when the sound ascends and back, so that each option's handler must run.
        set_option(ascend ? edit.descend_option : edit.ascend_option, true);
        edit.looping_status_label->setText(status == EditorWindow::looping_on()
                                               ? EditorWindow::looping_off()
                                               : EditorWindow::looping_on());
        load(form, make_archive(QStringLiteral("mixed.tna"), {stagger, siren, laser}));
        click_row(form, row);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QTest::mouseClick(form.edit_button, Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(QStringList({edit.start_frequency_field->text(), edit.num_notes_field->text(),
                              edit.variance_field->text(), edit.delay_field->text(),
                              edit.pause_field->text()}),
                 fields);
        QCOMPARE(edit.ascend_option->isChecked(), ascend);
        QCOMPARE(edit.descend_option->isChecked(), !ascend);
        QCOMPARE(edit.sound().direction, ascend ? Direction::ascend : Direction::descend);
        QCOMPARE(edit.looping_status_label->text(), status);
        QCOMPARE(edit.stagger_item->isEnabled(), stagger_menu);
        QVERIFY(edit.play_button->isEnabled());
        // The loop settings stay in the wizard; Loop Options picks them up from there.
        QCOMPARE(edit.sound().loop_type, LoopType::normal);
        QCOMPARE(edit.sound().loop_iterations, Integer{0});
        QVERIFY(QTest::qWaitForWindowActive(&edit)); // edit mode brings the editor up
    }

    void playPlaysTheShownSound_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("PLAY") << "button";
        QTest::newRow("Edit > Play > Selected") << "menu";
        QTest::newRow("double click") << "double click";
    }
    void playPlaysTheShownSound() {
        QFETCH(QString, way);
        real_tool(QStringLiteral("packls"));
        program->stub_tool(QStringLiteral("tonegen"));
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        edit.sound().loop_type = LoopType::wave;
        edit.sound().loop_iterations = 3;
        load(form, make_archive(QStringLiteral("two.tna"), {stagger, laser}));
        if (way == "double click") {
            double_click_row(form, 1);
        } else {
            click_row(form, 1);
            if (way == "button")
                QTest::mouseClick(form.play_button, Qt::LeftButton);
            else
                form.play_selected_item->trigger();
        }
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(form.sound_name_label->text(), QStringLiteral("laser"));
        QCOMPARE(edit.start_frequency_field->text(), QStringLiteral("440.5"));
        // The archive's Normal type and 0 loops are shown, the sound object's are played.
        const auto played =
            parse_sound_line(program->read(program->work_path("snd.tmp")).toStdString());
        QVERIFY(played);
        QCOMPARE(*played,
                 (SoundLine{10, 5, 2, LoopType::wave, Direction::ascend, 3, 0, 0, 440.5, 1.5}));
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void closesItselfWhenTheEditorIsHidden() {
        ArchiveWizard& form = wizard();
        QTest::qWait(700); // a tick has passed with the editor visible
        QVERIFY(windows().is_present<ArchiveWizard>());
        windows().get<EditorWindow>().hide();
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<ArchiveWizard>(), 1000);
        Q_UNUSED(form);
        // Hidden, it still closes itself.
        windows().get<EditorWindow>().show();
        windows().load<ArchiveWizard>();
        windows().get<EditorWindow>().hide();
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<ArchiveWizard>(), 1000);
        QCOMPARE(program->ends, 0);
    }

    void exitWithTheWizardOpen_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("wizard's File > Exit") << "wizard";
        QTest::newRow("wizard's close box") << "close box";
        QTest::newRow("editor's Exit") << "editor";
    }
    void exitWithTheWizardOpen() {
        QFETCH(QString, way);
        ArchiveWizard& form = wizard();
        if (way == "wizard")
            form.exit_item->trigger();
        else if (way == "close box")
            press_close_box(form);
        else
            QTest::mouseClick(windows().get<EditorWindow>().exit_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveWizard>());
        QCOMPARE(program->ends, way == "editor" ? 1 : 0);
        QCOMPARE(windows().is_present<EditorWindow>(), way != "editor");
    }

    void createArchiveAndHelp() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        form.create_archive_item->trigger();
        QVERIFY(windows().is_visible<ArchiveMakeDialog>());
        QVERIFY(!form.isEnabled() && !edit.isEnabled());
        QVERIFY(!press_close_box(form)); // a disabled window's close box does nothing
        QTest::mouseClick(windows().get<ArchiveMakeDialog>().cancel_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveMakeDialog>());
        QVERIFY(form.isEnabled() && edit.isEnabled());

        form.help_item->trigger();
        QVERIFY(windows().is_visible<HelpWindow>());
        QVERIFY(program->fake.messages.empty()); // not the editor's "One moment" message
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    // Loop Options opened while the wizard shows a sound starts from that sound's loop
    // settings and disables the wizard until it closes.
    void loopOptionsCopiesTheWizardsSound_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("iterations");
        QTest::addColumn<QString>("looping_caption");
        QTest::addColumn<QString>("close_with");
        QTest::newRow("Stagger, OK") << 0 << "Option2"
                                     << "1"
                                     << "&Looping Off"
                                     << "Command1";
        QTest::newRow("Wave, CANCEL") << 1 << "Option1"
                                      << "2"
                                      << "&Looping Off"
                                      << "Command2";
        QTest::newRow("Normal, CANCEL") << 2 << "Option3"
                                        << "0"
                                        << "&Looping On"
                                        << "Command2";
    }
    void loopOptionsCopiesTheWizardsSound() {
        QFETCH(int, row);
        QFETCH(QString, selected);
        QFETCH(QString, iterations);
        QFETCH(QString, looping_caption);
        QFETCH(QString, close_with);
        real_tool(QStringLiteral("packls"));
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        load(form, make_archive(QStringLiteral("mixed.tna"), {stagger, siren, laser}));
        click_row(form, row);

        QTest::mouseClick(edit.loop_options_button, Qt::LeftButton);
        auto& loop = windows().get<LoopOptionsDialog>();
        QVERIFY(loop.isVisible());
        QVERIFY(loop.findChild<QRadioButton*>(selected)->isChecked());
        QCOMPARE(loop.iterations_field->text(), iterations);
        QCOMPARE(loop.looping_item->text(), looping_caption);
        QVERIFY(!windows()
                     .is_present<StaggerDialog>()); // a shown Stagger sound opens no Stagger dialog
        QVERIFY(!form.isEnabled() && !edit.isEnabled());

        QTest::mouseClick(loop.findChild<QPushButton*>(close_with), Qt::LeftButton);
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void staggerFromLoopOptionsLeavesTheWizardDisabled() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        QTest::mouseClick(edit.loop_options_button, Qt::LeftButton);
        auto& loop = windows().get<LoopOptionsDialog>();
        loop.stagger_item->trigger();
        auto& stagger_dialog = windows().get<StaggerDialog>();
        QVERIFY(stagger_dialog.isVisible() && !loop.isEnabled() && !form.isEnabled());
        QTest::mouseClick(stagger_dialog.ok_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(loop.isEnabled());
        QVERIFY(!form.isEnabled()); // Loop Options is still open over it
        QTest::mouseClick(loop.cancel_button, Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void aboutReenablesTheWizard() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        edit.about_item->trigger();
        QVERIFY(!form.isEnabled() && !edit.isEnabled());
        QTest::mouseClick(windows().get<AboutWindow>().ok_button, Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    // Load prepares the hidden Loop Options through its wizard branch, which disables the
    // wizard; the next dialog to close gives it back.
    void loadWhileTheWizardIsVisibleLeavesItDisabled() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        const QString file = program->folder.filePath(QStringLiteral("wave.tnf"));
        QFile tnf(file);
        QVERIFY(tnf.open(QIODevice::WriteOnly));
        tnf.write(siren.line + "\r\n");
        tnf.close();
        program->fake.file_answers.push_back(file);
        edit.load_item->trigger();
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(edit.start_frequency_field->text(), QStringLiteral("800"));
        QVERIFY(windows().is_present<LoopOptionsDialog>() &&
                !windows().is_visible<LoopOptionsDialog>());
        QVERIFY(!form.isEnabled());
        QVERIFY(edit.isEnabled());
        QTest::qWait(600);
        QVERIFY(!form.isEnabled());

        // The Stagger dialog's unload gives it back when Loop Options is not visible.
        edit.stagger_item->setEnabled(true);
        edit.stagger_item->trigger();
        QTest::mouseClick(windows().get<StaggerDialog>().cancel_button, Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }
};

QTEST_MAIN(ArchiveWizardTest)
#include "archive_wizard_test.moc"
