/*
 * Exercises the Archive Wizard through its menus, list, buttons and timer, together with the
 * editor and the dialogs that open over it. Many tests follow one path: make_archive builds a real
 * .tna from the sound lines, load answers the fake file chooser, packls lists the members into the
 * tool folder, and a click on a row shows that member. Stubs replace packls or tonegen where a
 * test needs a fault or a record of what was played. Later tests check which windows are enabled
 * as dialogs open and close.
 */
#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/options.h"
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
#include <QSignalSpy>
#include <QTimer>

#include <cerrno>
#include <clocale>
#include <cstring>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// One member for a test archive. The name becomes the stem of the .tnf file and so the name in the
// wizard's list; the line is stored without its line end, which the code that writes the file
// adds.
struct Sound {
    QString name;
    QByteArray line; // number of notes, delay, pause, loop type, direction, loop iterations,
                     // stagger iterations, stagger variance, frequency, variance
};

// Ten notes with delay 5 and pause 2, loop type 0 (Normal), direction 1 (ascending), no loops, no
// stagger, starting at 440.5 with variance 1.5.
const Sound laser{"laser", "10,5,2,0,1,0,0,0,440.5,1.5"};
// Loop type 1 is Wave and direction 0 is descending, with 2 loop iterations, so this sound differs
// from laser in each option the wizard shows.
const Sound siren{"siren", "5,100,0,1,0,2,0,0,800,1.2"};
// Loop type 2 is Stagger: 1 loop iteration, then 4 stagger iterations with a stagger variance of
// 2.5. Of these sounds it is the one with stagger values other than 0, which makes values left
// over from it easy to spot.
const Sound stagger{"stag", "3,50,10,2,1,1,4,2.5,500,3"};
const Sound coin{"coin", "2,30,0,0,1,0,0,0,1200,2"};
const Sound drip{"drip", "4,20,5,0,0,0,0,0,300,1.1"};
const Sound wide{"wide", "3,50,10,0,1,0,0,0,1234567890123456789,1.5"}; // wider than its field

// Returns the rows from top to bottom, so comparing the result checks the order as well as the
// names.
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
        // The result is ignored because the tool may not be there yet; a stub left in place must
        // not be run instead of the built tool.
        QFile::remove(tool_path(name));
        // A failing QVERIFY in a helper returns from the helper alone: the failure is recorded,
        // but the calling test runs on.
        QVERIFY(program->copy_built_file(name));
    }

    // An archive made by the real builder from the sounds, in their order.
    QString make_archive(const QString& file, const std::vector<Sound>& sounds) {
        // The archives are made in a folder of their own, apart from the files the wizard reads
        // and writes in tmp/. mkpath also succeeds when the folder exists, so one test can make
        // several archives.
        QDir made(program->folder.filePath(QStringLiteral("made")));
        made.mkpath(QStringLiteral("."));
        // packmk gets -o, the archive's path, then the .tnf files. Their order becomes the order
        // of the list and the number of each member file: the first sound is tmp/1 once the
        // archive is loaded.
        QStringList arguments{QStringLiteral("-o"), made.filePath(file)};
        for (const Sound& sound : sounds) {
            const QString tnf = made.filePath(sound.name + QStringLiteral(".tnf"));
            testing::write_whole_file(tnf, sound.line + "\r\n");
            arguments << tnf;
        }
        QProcess packmk;
        packmk.start(built_file(QStringLiteral("packmk")), arguments);
        // An empty path tells the caller that the build failed, timed out or could not start. Exit
        // code 0 is asked for as well, since a builder can finish and still report an error.
        if (!packmk.waitForFinished() || packmk.exitCode() != 0)
            return {};
        return made.filePath(file);
    }

    EditorWindow& editor() {
        // show comes before get, so the caller has a visible editor. The wizard depends on that:
        // its timer closes it when the editor is hidden.
        windows().show<EditorWindow>();
        return windows().get<EditorWindow>();
    }
    // The editor's File > Archive Wizard.
    ArchiveWizard& wizard() {
        control<QAction>(editor(), "mnuarch")->trigger();
        return windows().get<ArchiveWizard>();
    }
    // File > Load Archive, answering the chooser with path.
    void load(ArchiveWizard& form, const QString& path) {
        // The answer is queued before the menu item is triggered, because trigger runs the handler
        // at once and the handler asks the chooser. With no answer waiting, the load would have no
        // path to work on.
        program->fake.file_answers.push_back(path);
        control<QAction>(form, "mnuloadarch")->trigger();
    }
    // The point is in the viewport's coordinates and is useful for a click when the row is
    // scrolled into view; a row further down needs scrollToItem first.
    static QPoint centre_of(ArchiveWizard& form, int row) {
        return control<QListWidget>(form, "List1")
            ->visualItemRect(control<QListWidget>(form, "List1")->item(row))
            .center();
    }
    // QTest keeps separate clicks from making a double click.
    static void click_row(ArchiveWizard& form, int row) {
        // An item view takes its mouse events on the viewport, not on the outer frame, so the
        // click is sent there with a matching position.
        QTest::mouseClick(control<QListWidget>(form, "List1")->viewport(), Qt::LeftButton, {},
                          centre_of(form, row));
    }
    // What a person's double click delivers: a click, then the double click and its release.
    static void double_click_row(ArchiveWizard& form, int row) {
        click_row(form, row);
        QTest::mouseDClick(control<QListWidget>(form, "List1")->viewport(), Qt::LeftButton, {},
                           centre_of(form, row));
        QTest::mouseRelease(control<QListWidget>(form, "List1")->viewport(), Qt::LeftButton, {},
                            centre_of(form, row));
    }
    // The order of the labels is starting frequency, delay, variance, number of notes, pause, loop
    // iterations, stagger iterations and stagger variance. It differs from the order in a sound
    // line: the line "3,50,10,2,1,1,4,2.5,500,3" comes out as 500, 50, 3, 3, 10, 1, 4, 2.5.
    static QStringList shown_values(const ArchiveWizard& form) {
        QStringList values;
        for (const QLabel* label :
             {control<QLabel>(form, "Label13"), control<QLabel>(form, "Label14"),
              control<QLabel>(form, "Label15"), control<QLabel>(form, "Label16"),
              control<QLabel>(form, "Label17"), control<QLabel>(form, "Label4"),
              control<QLabel>(form, "Label18"), control<QLabel>(form, "Label19")})
            values << label->text();
        return values;
    }

