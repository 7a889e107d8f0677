/*
 * Operates the editor window as a user would, finding its controls by object name, and compares
 * what follows: the sound held in the window, the recorded dialogs, the play file and the runs of
 * a stub synthesizer. Qt Test calls init and cleanup around each data row, so a row starts with a
 * new ProgramFixture, whose message list and count of ends the checks rely on. Windows are reached
 * through the shared windows() registry, where get loads a missing window without showing it.
 * Tests that expect a synthesizer run install the stub tool before they play. Effects of the
 * started process are awaited with QTRY macros, while effects inside the editor are compared at
 * once.
 */
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <signal.h>

using namespace tonbrix;
using namespace tonbrix::testing;

class EditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& editor() { return shown<EditorWindow>(); }
    // Arguments follow the order of the fields in the window, which is not the order of values in
    // the play file. setText goes round the key filter, so a test can enter what typing could not:
    // "2.5" typed into delay would become "25".
    void fill(EditorWindow& form, const QString& f, const QString& n, const QString& v,
              const QString& d, const QString& p) {
        control<QLineEdit>(form, "startfreq")->setText(f);
        control<QLineEdit>(form, "numnotes")->setText(n);
        control<QLineEdit>(form, "varfactor")->setText(v);
        control<QLineEdit>(form, "delay")->setText(d);
        control<QLineEdit>(form, "pause")->setText(p);
    }

private slots:
    void initTestCase() { require_asked_locale(); }
    // A new fixture sets counters such as ends and the list of messages back, which is why tests
    // can compare them with exact numbers.
    void init() { program = std::make_unique<ProgramFixture>(); }
    // Needed although init assigns a new fixture: the assignment would build the new one before
    // destroying the old, and two would exist at once. Qt Test also calls this after a failed
    // test.
    void cleanup() { program.reset(); }

    void startsAsDesigned() {
        EditorWindow& form = editor();
        QCOMPARE(form.sound().direction, Direction::ascend);
        QCOMPARE(form.sound().loop_type, LoopType::normal);
        QVERIFY(control<QPushButton>(form, "Command1")->isEnabled());
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        QVERIFY(control<QRadioButton>(form, "Option1")->isChecked());
        // The five leading blanks belong to the caption and are compared with it.
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("     Looping Off"));
        QCOMPARE(control<QGroupBox>(form, "Frame1")->title(), QStringLiteral("Enter Sound Data"));
        QCOMPARE(control<QLineEdit>(form, "startfreq")->geometry(), QRect(160, 40, 57, 25));
        QCOMPARE(control<QPushButton>(form, "Command2")->geometry(), QRect(191, 288, 82, 25));
        QCOMPARE(form.area()->size(), QSize(337, 330));
        QVERIFY(form.windowTitle().startsWith(QStringLiteral("TONBRIX V1")));
        QCOMPARE(control<QAction>(form, "mnuopen")->shortcut(), QKeySequence(Qt::Key_F3));
        // QWidget::focusWidget tells which child has or would get the focus within its window, so
        // this holds even if the window is not active yet.
        QCOMPARE(form.focusWidget(), control<QLineEdit>(form, "startfreq"));
        QStringList order;
        QWidget* w = control<QLineEdit>(form, "startfreq");
        // The focus chain is a ring that also holds widgets Tab does not stop at, hence the test
        // of the policy. Because it is a ring, too few Tab stops would repeat names and fail the
        // comparison instead of ending the walk early. What comes after the ninth stop is not
        // compared.
        while (order.size() < 9) {
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
            w = w->nextInFocusChain();
        }
        QCOMPARE(order, QStringList({"startfreq", "numnotes", "varfactor", "delay", "pause",
                                     "loopbut", "Command1", "Command2", "Option1"}));
        QStringList menus;
        // Flattens the menus into one list: a top-level title, then its items as name=text, with
        // "-" for a separator. An item without an object name begins with "=", as "=Open &Recent"
        // does. Items within a submenu are not listed. A top-level entry must have a menu, since
        // menu() is used without a test for null.
        for (QAction* menu : form.findChild<QMenuBar*>()->actions()) {
            menus << menu->text();
            for (QAction* item : menu->menu()->actions())
                menus << (item->isSeparator()
                              ? QStringLiteral("-")
                              : item->objectName() + QLatin1Char('=') + item->text());
        }
        // The original items first, the added ones after them behind a separator, and Exit
        // last in the File menu.
        QCOMPARE(menus, QStringList({"&File",
                                     "mnuopen=&Load",
                                     "mnusave=&Save",
                                     "mnusamples=Sa&mples",
                                     "mnuarch=&Archive Wizard",
                                     "-",
                                     "mnuexport=&Export Sound\u2026",
                                     "=Open &Recent",
                                     "-",
                                     "mnuexit=E&xit",
                                     "&Edit",
                                     "mnustagger=&Stagger",
                                     "-",
                                     "mnupicture=Sound &Picture",
                                     "-",
                                     "mnuundo=&Undo",
                                     "mnuredo=&Redo",
                                     "-",
                                     "mnucopysound=&Copy Sound",
                                     "mnupastesound=P&aste Sound",
                                     "-",
                                     "mnurandom=Ra&ndom Sound",
                                     "mnumutate=&Mutate",
                                     "=&Generate",
                                     "=&Keep When Randomising",
                                     "-",
                                     "mnustop=S&top Sound",
                                     "mnuplayonchange=Play on C&hange",
                                     "&Help",
                                     "mnuhlp=&Help",
                                     "mnuabout=&About"}));
    }

    // Each row gives the field, the keys typed into it and the text that must be left, so a
    // refused key is simply absent from the third column.
    void entryFilters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letters, minus, blank refused") << "numnotes"
                                                       << "1a- 2b"
                                                       << "12";
        QTest::newRow("no point in a whole field") << "delay"
                                                   << "2.5"
                                                   << "25";
        // The leading zero stays: the filter judges single keys and does not tidy the number.
        QTest::newRow("pause digits") << "pause"
                                      << "0x9"
                                      << "09";
        // The filter does not count points. That "1.2.3" is no number is found only at Play, as
        // unconvertibleFieldIsNamed shows.
        QTest::newRow("points pass in frequency") << "startfreq"
                                                  << "1.2.3"
                                                  << "1.2.3";
        // The comma is dropped, not turned into a point: minus, comma and e go, leaving 1, 5,
        // point, 5. Were the comma converted, the result would be "1.5.5".
        QTest::newRow("variance") << "varfactor"
                                  << "-1,5e.5"
                                  << "15.5";
    }
    // After the typed text, goes on to keys that are not characters for the field: the filter must
    // let Backspace and Tab through, yet stop Ctrl+V.
    void entryFilters() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditorWindow& form = editor();
        auto* edit = control<QLineEdit>(form, field);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // Removes one character, so "12" becomes "1"; this shortened text is also what must remain
        // after the refused paste.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), shown.chopped(1));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); // paste refused as a key
        QCOMPARE(edit->text(), shown.chopped(1));
        QTest::keyClick(edit, Qt::Key_Tab); // moves on, as everywhere
        QVERIFY(form.focusWidget() != edit);
    }

    // The filter acts on keys, not on the text, so a field can hold what could not be typed. Play
    // therefore has to test the fields itself.
    void textFromCodeIsNotFiltered() {
        EditorWindow& form = editor();
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("-3"));
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("-3"));
    }

    void directionOptions() {
        EditorWindow& form = editor();
        QTest::mouseClick(control<QRadioButton>(form, "Option2"), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(form.sound().direction, Direction::descend);
        // On the button's circle, apart by more than a double click, as a person clicks.
        QTest::mouseClick(control<QRadioButton>(form, "Option1"), Qt::LeftButton, {}, QPoint(8, 8),
                          QApplication::doubleClickInterval() + 50);
        QCOMPARE(form.sound().direction, Direction::ascend);
        // A direction outside the two known values must survive in the sound until the user really
        // picks another. The 5 leaves Option1 selected, and selecting it again emits no change, so
        // nothing writes ascend over the 5.
        SoundEffect odd = form.sound();
        odd.direction = static_cast<Direction>(5);
        form.set_sound(odd);
        control<QRadioButton>(form, "Option1")->setChecked(true); // selected already: no handler
        QCOMPARE(form.sound().direction, static_cast<Direction>(5));
    }

    // Every way the sound or a field changes is announced, once, and a control that changes
    // nothing is not.
    void soundChangesAreAnnounced_data() {
        // The first column is a key for the chain of conditions in the test; a word not named
        // there falls through to the looping status. "ascend" expects 0 because Option1 is
        // selected from the start.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("announced");
        QTest::newRow("a field typed in") << "type" << 1;
        QTest::newRow("a field set from code") << "field" << 1;
        QTest::newRow("the other direction") << "descend" << 1;
        QTest::newRow("the direction selected already") << "ascend" << 0;
        QTest::newRow("the loop") << "loop" << 1;
        QTest::newRow("the stagger values") << "stagger" << 1;
        QTest::newRow("the looping status") << "status" << 0;
    }
    void soundChangesAreAnnounced() {
        QFETCH(QString, change);
        QFETCH(int, announced);
        EditorWindow& form = editor();
        // Created after the window is up, so signals sent while it was being set up are not
        // counted.
        QSignalSpy changes(&form, &EditorWindow::sound_changed);
        // Only one key is typed, since one change is to give one announcement.
        if (change == "type")
            QTest::keyClicks(control<QLineEdit>(form, "delay"), "7");
        else if (change == "field")
            control<QLineEdit>(form, "pause")->setText(QStringLiteral("3"));
        else if (change == "descend" || change == "ascend")
            control<QRadioButton>(form, change == "descend" ? "Option2" : "Option1")->click();
        else if (change == "loop")
            form.set_loop(LoopType::wave, 2);
        else if (change == "stagger")
            form.set_stagger(3, 1.5);
        else
            form.set_looping_status(true);
        // Compared without waiting: the signal has to be emitted before the changing call returns.
        QCOMPARE(changes.size(), announced);
    }

    // Asking about a window or unloading an absent one must not load it; get does. The order of
    // the questions matters: is_present comes after is_visible and after unload, so it would
    // reveal a window that either had created.
    void visibilityTestNeverCreates() {
        editor();
        QVERIFY(!windows().is_visible<ArchiveWizard>());
        QVERIFY(!windows().is_present<ArchiveWizard>());
        windows().unload<ArchiveWizard>(); // absent: nothing
        QVERIFY(!windows().is_present<ArchiveWizard>());
        windows().get<ArchiveWizard>(); // touching it loads it, hidden
        QVERIFY(windows().is_present<ArchiveWizard>());
        QVERIFY(!windows().is_visible<ArchiveWizard>());
    }

    void aboutUnderTheDisablingRule_data() {
        QTest::addColumn<bool>("wizard_open");
        QTest::newRow("editor alone") << false;
        QTest::newRow("wizard open") << true;
    }
    // While About is open, the editor and an open wizard are disabled; closing About with its
    // button enables them again. The second row shows that the rule reaches beyond the window that
    // opened it.
    void aboutUnderTheDisablingRule() {
        QFETCH(bool, wizard_open);
        EditorWindow& form = editor();
        if (wizard_open)
            windows().show<ArchiveWizard>();
        control<QAction>(form, "mnuabout")->trigger();
        // get would load a missing window hidden, so the visibility test that follows is what
        // proves that the menu item showed it.
        auto& about = windows().get<AboutWindow>();
        QVERIFY(about.isVisible());
        QCOMPARE(about.windowTitle(), QStringLiteral("About TONBRIXv1"));
        QVERIFY(control<QLabel>(about, "Label1")->text().startsWith(QStringLiteral("TONBRIX V1")));
        QCOMPARE(about.area()->size(), QSize(320, 101));
        QVERIFY(!form.isEnabled());
        if (wizard_open)
            QVERIFY(!windows().get<ArchiveWizard>().isEnabled());
        QVERIFY(!press_close_box(about)); // no control box
        QVERIFY(!press_close_box(form));  // disabled: its close box does nothing
        // The same close box ends the program when the editor is enabled, as threeWaysToEnd shows,
        // so the count must still be zero here.
        QCOMPARE(program->ends, 0);

        // This is the button in About, not the editor's Play button of the same name: object names
        // are looked up within the window given.
        QTest::mouseClick(control<QPushButton>(about, "Command1"), Qt::LeftButton);
        // Closing unloads the window rather than hiding it.
        QVERIFY(!windows().is_present<AboutWindow>());
        QVERIFY(form.isEnabled());
        if (wizard_open)
            QVERIFY(windows().get<ArchiveWizard>().isEnabled());
    }

    // F3 is the shortcut of mnuopen. Two things are looked at: the action itself must not fire,
    // and no file chooser may have been asked for.
    void disabledEditorTakesNoMenuKey() {
        EditorWindow& form = editor();
        windows().set_enabled<EditorWindow>(false);
        QSignalSpy triggered(control<QAction>(form, "mnuopen"), &QAction::triggered);
        QTest::keyClick(&form, Qt::Key_F3);
        QCOMPARE(triggered.count(), 0);
        QVERIFY(program->fake.choosers.empty());
    }

    // Disabling a window makes Qt clear the focus of the control that had it, so the editor must
    // put it back when enabled. It has to return to loopbut, which the click focused, and not to
    // varfactor, which had it before.
    void focusReturnsWhenEnabledAgain() {
        EditorWindow& form = editor();
        control<QLineEdit>(form, "varfactor")->setFocus();
        QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
        QVERIFY(!form.isEnabled());
        // The editor is enabled while the dialog still exists, so it can take the focus once the
        // dialog goes.
        windows().set_enabled<EditorWindow>(true);
        windows().unload<LoopOptionsDialog>();
        // QApplication::focusWidget is null while none of the program's windows is active, so the
        // last comparison needs this wait; the one on the form alone would not.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.focusWidget(), control<QPushButton>(form, "loopbut"));
        QCOMPARE(QApplication::focusWidget(), control<QPushButton>(form, "loopbut"));
    }

    void threeWaysToEnd_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Exit button") << "button";
        QTest::newRow("File > Exit") << "menu";
        QTest::newRow("close box") << "close";
    }
    void threeWaysToEnd() {
        QFETCH(QString, way);
        EditorWindow& form = editor();
        // One further window is shown and another only loaded by get, so ending has to unload
        // hidden windows as well as visible ones.
        windows().show<ArchiveWizard>();
        windows().get<LoopOptionsDialog>();
        if (way == "button")
            QTest::mouseClick(control<QPushButton>(form, "Command2"), Qt::LeftButton);
        else if (way == "menu")
            control<QAction>(form, "mnuexit")->trigger();
        else
            press_close_box(form);
        // Exactly one: unloading the windows in turn must not end the program a second time.
        QCOMPARE(program->ends, 1);
        for (auto id : {WindowId::Form1, WindowId::Form2, WindowId::Form4, WindowId::Form8})
            QVERIFY(!windows().is_present(id));
    }

    // Play: the fields are tested in order and stored as each passes.
    void playWritesTheLineAndStartsTheSynthesizer() {
        // Installed before Play, which would otherwise report a missing synthesizer, as
        // synthesizerFailuresAreShown does on purpose.
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = editor();
        fill(form, "440", "10", "1.5", "5", "2");
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        // Compared byte for byte, with the blanks between values and the CR LF at the end. The
        // line starts with notes, delay and pause (10, 5, 2) and ends with frequency and variance
        // (440, 1.5), unlike the order in the window.
        QCOMPARE(
            program->read(program->work_path("snd.tmp")),
            QByteArray("10            5             2              0             1      "
                       "       0             0             0            440           1.5\r\n"));
        QCOMPARE(form.sound().start_frequency, 440.0);
        QCOMPARE(form.sound().num_notes, Integer{10});
        QCOMPARE(form.sound().variance, 1.5);
        QCOMPARE(form.sound().delay, 5.0);
        QCOMPARE(form.sound().pause, 2.0);
        // The process starts on its own time, so its record may come after the click has returned.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        // A recorded run is the folder it was started in. Both sides are made canonical, because a
        // temporary folder can be reached through a symbolic link while a process reports the
        // resolved path.
        QCOMPARE(QDir(program->runs_of("tonegen").first()).canonicalPath(),
                 QDir(program->work_path({})).canonicalPath());
        // Playing does not block the editor: it is usable while the sound is heard.
        QVERIFY(form.isEnabled());
    }

    // Installed, the play file goes into the user's exchange folder and the synthesizer starts
    // there: nothing is left in the folder the editor was started from.
    void installedPlaysInTheExchangeFolder() {
        program->stub_tool(QStringLiteral("tonegen"));
        const std::filesystem::path root = std_path(program->folder.path());
        QVERIFY(QDir(program->folder.path()).mkpath(QStringLiteral("exchange")));
        // Set before the editor is shown. The last folder given is the one where the checks expect
        // both the play file and the synthesizer's working folder.
        windows().set_tool_folder(ToolFolder(root, root, root / "data", root / "exchange"));
        EditorWindow& form = editor();
        fill(form, "440", "10", "1.5", "5", "2");
        form.play_sound();
        QVERIFY(program->fake.messages.empty());
        QVERIFY(QFile::exists(program->folder.filePath(QStringLiteral("exchange/snd.tmp"))));
        // The fixture's own working folder must stay without a play file, so a copy written to
        // both places would fail here.
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        QCOMPARE(QDir(program->runs_of("tonegen").first()).canonicalPath(),
                 QDir(program->folder.filePath(QStringLiteral("exchange"))).canonicalPath());
    }

    // Fields are stored one by one until one fails. With the variance empty, 300 and 7 have
    // already reached the sound, while the delay keeps its starting 0 although "5" stands in its
    // field.
    void missingFieldKeepsWhatPassed() {
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = editor();
        fill(form, "300", "7", "", "5", "2");
        // Puts the focus away from startfreq, so that finding it there afterwards shows that the
        // message moved it.
        control<QLineEdit>(form, "pause")->setFocus();
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("You missed a field.  Please ensure all data is entered"));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        // A missing field sends the focus to the first field, not to the empty one. A field that
        // cannot be converted gets the focus itself, as the next test shows.
        QCOMPARE(form.focusWidget(), control<QLineEdit>(form, "startfreq"));
        QCOMPARE(form.sound().start_frequency, 300.0);
        QCOMPARE(form.sound().num_notes, Integer{7});
        QCOMPARE(form.sound().delay, 0.0);
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());

        // A second Play after a good one asks again.
        fill(form, "300", "7", "2", "5", "2");
        // A good Play stores a delay of 5 in the sound. When the field is then cleared, that
        // stored value must not stand in for it. The count of two is the first message and the one
        // after clearing; the good Play adds none.
        form.play_sound();
        control<QLineEdit>(form, "delay")->clear();
        form.play_sound();
        QCOMPARE(program->fake.messages.size(), 2u);
    }

    // The five texts of a row are in the order of fill's arguments, followed by the field that
    // must get the focus and the whole message.
    void unconvertibleFieldIsNamed_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const QString whole = QStringLiteral(" must be a whole number from 0 to 32767, not ");
        QTest::newRow("two points") << QStringList{"1.2.3", "5", "2", "5", "5"} << "startfreq"
                                    << "Starting Frequency must be a number such as 440 or 0.25, "
                                       "not \"1.2.3\".";
        // A lone point counts as filled in, so it gets the message about numbers, not the one
        // about a missed field.
        QTest::newRow("lone point") << QStringList{"100", "5", ".", "5", "5"} << "varfactor"
                                    << "Variance Factor must be a number such as 440 or 0.25, "
                                       "not \".\".";
        QTest::newRow("notes beyond an Integer")
            << QStringList{"100", "40000", "2", "5", "5"} << "numnotes"
            << "Number of Notes" + whole + "\"40000\".";
        // Thirteen digits go beyond 32 bits too, so a conversion that wrapped round could not pass
        // as a small valid number.
        QTest::newRow("delay beyond an Integer")
            << QStringList{"100", "5", "2", "1234567890123", "5"} << "delay"
            << "Delay" + whole + "\"1234567890123\".";
        // 32768 is the first value past the limit of 32767.
        QTest::newRow("pause beyond an Integer")
            << QStringList{"100", "5", "2", "5", "32768"} << "pause"
            << "Pause" + whole + "\"32768\".";
        // The delay must be whole although the sound holds it as a floating-point value.
        QTest::newRow("a fraction in the delay")
            << QStringList{"100", "5", "2", "2.5", "5"} << "delay"
            << "Delay" + whole + "\"2.5\".";
        // Quoted whole up to 24 characters; beyond, cut where it shows.
        QTest::newRow("a fraction far down is quoted whole")
            << QStringList{"100", "5", "2", "10.000000000000000001", "5"} << "delay"
            << "Delay" + whole + "\"10.000000000000000001\".";
        // The value has 100 characters. The message keeps a 1 and 22 zeros, 23 characters, and the
        // ellipsis makes 24.
        QTest::newRow("a long value is cut with an ellipsis")
            << QStringList{"100", "5", "2", "5", "1" + QString(99, QLatin1Char('0'))} << "pause"
            << "Pause" + whole + "\"1" + QString(22, QLatin1Char('0')) + "\u2026\".";
    }
    // The text decides, not its rounded value: "10.000000000000000001" converts to exactly 10 as a
    // double, yet it must be refused as a fraction. No play file may be written once a field has
    // failed.
    void unconvertibleFieldIsNamed() {
        QFETCH(QStringList, fields);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = editor();
        fill(form, fields[0], fields[1], fields[2], fields[3], fields[4]);
        form.play_sound();
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(form.focusWidget()->objectName(), focus);
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    // The play file is ours: never a folder, never a link planted there to another file, and
    // never in a folder others may write in.
    void playFileThatCannotBeWritten_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder where the file belongs") << "folder"
                                                         << "";
        QTest::newRow("a link planted to another file") << "link"
                                                        << "is a symbolic link";
        QTest::newRow("a working folder others may write in") << "loose folder"
                                                              << "may be written by other users";
    }
    // Sets up one fault, plays, and expects one message, no run of the synthesizer and the other
    // file unchanged. The fault is made after the editor is shown and before the fields are
    // filled.
    void playFileThatCannotBeWritten() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = editor();
        // Written in all three rows, though only the link points to it, so the comparison of its
        // content can be made without conditions.
        const QString elsewhere = program->folder.filePath(QStringLiteral("private.txt"));
        testing::write_whole_file(elsewhere, "MINE\n");
        if (fault == "folder")
            QDir().mkdir(program->work_path("snd.tmp"));
        // QFile::link takes the target first and the name of the link second. Writing through the
        // link would replace "MINE".
        if (fault == "link")
            QVERIFY(QFile::link(elsewhere, program->work_path("snd.tmp")));
        // setPermissions replaces the whole set. The owner keeps full access, so the system would
        // allow the write; the refusal has to come from the editor's own look at the permissions.
        if (fault == "loose folder")
            QVERIFY(QFile::setPermissions(program->work_path({}),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                              QFileDevice::ExeOther));
        fill(form, "440", "3", "2", "50", "0");
        form.play_sound();
        QCOMPARE(program->fake.messages.size(), 1u);
        // Named by its full path, so that the folder that failed can be told.
        QVERIFY2(program->fake.last_message().startsWith(
                     QStringLiteral("Cannot write the play file \"%1\": ")
                         .arg(program->work_path("snd.tmp"))),
                 qPrintable(program->fake.last_message()));
        QVERIFY2(program->fake.last_message().contains(reason),
                 qPrintable(program->fake.last_message()));
        QCOMPARE(program->read(elsewhere), QByteArray("MINE\n"));
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
    }

    void synthesizerFailuresAreShown() {
        EditorWindow& form = editor();
        fill(form, "440", "3", "2", "50", "0");
        form.play_sound(); // no tonegen in the tool folder
        // A missing tool is reported before play_sound returns, so this is compared without
        // waiting. The path is that of the tool folder.
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("cannot start the synthesizer %1: it is missing; reinstall TONBRIX")
                     .arg(program->folder.filePath(QStringLiteral("tonegen"))));
        // The stub now exists but fails: its line on standard error must become the message word
        // for word.
        program->stub_tool(QStringLiteral("tonegen"),
                           "echo 'tonegen: no audio device: none found' >&2; exit 1");
        form.play_sound();
        // This failure is known only after the process has run, so the comparison is repeated
        // until the new message has taken the place of the earlier one.
        QTRY_COMPARE(program->fake.last_message(),
                     QStringLiteral("tonegen: no audio device: none found"));
    }

    void newPlayStopsTheSoundStillPlaying() {
        // The shell writes its process number beside the tool, and exec then puts sleep in its
        // place under the same number. Without exec, stopping the shell could leave sleep running,
        // and the number would not tell.
        program->stub_tool(QStringLiteral("tonegen"),
                           "echo $$ >> \"$(dirname \"$0\")/tonegen.pids\"; exec sleep 30");
        EditorWindow& form = editor();
        fill(form, "440", "3", "2", "50", "0");
        // Each number ends with a newline, so the split has one empty part more than there are
        // runs: 2 parts after the first Play, 3 after the second.
        const auto pids = [this] {
            return program->read(program->folder.filePath("tonegen.pids")).split('\n');
        };
        form.play_sound();
        QTRY_COMPARE(pids().size(), 2);
        // Taken only after the wait has seen the newline, so the number is complete.
        const QByteArray first = pids().first();
        form.play_sound();
        QTRY_COMPARE(pids().size(), 3);
        // Signal 0 sends nothing and only asks whether the process exists; -1 means that it does
        // not. An ended process that its parent has not yet collected still counts as existing, so
        // the editor must have collected it by now.
        QCOMPARE(::kill(first.toInt(), 0), -1);      // the first sound is gone
        QCOMPARE(program->fake.messages.size(), 0u); // the stopped sound is no failure
    }
};

// Supplies main with a QApplication and runs the slots. As the class is defined in this source
// file, the output of moc has to be included after it.
QTEST_MAIN(EditorTest)
#include "editor_test.moc"