private slots:
    void initTestCase() { require_asked_locale(); }
    // A new fixture is made for each test function and each data row, so no loaded archive, queued
    // answer or recorded message reaches the next one.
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
        QCOMPARE(control<QListWidget>(form, "List1")->geometry(), QRect(272, 16, 177, 69));
        // Frame3 lies inside Frame2, while Frame1 lies directly in the window's area. The parent
        // matters for the geometry, which Qt counts from the parent's corner.
        QCOMPARE(control<QGroupBox>(form, "Frame3")->parentWidget(),
                 control<QGroupBox>(form, "Frame2"));
        QCOMPARE(control<QGroupBox>(form, "Frame1")->parentWidget(), form.area());
        QCOMPARE(control<QGroupBox>(form, "Frame1")->geometry(), QRect(48, 136, 401, 153));
        QCOMPARE(control<QPushButton>(form, "Command2")->geometry(), QRect(232, 480, 65, 25));
        QCOMPARE(control<QLabel>(form, "Label8")->text(), QStringLiteral("Variance  Factor"));
        QCOMPARE(control<QLabel>(form, "Label11")->text(),
                 QStringLiteral("Number of Sounds In Archive"));
        for (QWidget* bold : std::initializer_list<QWidget*>{
                 control<QLabel>(form, "Label22"), control<QLabel>(form, "Label23"),
                 control<QLabel>(form, "Label20"), control<QGroupBox>(form, "Frame1"),
                 control<QGroupBox>(form, "Frame2"), control<QGroupBox>(form, "Frame3")})
            QVERIFY2(bold->font().bold(), qPrintable(bold->objectName()));
        for (QWidget* plain : std::initializer_list<QWidget*>{
                 control<QLabel>(form, "Label21"), control<QLabel>(form, "Label13"),
                 control<QRadioButton>(form, "Option3"), control<QLabel>(form, "Label18")})
            QVERIFY2(!plain->font().bold(), qPrintable(plain->objectName()));
        QCOMPARE(control<QLabel>(form, "Label12")->font().pointSizeF(), 9.75);
        // Before a sound is chosen, each of the eight value labels reads 0.
        QCOMPARE(shown_values(form), QStringList(8, QStringLiteral("0")));
        // The option buttons display the loop type and direction of the chosen sound. They are
        // disabled so the user cannot change them here, yet code can still check them.
        for (QRadioButton* option :
             {control<QRadioButton>(form, "Option1"), control<QRadioButton>(form, "Option2"),
              control<QRadioButton>(form, "Option3"), control<QRadioButton>(form, "Option4"),
              control<QRadioButton>(form, "Option5")})
            QVERIFY(!option->isEnabled());
        QVERIFY(control<QRadioButton>(form, "Option3")->isChecked());
        QVERIFY(control<QTimer>(form, "Timer1")->isActive());
        QCOMPARE(control<QTimer>(form, "Timer1")->interval(), 500);

        QCOMPARE(form.focusWidget(), control<QPushButton>(form, "Command1"));
        QStringList order;
        // Walks the focus chain from Command1 and notes the widgets that are enabled and take Tab.
        // Asking for four names when three are expected makes Command1 come round again, which
        // proves that no fourth stop lies in between. The disabled option buttons drop out through
        // isEnabled.
        for (QWidget* w = control<QPushButton>(form, "Command1"); order.size() < 4;
             w = w->nextInFocusChain())
            if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                order << w->objectName();
        QCOMPARE(order, QStringList({"Command1", "Command2", "List1", "Command1"}));

        // Flattens the menu bar into lines of object name, equals sign and text, so one comparison
        // covers names, captions and order. A separator has neither name nor text and appears as a
        // bare "=". Entries one level further down also carry a mark when disabled, as "All" does.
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
        QCOMPARE(
            menus,
            QStringList({"=&File", "mnuloadarch=&Load Archive", "mnucreate=&Create Archive", "=",
                         "mnuexportall=&Export All Sounds\u2026", "mnuexit=E&xit", "=&Edit",
                         "mnueditsound=&Sound", "=&Play", "mnuplayall=All (disabled)",
                         "mnuplayselected=Selected", "=", "mnustop=S&top Sound", "mnuhlp=&Help"}));
        // The name mnuplay belongs to the QMenu, not to the action that opens it, which is why the
        // list above has "=&Play" without a name and this check looks up the menu itself.
        QCOMPARE(control<QMenu>(form, "mnuplay")->menuAction()->text(), QStringLiteral("&Play"));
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
        // file_name_of is static and works on the text alone, so no wizard is opened and the paths
        // need not exist. What follows the last separator is the name:
        // "/home/ann/sounds/alarms.tna" gives "alarms.tna", and a path ending in a separator gives
        // nothing.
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
        // The wizard hands the chosen archive to the lister through this file: the full path on
        // one line ended by CR LF.
        QCOMPARE(program->read(tool_path("tmp/aenq")), (three + "\r\n").toUtf8());
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")),
                 QStringList({"laser", "siren", "stag"}));
        QCOMPARE(control<QLabel>(form, "Label12")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("three.tna"));
        // Choosing the last sound of the first archive puts "stag" in the labels, so the checks
        // after the second load can tell kept text from new text.
        click_row(form, 2);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("stag"));

        // The second archive replaces the list; its first name reads member file 1.
        load(form, two);
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")), QStringList({"coin", "drip"}));
        QCOMPARE(control<QLabel>(form, "Label12")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("two.tna"));
        QCOMPARE(control<QLabel>(form, "Label21")->text(),
                 QStringLiteral("stag")); // shown until another is chosen
        click_row(form, 0);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("coin"));
        // Member files are numbered from 1 in each archive, so the second archive reuses the
        // numbers of the first. The frequency 1200 belongs to coin; 440.5 here would mean that
        // laser's old file had been read.
        QCOMPARE(control<QLabel>(form, "Label13")->text(), QStringLiteral("1200"));
        QVERIFY(program->fake.messages.empty());

        program->fake.file_answers.push_back(std::nullopt); // cancel: nothing changes
        control<QAction>(form, "mnuloadarch")->trigger();
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")), QStringList({"coin", "drip"}));
        QVERIFY(program->fake.messages.empty());
    }

    void samplesOpensTheWizardOnTheSampleArchive() {
        real_tool(QStringLiteral("packls"));
        QVERIFY(program->copy_built_file("samples.tna"));
        QProcess lister;
        // The expected names come from running the built packls directly on the same archive, so
        // the test holds whatever sounds the sample archive contains.
        lister.start(built_file(QStringLiteral("packls")), {built_file("samples.tna")});
        QVERIFY(lister.waitForFinished());
        // The output ends each name with a newline; skipping empty parts drops the empty piece
        // after the last one, which would otherwise count as a sound.
        const QStringList expected =
            QString::fromUtf8(lister.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!expected.isEmpty());

        control<QAction>(editor(), "mnusamples")->trigger();
        QVERIFY(windows().is_visible<ArchiveWizard>());
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("samples.tna"));
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")), expected);
        // The count shown must agree with the lister as well as with the rows, since it is a label
        // of its own.
        QCOMPARE(control<QLabel>(form, "Label12")->text(), QString::number(expected.size()));
        QVERIFY(program->fake.messages.empty());
    }

    // tonbrix FILE.tna opens the Archive Wizard on it, the extension in any case.
    void anArchiveNamedOnTheCommandLineOpensTheWizard() {
        real_tool(QStringLiteral("packls"));
        const QString archive = make_archive(QStringLiteral("upper.TNA"), {laser, siren});
        QVERIFY(!archive.isEmpty());
        // Calls the editor's open_file directly with the path. The name ends in .TNA in capitals,
        // so a comparison that minds the case would not take it for an archive.
        editor().open_file(archive);
        QVERIFY(windows().is_visible<ArchiveWizard>());
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("upper.TNA"));
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")), QStringList({"laser", "siren"}));
        QVERIFY(program->fake.messages.empty());
        // The path was given, so no file chooser may appear.
        QVERIFY(program->fake.choosers.empty());
    }

    // The sample laser's variance 1.07 is shown and played as written in any locale: this
    // binary runs again under a decimal-comma one.
    void sampleLaserIsShownAndPlayedAsWrittenAndNamed() {
        // QCOMPARE on two char pointers compares the text, not the addresses. In the German run
        // the C library must really use a comma, or a number formatted with the locale would look
        // right by chance.
        if (qgetenv("LC_ALL") == "de_DE.UTF-8") // else that run proves nothing
            QCOMPARE(std::localeconv()->decimal_point, ",");
        real_tool(QStringLiteral("packls"));
        // It notes the name it is told to give the stream.
        program->stub_tool(QStringLiteral("tonegen"),
                           "printf '%s' \"$TONBRIX_SOUND_NAME\" > \"$(dirname \"$0\")/stream\"");
        QVERIFY(program->copy_built_file("samples.tna"));
        control<QAction>(editor(), "mnusamples")->trigger();
        ArchiveWizard& form = windows().get<ArchiveWizard>();
        // The row is looked up by name, as the place of laser in the sample archive is not fixed
        // here; indexOf gives -1 when the name is absent.
        const int row =
            names_in(*control<QListWidget>(form, "List1")).indexOf(QStringLiteral("laser"));
        QVERIFY(row >= 0);
        // The list is low and shows few rows at once. Without this, the centre of a row further
        // down would lie outside the viewport and the click would miss it.
        control<QListWidget>(form, "List1")
            ->scrollToItem(control<QListWidget>(form, "List1")->item(row));
        click_row(form, row);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));
        QCOMPARE(control<QLabel>(form, "Label15")->text(), QStringLiteral("1.07"));
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        const QByteArray played = program->read(program->work_path("snd.tmp"));
        // The line ends with the starting frequency and then the variance. Both must have come
        // through shown text and back unchanged: "1,07" or a rounded value would fail here.
        QVERIFY2(played.endsWith(" 3000          1.07\r\n"), played.constData());
        QVERIFY(program->fake.messages.empty());
        // The stream is named after the archive's sound.
        QTRY_COMPARE(program->read(program->folder.filePath(QStringLiteral("stream"))),
                     QByteArray("laser"));
    }

    // A failed listing says why and keeps the list, the count and the archive's name: an
    // empty list under the new name would pass a failure off as an empty archive.
    void listerFailuresKeepTheList_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cannot start") << "missing" << false << "cannot start the archive lister ";
        // The lister does start for this row, so the reason begins with its own name; a lister
        // that cannot be started is reported in the wizard's words instead.
        QTest::newRow("not an archive") << "garbage" << false << "packls: ";
        QTest::newRow("no list written") << "silent" << false << "packls left no list of sounds: ";
        QTest::newRow("a link in the list's place")
            << "linked" << false << "packls left no list of sounds: ";
        QTest::newRow("samples missing") << "no samples" << true << "packls: ";
    }
    void listerFailuresKeepTheList() {
        QFETCH(QString, fault);
        QFETCH(bool, samples);
        QFETCH(QString, reason);
        real_tool(QStringLiteral("packls"));
        const QString three = make_archive(QStringLiteral("three.tna"), {laser, siren, stagger});
        ArchiveWizard& form = wizard();
        // A good load comes first, so there is a list, a count and a name that the failing load
        // could wrongly replace.
        load(form, three);
        QCOMPARE(control<QListWidget>(form, "List1")->count(), 3);

        // For the row "missing" this path is never created: the lister is gone, so its failure to
        // start is what gets reported. The other rows that load it put a file there first.
        QString next = program->folder.filePath(QStringLiteral("next.tna"));
        if (fault == "missing")
            QFile::remove(tool_path("packls"));
        if (fault == "garbage")
            testing::write_whole_file(next, "not a zip file");
        // The stub ends without error but removes flist.tmp, including the one left by the first
        // load. The wizard must notice the absent list instead of relying on the exit code.
        if (fault == "silent") {
            QFile::copy(three, next);
            program->stub_tool(QStringLiteral("packls"),
                               "rm -f \"$(dirname \"$0\")/tmp/flist.tmp\"");
        }
        if (fault == "linked") {
            QFile::copy(three, next);
            // The planted file is a well-formed list with its end line. If the wizard followed the
            // link, "planted" would appear as a sound, so an unchanged list proves that the link
            // itself was refused.
            testing::write_whole_file(tool_path("list.source"), "planted\r\ndendofit\r\n");
            // The link's target is taken from the folder of the link, tmp/, so ../list.source
            // leads to the file in the tool folder. The f in -sf lets it replace the list from the
            // first load.
            program->stub_tool(QStringLiteral("packls"),
                               "cd \"$(dirname \"$0\")\" && ln -sf ../list.source tmp/flist.tmp");
        }
        if (samples)
            control<QAction>(editor(), "mnusamples")->trigger();
        else
            load(form, next);

        QCOMPARE(program->fake.messages.size(), 1u);
        QVERIFY2(program->fake.last_message().startsWith(reason),
                 qPrintable(program->fake.last_message()));
        // Whatever the lister printed must arrive as one line of message text.
        QVERIFY(!program->fake.last_message().contains('\n'));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")),
                 QStringList({"laser", "siren", "stag"}));
        QCOMPARE(control<QLabel>(form, "Label12")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("three.tna"));
        QVERIFY(form.isVisible());

        // The earlier listing is whole: a kept name still opens its sound.
        click_row(form, 2);
        // Still one message: the click on the kept row added none. Its member file is the third
        // from the first load, with stagger variance 2.5.
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("stag"));
        QCOMPARE(control<QLabel>(form, "Label19")->text(), QStringLiteral("2.5"));
    }

    void listIsReadFieldByField_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("cut_short");
        // The word dendofit marks the end of the list and is not a sound, so these three lines
        // give two names.
        QTest::newRow("as packls writes it") << QByteArray("laser\r\nsiren\r\ndendofit\r\n")
                                             << QStringList{"laser", "siren"} << false;
        // A comma ends a field just as a line end does, and blanks before a field are dropped: "
        // a, b" gives a and b, and the marker is still recognised after its own leading blanks.
        QTest::newRow("commas and leading blanks")
            << QByteArray("  a, b\n   c\r\n  dendofit\r\n") << QStringList{"a", "b", "c"} << false;
        QTest::newRow("nothing read after the end")
            << QByteArray("x\r\ndendofit\r\nafter\r\n") << QStringList{"x"} << false;
        QTest::newRow("an empty archive") << QByteArray("dendofit\r\n") << QStringList{} << false;
        // Without the end marker the wizard cannot know that the list is complete. It keeps the
        // names it has read and warns, so the user still gets the sounds.
        QTest::newRow("no end line")
            << QByteArray("laser\r\nsiren\r\n") << QStringList{"laser", "siren"} << true;
        // The last field counts even without a line end: "sir" becomes a row, and the warning
        // speaks of 2 sounds.
        QTest::newRow("cut in a line")
            << QByteArray("laser\r\nsir") << QStringList{"laser", "sir"} << true;
    }
    void listIsReadFieldByField() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, names);
        QFETCH(bool, cut_short);
        testing::write_whole_file(tool_path("list.source"), list);
        // The stub copies the prepared bytes into the place of the lister's output, so the reader
        // is tested on lists that packls itself might not write.
        program->stub_tool(QStringLiteral("packls"),
                           "cd \"$(dirname \"$0\")\" && cp list.source tmp/flist.tmp");
        ArchiveWizard& form = wizard();
        // The stub ignores the archive, so the path need not exist; its last part still supplies
        // the name shown.
        load(form, QStringLiteral("/somewhere/listed.tna"));
        QCOMPARE(names_in(*control<QListWidget>(form, "List1")), names);
        QCOMPARE(control<QLabel>(form, "Label12")->text(), QString::number(names.size()));
        QCOMPARE(control<QLabel>(form, "Label23")->text(), QStringLiteral("listed.tna"));
        if (cut_short) {
            QCOMPARE(program->fake.messages.size(), 1u);
            // The count in the warning is the number of names read, 2 in both rows that are cut
            // short, and the label shows the same number.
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
        // Choosing a sound also writes this marker file, whose whole content is the word tmp and a
        // line end.
        QCOMPARE(program->read(tool_path("tmp/tmp")), QByteArray("tmp\r\n"));
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("stag"));
        QCOMPARE(shown_values(form), QStringList({"500", "50", "3", "3", "10", "1", "4", "2.5"}));
        // Option4 stands for Stagger and Option1 for ascending. The two buttons are checked at
        // once, so loop type and direction must be separate groups.
        QVERIFY(control<QRadioButton>(form, "Option4")->isChecked() &&
                control<QRadioButton>(form, "Option1")->isChecked());

        // A Normal sound after a Stagger one keeps the stagger values.
        click_row(form, 1);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));
        // The first six values are laser's own. The last two, 4 and 2.5, are still those of stag,
        // although laser's line holds 0 for both: they are written when the chosen sound is a
        // Stagger one.
        QCOMPARE(shown_values(form),
                 QStringList({"440.5", "5", "1.5", "10", "2", "0", "4", "2.5"}));
        QVERIFY(control<QRadioButton>(form, "Option3")->isChecked() &&
                !control<QRadioButton>(form, "Option4")->isChecked());

        // The keyboard selects as the mouse does.
        QTest::keyClick(control<QListWidget>(form, "List1"), Qt::Key_Down);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("siren"));
        // Option5 stands for Wave and Option2 for descending, as siren's type 1 and direction 0
        // ask.
        QVERIFY(control<QRadioButton>(form, "Option5")->isChecked() &&
                control<QRadioButton>(form, "Option2")->isChecked());
        QCOMPARE(control<QLabel>(form, "Label4")->text(), QStringLiteral("2"));
        QVERIFY(program->fake.messages.empty());
    }

    void unreadableMemberKeepsTheShownSound_data() {
        QTest::addColumn<QByteArray>("member"); // empty: the member file is missing
        QTest::addColumn<QString>("error");
        // The reason is taken from strerror, so the row matches the system's own wording in
        // whatever language the run uses.
        QTest::newRow("missing") << QByteArray() << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("not a sound line") << QByteArray("10 5 x\r\n") << "";
        // The marker "->" is not written to a file: the test body turns it into a link in the
        // member's place.
        QTest::newRow("a link to a sound elsewhere")
            << QByteArray("->") << "is a symbolic link, not a regular file";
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
        // Rows count from 0 and member files from 1, so siren in row 1 is read from tmp/2. It is
        // removed first in each row of data, then replaced by a link or by other bytes, or left
        // missing.
        QFile::remove(tool_path("tmp/2"));
        // The link leads to a copy of laser's good member file. Following it would succeed and
        // show a sound, so the refusal must come from the link itself and not from the content.
        if (member == "->")
            QVERIFY(QFile::copy(tool_path("tmp/1"), tool_path("elsewhere.tnf")) &&
                    QFile::link(tool_path("elsewhere.tnf"), tool_path("tmp/2")));
        else if (!member.isEmpty())
            testing::write_whole_file(tool_path("tmp/2"), member);

        click_row(form, 1);
        QCOMPARE(program->fake.messages.size(), 1u);
        const QString message = program->fake.last_message();
        QVERIFY2(
            message.startsWith(
                QStringLiteral("Cannot read the sound siren from %1: ").arg(tool_path("tmp/2"))),
            qPrintable(message));
        QVERIFY(message.contains(error));
        // The values are compared with those taken before the click: a member that fails halfway
        // must not leave a mix of old and new values.
        QCOMPARE(shown_values(form), shown);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));
        // The selection goes back to the sound shown, so PLAY plays what is shown.
        QCOMPARE(control<QListWidget>(form, "List1")->selectedItems(),
                 QList<QListWidgetItem*>{control<QListWidget>(form, "List1")->item(0)});

        // A double click on it plays nothing: its first click could not show it.
        double_click_row(form, 1);
        QCOMPARE(control<QListWidget>(form, "List1")->selectedItems(),
                 QList<QListWidgetItem*>{control<QListWidget>(form, "List1")->item(0)});
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(100);
        // The selection has gone back to laser, so a double click that played the selection
        // regardless would start the player with the wrong sound. Neither a run nor a play file
        // may exist.
        QVERIFY(program->runs_of("tonegen").isEmpty());
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    // With no sound selected each says so and copies nothing; PLAY then plays the editor's own
    // sound.
    void commandsNeedASelectedSound_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("plays");
        QTest::newRow("EDIT") << "Command2" << false;
        QTest::newRow("Edit > Sound") << "mnueditsound" << false;
        QTest::newRow("PLAY") << "Command1" << true;
        QTest::newRow("Edit > Play > Selected") << "mnuplayselected" << true;
    }
    void commandsNeedASelectedSound() {
        QFETCH(QString, command);
        QFETCH(bool, plays);
        real_tool(QStringLiteral("packls"));
        program->stub_tool(QStringLiteral("tonegen"));
        ArchiveWizard& form = wizard();
        EditorWindow& edit = fill_sound_fields(windows().get<EditorWindow>());
        // The editor's sound is noted before the command, so that a command that copies something
        // over it shows up in the later comparison.
        const std::string typed = edit.sound_line();
        load(form, make_archive(QStringLiteral("one.tna"), {siren}));
        // A command is either a button or a menu item. findChild gives null when no button has the
        // name, and the item is triggered instead.
        if (auto* button = form.findChild<QPushButton*>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            control<QAction>(form, command)->trigger();
        QCOMPARE(program->fake.messages.size(), 1u);
        // The same message serves both cases, no archive loaded and no sound selected; here the
        // archive is loaded and the selection is what is lacking.
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Make sure you have an archive loaded and a sound selected."));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(edit.sound_line(), typed);
        QCOMPARE(control<QLabel>(edit, "Label6")->text(), EditorWindow::looping_off());
        if (plays) {
            // The play commands go on after the warning. As nothing was copied from the wizard,
            // the file to play equals the editor's own line.
            QCOMPARE(program->read(program->work_path("snd.tmp")),
                     QByteArray(edit.sound_line().c_str()));
            QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        } else {
            // Nothing more may come within a while: the wait is the test.
            QTest::qWait(100);
            QVERIFY(program->runs_of("tonegen").isEmpty());
            QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
        }
    }

    // Each click runs the steps again, also one on the sound already selected: the marker is
    // written and the member file read again.
    void everyClickShowsTheSound() {
        real_tool(QStringLiteral("packls"));
        ArchiveWizard& form = wizard();
        load(form, make_archive(QStringLiteral("two.tna"), {laser, siren}));
        click_row(form, 0);
        QCOMPARE(control<QLabel>(form, "Label13")->text(), QStringLiteral("440.5"));
        // The marker and the member file are changed behind the wizard's back, so the next click
        // passes if it really does the work again.
        QVERIFY(QFile::remove(tool_path("tmp/tmp")));
        testing::write_whole_file(tool_path("tmp/1"), coin.line + "\r\n");

        click_row(form, 0);
        QCOMPARE(program->read(tool_path("tmp/tmp")), QByteArray("tmp\r\n"));
        QCOMPARE(control<QLabel>(form, "Label13")->text(), QStringLiteral("1200"));
        // The name still reads laser while the frequency is coin's 1200: the name comes from the
        // list, the values from the member file read at this click.
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));

        // A click that changes the selection shows its sound once: one message, not two.
        QFile::remove(tool_path("tmp/2"));
        click_row(form, 1);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));
    }

    void editCopiesTheShownSound_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("ascend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stagger_menu");
        // The fields are starting frequency, number of notes, variance factor, delay and pause.
        // For stag's line "3,50,10,2,1,1,4,2.5,500,3" that is 500, 3, 3, 50 and 10. The stagger
        // menu is enabled for this row alone, as the others are of type Wave or Normal.
        QTest::newRow("Stagger, ascending, looping")
            << 0 << QStringList{"500", "3", "3", "50", "10"} << true << "     Looping On" << true;
        QTest::newRow("Wave, descending, looping")
            << 1 << QStringList{"800", "5", "1.2", "100", "0"} << false << "     Looping On"
            << false;
        QTest::newRow("Normal, no loops") << 2 << QStringList{"440.5", "10", "1.5", "5", "2"}
                                          << true << "     Looping Off" << false;
        // 1234567890123456789 is shown with 15 significant digits, hence 1.23456789012346E+18: the
        // digits after ...2345 are 6789 and round it up to ...2346.
        QTest::newRow("a value wider than its field")
            << 3 << QStringList{"1.23456789012346E+18", "3", "1.5", "50", "10"} << true
            << "     Looping Off" << false;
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
        // The button is disabled beforehand, so finding it enabled later proves that the EDIT
        // command enabled it.
        control<QPushButton>(edit, "Command1")->setEnabled(false);
        // Descend when the sound ascends and back, so that each option's handler must run.
        set_option(ascend ? control<QRadioButton>(edit, "Option2")
                          : control<QRadioButton>(edit, "Option1"),
                   true);
        // The status starts as the opposite of what is expected, for the same reason as the
        // options above: a command that leaves it alone would fail.
        control<QLabel>(edit, "Label6")
            ->setText(status == EditorWindow::looping_on() ? EditorWindow::looping_off()
                                                           : EditorWindow::looping_on());
        load(form, make_archive(QStringLiteral("mixed.tna"), {stagger, siren, laser, wide}));
        click_row(form, row);
        // The wizard is made the active window first. Otherwise the editor might be active
        // already, and the last check would prove nothing.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        QTest::mouseClick(control<QPushButton>(form, "Command2"), Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(QStringList({control<QLineEdit>(edit, "startfreq")->text(),
                              control<QLineEdit>(edit, "numnotes")->text(),
                              control<QLineEdit>(edit, "varfactor")->text(),
                              control<QLineEdit>(edit, "delay")->text(),
                              control<QLineEdit>(edit, "pause")->text()}),
                 fields);
        // With the cursor at 0, a value too wide for its field shows its leading digits. A cursor
        // left at the end would scroll them out of sight and show the exponent instead.
        for (const char* name : {"startfreq", "numnotes", "varfactor", "delay", "pause"})
            QVERIFY2(control<QLineEdit>(edit, name)->cursorPosition() == 0, name); // its start
        QCOMPARE(control<QRadioButton>(edit, "Option1")->isChecked(), ascend);
        QCOMPARE(control<QRadioButton>(edit, "Option2")->isChecked(), !ascend);
        // The buttons and the sound object are checked separately, since the object follows
        // through the option's handler and could lag behind what is shown.
        QCOMPARE(edit.sound().direction, ascend ? Direction::ascend : Direction::descend);
        QCOMPARE(control<QLabel>(edit, "Label6")->text(), status);
        QCOMPARE(control<QAction>(edit, "mnustagger")->isEnabled(), stagger_menu);
        QVERIFY(control<QPushButton>(edit, "Command1")->isEnabled());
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
        // Wave with 3 loops differs from the Normal type and 0 loops of laser, so the played line
        // reveals which of the two sources its loop settings came from.
        edit.set_loop(LoopType::wave, 3);
        load(form, make_archive(QStringLiteral("two.tna"), {stagger, laser}));
        if (way == "double click") {
            // The double click includes the first click that selects and shows the sound, so this
            // way needs no separate click_row.
            double_click_row(form, 1);
        } else {
            click_row(form, 1);
            if (way == "button")
                QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
            else
                control<QAction>(form, "mnuplayselected")->trigger();
        }
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(control<QLabel>(form, "Label21")->text(), QStringLiteral("laser"));
        QCOMPARE(control<QLineEdit>(edit, "startfreq")->text(), QStringLiteral("440.5"));
        // The archive's Normal type and 0 loops are shown, the sound object's are played.
        const auto played =
            parse_sound_line(program->read(program->work_path("snd.tmp")).toStdString());
        QVERIFY(played);
        // Ten notes, delay 5, pause 2, ascending, 440.5 and 1.5 come from laser; Wave and 3 come
        // from set_loop above. The stagger values stay 0, although the archive also holds stag,
        // because stag was never chosen.
        QCOMPARE(*played,
                 (SoundLine{10, 5, 2, LoopType::wave, Direction::ascend, 3, 0, 0, 440.5, 1.5}));
        // Exactly one run: a double click must not start the player for its first click as well.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void closesItselfWhenTheEditorIsHidden() {
        ArchiveWizard& form = wizard();
        QSignalSpy ticks(control<QTimer>(form, "Timer1"), &QTimer::timeout);
        // The spy is made before the wait, so it counts real ticks. One with the editor visible
        // must leave the wizard open.
        QTRY_VERIFY(ticks.count() >= 1); // a tick has passed with the editor visible
        QVERIFY(windows().is_present<ArchiveWizard>());
        windows().get<EditorWindow>().hide();
        // The timer's interval is 500 ms, so a limit of 1000 ms gives it two intervals to notice
        // the hidden editor.
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<ArchiveWizard>(), 1000);
        // Hidden, it still closes itself.
        windows().get<EditorWindow>().show();
        // load creates the wizard without showing it, so the timer must run from loading on and
        // not from the first showing.
        windows().load<ArchiveWizard>();
        windows().get<EditorWindow>().hide();
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<ArchiveWizard>(), 1000);
        // Closing the wizard this way does not end the program.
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
            control<QAction>(form, "mnuexit")->trigger();
        else if (way == "close box")
            press_close_box(form);
        else
            QTest::mouseClick(control<QPushButton>(windows().get<EditorWindow>(), "Command2"),
                              Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveWizard>());
        // Leaving through the wizard closes the wizard and keeps the editor; the editor's Exit
        // ends the program once and takes both windows with it.
        QCOMPARE(program->ends, way == "editor" ? 1 : 0);
        QCOMPARE(windows().is_present<EditorWindow>(), way != "editor");
    }

    void createArchiveAndHelp() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        control<QAction>(form, "mnucreate")->trigger();
        QVERIFY(windows().is_visible<ArchiveMakeDialog>());
        QVERIFY(!form.isEnabled() && !edit.isEnabled());
        // The Archive Make dialog has disabled the wizard, and this keeps the wizard from being
        // closed beneath it.
        QVERIFY(!press_close_box(form)); // a disabled window's close box does nothing
        QTest::mouseClick(control<QPushButton>(windows().get<ArchiveMakeDialog>(), "Command2"),
                          Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveMakeDialog>());
        QVERIFY(form.isEnabled() && edit.isEnabled());

        control<QAction>(form, "mnuhlp")->trigger();
        QVERIFY(windows().is_visible<HelpWindow>());
        // The wizard has its own way to the help window, which shows no message and leaves both
        // windows enabled.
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
        // In Loop Options Option2 is Stagger, Option1 is Wave and Option3 is Normal, numbered
        // differently from the wizard's options. The iterations 1, 2 and 0 are those of stag,
        // siren and laser. The looping item reads "Looping Off" for the two sounds that loop and
        // "Looping On" for the one that does not.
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

        // Loop Options is opened from the editor's button, not from the wizard; that the wizard is
        // visible and shows a sound is what makes it the source.
        QTest::mouseClick(control<QPushButton>(edit, "loopbut"), Qt::LeftButton);
        auto& loop = windows().get<LoopOptionsDialog>();
        QVERIFY(loop.isVisible());
        QVERIFY(control<QRadioButton>(loop, selected)->isChecked());
        QCOMPARE(control<QLineEdit>(loop, "Text1")->text(), iterations);
        QCOMPARE(control<QAction>(loop, "mnulooping")->text(), looping_caption);
        QVERIFY(!windows()
                     .is_present<StaggerDialog>()); // a shown Stagger sound opens no Stagger dialog
        QVERIFY(!form.isEnabled() && !edit.isEnabled());

        QTest::mouseClick(control<QPushButton>(loop, close_with), Qt::LeftButton);
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        // OK and CANCEL must both give back the two windows, so the rows use one or the other.
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void staggerFromLoopOptionsLeavesTheWizardDisabled() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        QTest::mouseClick(control<QPushButton>(edit, "loopbut"), Qt::LeftButton);
        auto& loop = windows().get<LoopOptionsDialog>();
        // Three levels are now open: Stagger over Loop Options over the wizard. Each one disables
        // what lies beneath, and closing gives back one level at a time.
        control<QAction>(loop, "mnustagger")->trigger();
        auto& stagger_dialog = windows().get<StaggerDialog>();
        QVERIFY(stagger_dialog.isVisible() && !loop.isEnabled() && !form.isEnabled());
        // OK passes without typing because loading the dialog has filled both fields from the
        // editor's sound.
        QTest::mouseClick(control<QPushButton>(stagger_dialog, "Command1"), Qt::LeftButton);
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(loop.isEnabled());
        QVERIFY(!form.isEnabled()); // Loop Options is still open over it
        QTest::mouseClick(control<QPushButton>(loop, "Command2"), Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    void aboutReenablesTheWizard() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        // About is opened from the editor, yet it must disable the wizard too and give back both
        // when its button is clicked.
        control<QAction>(edit, "mnuabout")->trigger();
        QVERIFY(!form.isEnabled() && !edit.isEnabled());
        QTest::mouseClick(control<QPushButton>(windows().get<AboutWindow>(), "Command1"),
                          Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }

    // Load prepares the hidden Loop Options through its wizard branch, which disables the
    // wizard; the next dialog to close gives it back.
    void loadWhileTheWizardIsVisibleLeavesItDisabled() {
        ArchiveWizard& form = wizard();
        EditorWindow& edit = windows().get<EditorWindow>();
        const QString file = program->folder.filePath(QStringLiteral("wave.tnf"));
        // A Wave sound is loaded as a plain .tnf through the editor's own Open item, so the wizard
        // plays no part except by being visible.
        testing::write_whole_file(file, siren.line + "\r\n");
        program->fake.file_answers.push_back(file);
        control<QAction>(edit, "mnuopen")->trigger();
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(control<QLineEdit>(edit, "startfreq")->text(), QStringLiteral("800"));
        // Loop Options exists but was not shown, so there is no button of its own by which the
        // user could close it and free the wizard.
        QVERIFY(windows().is_present<LoopOptionsDialog>() &&
                !windows().is_visible<LoopOptionsDialog>());
        QVERIFY(!form.isEnabled());
        QVERIFY(edit.isEnabled());
        // Nor does the wizard's tick give it back.
        QSignalSpy ticks(control<QTimer>(form, "Timer1"), &QTimer::timeout);
        // Waiting for a tick rules out that the timer's handler, which does run here, enables the
        // wizard as a side effect.
        QTRY_VERIFY(ticks.count() >= 1);
        QVERIFY(!form.isEnabled());

        // The Stagger dialog's unload gives it back when Loop Options is not visible.
        control<QAction>(edit, "mnustagger")->setEnabled(true);
        control<QAction>(edit, "mnustagger")->trigger();
        // Cancel enables the editor itself, as Loop Options is not visible; the wizard is then
        // enabled when the dialog unloads. Both steps are needed for the check that follows.
        QTest::mouseClick(control<QPushButton>(windows().get<StaggerDialog>(), "Command2"),
                          Qt::LeftButton);
        QVERIFY(form.isEnabled() && edit.isEnabled());
    }
};

// Supplies main for this test program. The moc output is included after it because the Q_OBJECT
// class is defined in this .cpp and not in a header.
QTEST_MAIN(ArchiveWizardTest)
#include "archive_wizard_test.moc"
