// The Loop Options and Stagger dialogs, which open one another and share the editor's sound.
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// Walks the focus chain from first and collects the object names of enabled widgets whose focus
// policy includes Tab. The chain is circular, so a count above the number of stops comes round to
// the start again. The loop ends only when count names are collected, so at least one widget in
// the chain must qualify. Visibility is not looked at.
QStringList tab_stops(QWidget* first, int count) {
    QStringList order;
    for (QWidget* w = first; order.size() < count; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            order << w->objectName();
    return order;
}

// Flattens the menu bar into "name=text" strings, each menu followed by its own items, so that one
// comparison covers names, captions, order and nesting. For a menu the name comes from the QMenu
// and the text from the action that shows it, as in "mnustagopts=&Options". Each action on the bar
// must own a menu, since it is dereferenced unchecked.
QStringList menu_items(QWidget& window) {
    QStringList items;
    for (QAction* menu : window.findChild<QMenuBar*>()->actions()) {
        items << menu->menu()->objectName() + QLatin1Char('=') + menu->text();
        for (QAction* item : menu->menu()->actions())
            items << item->objectName() + QLatin1Char('=') + item->text();
    }
    return items;
}

// Without an explicit position QTest clicks the middle of the widget, about (80, 20) for Option3
// at 161 by 41, instead of the circle. The delay is the system's double click interval plus a
// margin: an interval of 400 ms gives 450 ms.
void click_option(QRadioButton* option) {
    // On the circle, apart from any earlier click by more than a double click.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, 8),
                      QApplication::doubleClickInterval() + 50);
}

} // namespace

// Runs each test against its own ProgramFixture, drives the real windows through their controls,
// found by object name, and then checks the widgets, the editor's sound and the messages recorded
// in program->fake. The two open_ helpers are in the plain private section because QtTest runs
// private slots as tests. While a dialog is open, the window that opened it is disabled, and many
// checks read that state to tell which window has control.
class LoopDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    // Looks the window up on every call instead of keeping a reference, as each test has its own
    // fixture. Some tests call it before the editor is shown, to prepare the sound that a dialog
    // will open on.
    EditorWindow& editor() { return windows().get<EditorWindow>(); }

    // The editor shown, then Loop Options opened from its button.
    LoopOptionsDialog& open_loop_options() {
        windows().show<EditorWindow>();
        // The result is dropped because QVERIFY leaves the function with a plain return, which
        // does not compile in a function that returns a reference. A wait that times out is
        // therefore not reported here; it can only show up in the caller's own checks.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&editor());
        // The click returns while Loop Options is still open, which is what lets a test go on to
        // work with the dialog in straight-line code.
        QTest::mouseClick(control<QPushButton>(editor(), "loopbut"), Qt::LeftButton);
        auto& dialog = windows().get<LoopOptionsDialog>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }
    // Any opener other than "editor" goes through Loop Options, which leaves three windows
    // stacked: the editor, Loop Options and Stagger.
    StaggerDialog& open_stagger_from(const QString& opener) {
        if (opener == "editor") {
            windows().show<EditorWindow>();
            // The sound has not been made a Stagger sound on this path, so the menu item is
            // enabled by hand before it is triggered.
            control<QAction>(editor(), "mnustagger")->setEnabled(true);
            control<QAction>(editor(), "mnustagger")->trigger();
        } else {
            control<QAction>(open_loop_options(), "mnustagger")->trigger();
        }
        auto& dialog = windows().get<StaggerDialog>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }

private slots:
    void initTestCase() { require_asked_locale(); }
    // Called before every test function and again before every data row, so sound, windows and
    // recorded messages start afresh. The _data functions run earlier than this and cannot use
    // program.
    void init() { program = std::make_unique<ProgramFixture>(); }
    // Also runs after a failed check, since a failed QVERIFY merely returns from the test. Without
    // the reset, the assignment in init would build the next fixture while the old one was still
    // alive, because make_unique finishes before the old object is destroyed.
    void cleanup() { program.reset(); }

    void loopOptionsOnAFreshSound() {
        LoopOptionsDialog& dialog = open_loop_options();
        QVERIFY(dialog.isVisible());
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Loop Options"));
        QCOMPARE(dialog.area()->size(), QSize(224, 234));
        QCOMPARE(control<QLabel>(dialog, "Label1")->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->geometry(), QRect(128, 24, 57, 25));
        QCOMPARE(control<QRadioButton>(dialog, "Option3")->geometry(), QRect(16, 136, 161, 41));
        QCOMPARE(control<QPushButton>(dialog, "Command2")->text(), QStringLiteral("CANCEL"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("0"));
        // With 0 iterations there is no loop to give a type to, so the three options are disabled,
        // though "Normal" (Option3) still shows as checked.
        for (QRadioButton* option :
             {control<QRadioButton>(dialog, "Option1"), control<QRadioButton>(dialog, "Option2"),
              control<QRadioButton>(dialog, "Option3")})
            QVERIFY(!option->isEnabled());
        QVERIFY(control<QRadioButton>(dialog, "Option3")->isChecked());
        QVERIFY(!control<QPushButton>(dialog, "Command1")->isEnabled());
        QVERIFY(!control<QAction>(dialog, "mnustagger")->isEnabled());
        QCOMPARE(menu_items(dialog), QStringList({"mnustagopts=&Options", "mnustagger=&Stagger",
                                                  "mnulooping=&Looping On"}));
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        // The close box is refused: the press returns false and the dialog is still there
        // afterwards.
        QVERIFY(!press_close_box(dialog));
        QVERIFY(windows().is_present<LoopOptionsDialog>());

        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("2"));
        // tab_stops skips disabled widgets, and Command1 is disabled on a fresh sound, so it must
        // be enabled to appear in the list. Five names are asked for from four stops, so the last
        // one shows the order wrapping back to Text1.
        control<QPushButton>(dialog, "Command1")->setEnabled(true);
        // The option group is one stop, at its selected option.
        QCOMPARE(tab_stops(control<QLineEdit>(dialog, "Text1"), 5),
                 QStringList({"Text1", "Command1", "Command2", "Option3", "Text1"}));
    }

    // Follows one menu item through both directions: its caption names the action it will take
    // next, so it reads "Looping Off" while looping is on. The editor's Label6 changes along with
    // it, before OK is pressed.
    void loopingOnAndOffFromTheMenu() {
        LoopOptionsDialog& dialog = open_loop_options();
        control<QAction>(dialog, "mnulooping")->trigger();
        // Switching on replaces the "0" with 1, the smallest count that loops.
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("1"));
        QCOMPARE(control<QAction>(dialog, "mnulooping")->text(), QStringLiteral("&Looping Off"));
        QCOMPARE(control<QLabel>(editor(), "Label6")->text(), QStringLiteral("     Looping On"));
        QVERIFY(control<QPushButton>(dialog, "Command1")->isEnabled());
        for (QRadioButton* option :
             {control<QRadioButton>(dialog, "Option1"), control<QRadioButton>(dialog, "Option2"),
              control<QRadioButton>(dialog, "Option3")})
            QVERIFY(option->isEnabled());

        click_option(control<QRadioButton>(dialog, "Option1"));
        QVERIFY(control<QRadioButton>(dialog, "Option1")->isChecked());
        // Puts wave into the sound directly, so that finding normal further down proves that
        // switching off wrote it. Otherwise the value could simply be the one the sound started
        // with. The iterations are passed back unchanged because set_loop takes both values.
        editor().set_loop(LoopType::wave, editor().sound().loop_iterations);
        // Disabled by hand so that the later check can only pass if switching off enables the
        // button again.
        control<QPushButton>(dialog, "Command1")->setEnabled(false);
        control<QAction>(dialog, "mnulooping")->trigger();
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("0"));
        QCOMPARE(control<QAction>(dialog, "mnulooping")->text(), QStringLiteral("&Looping On"));
        QCOMPARE(control<QLabel>(editor(), "Label6")->text(), QStringLiteral("     Looping Off"));
        // Switching off moves the choice back to "Normal" as well as disabling the options, so a
        // wave choice does not linger for the next time looping is switched on.
        QVERIFY(control<QRadioButton>(dialog, "Option3")->isChecked());
        QVERIFY(!control<QRadioButton>(dialog, "Option1")->isChecked());
        QVERIFY(!control<QRadioButton>(dialog, "Option1")->isEnabled());
        QVERIFY(control<QPushButton>(dialog, "Command1")->isEnabled());
        // Switched off at once; CANCEL does not undo it.
        QCOMPARE(editor().sound().loop_type, LoopType::normal);
        QTest::mouseClick(control<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QCOMPARE(editor().sound().loop_type, LoopType::normal);
        QCOMPARE(control<QLabel>(editor(), "Label6")->text(), QStringLiteral("     Looping Off"));
    }

    void iterationsField() {
        LoopOptionsDialog& dialog = open_loop_options();
        // Neither a letter nor a minus sign is accepted, so the field holds digits only and a
        // negative count cannot be typed.
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), QStringLiteral("a-"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("0"));
        QVERIFY(!control<QPushButton>(dialog, "Command1")
                     ->isEnabled()); // a refused key enables nothing
        // The digit lands after the existing "0" and the text stays "05", without tidying. It now
        // stands for a count above zero, so OK and the options become available and the menu
        // caption flips.
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), QStringLiteral("5"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("05"));
        QVERIFY(control<QPushButton>(dialog, "Command1")->isEnabled());
        QVERIFY(control<QRadioButton>(dialog, "Option2")->isEnabled());
        QCOMPARE(control<QAction>(dialog, "mnulooping")->text(), QStringLiteral("&Looping Off"));

        // Cleared, it still counts as looping until the focus leaves it and "0" comes back.
        QTest::keyClick(control<QLineEdit>(dialog, "Text1"), Qt::Key_Backspace);
        // "05" needs two key presses: the first leaves "0", the second an empty field.
        QTest::keyClick(control<QLineEdit>(dialog, "Text1"), Qt::Key_Backspace);
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QString());
        QVERIFY(control<QRadioButton>(dialog, "Option2")->isEnabled());
        // Opening the menu or another window is not leaving the field.
        for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
            // The event is sent straight to the field, so its handler runs at once with the chosen
            // reason while the real focus stays where it is. That keeps the field ready for the
            // Tab below. sendEvent does not take ownership, so an event on the stack is fine.
            QFocusEvent away(QEvent::FocusOut, reason);
            QCoreApplication::sendEvent(control<QLineEdit>(dialog, "Text1"), &away);
            QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QString());
        }
        // A real departure: the focus moves to the enabled OK button, the empty field becomes "0",
        // and with that the options and the menu caption fall back to the state for no looping.
        QTest::keyClick(control<QLineEdit>(dialog, "Text1"), Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), control<QPushButton>(dialog, "Command1"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("0"));
        QVERIFY(!control<QRadioButton>(dialog, "Option2")->isEnabled());
        QCOMPARE(control<QAction>(dialog, "mnulooping")->text(), QStringLiteral("&Looping On"));
    }

    // stype is the number behind LoopType, 1 for wave and 0 for normal. It travels as an int,
    // which QtTest columns take as it is, and is cast back in the test.
    void okStoresTheLoop_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("iterations");
        QTest::addColumn<int>("stype");
        QTest::addColumn<QString>("status");
        QTest::newRow("wave, 3 times") << "Option1"
                                       << "3" << 1 << "     Looping On";
        QTest::newRow("normal, 12 times") << "Option3"
                                          << "12" << 0 << "     Looping On";
        // The text ends up as it began, yet OK must have become enabled by the typing: a disabled
        // button ignores the click, and the dialog would still be present.
        QTest::newRow("no looping") << "Option3"
                                    << "0" << 0 << "     Looping Off";
        // 32767 is the upper end of the accepted range, so it must be stored without a message.
        // The refusal test takes 40000 from beyond it.
        QTest::newRow("largest Integer") << "Option1"
                                         << "32767" << 1 << "     Looping On";
    }
    void okStoresTheLoop() {
        QFETCH(QString, option);
        QFETCH(QString, iterations);
        QFETCH(int, stype);
        QFETCH(QString, status);
        LoopOptionsDialog& dialog = open_loop_options();
        // Typed digits are added to what is already in the field, so without clearing it "3" would
        // become "03".
        control<QLineEdit>(dialog, "Text1")->clear();
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), iterations);
        click_option(control<QRadioButton>(dialog, option));
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        // A refusal would leave a message and an open dialog, so these checks come before the
        // stored values are compared.
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QVERIFY(editor().isEnabled());
        QCOMPARE(editor().sound().loop_type, static_cast<LoopType>(stype));
        QCOMPARE(editor().sound().loop_iterations, Integer(iterations.toInt()));
        QCOMPARE(control<QLabel>(editor(), "Label6")->text(), status);
    }

    void okRefusesIterationsThatDoNotFit_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond an Integer") << "40000";
        QTest::newRow("empty, the focus never left") << "";
    }
    void okRefusesIterationsThatDoNotFit() {
        QFETCH(QString, text);
        LoopOptionsDialog& dialog = open_loop_options();
        // Stores 4 first, a value that neither row could produce, so the final check can tell a
        // refusal from a stored 0 or a cut-down 40000.
        editor().set_loop(editor().sound().loop_type, 4);
        control<QLineEdit>(dialog, "Text1")->setText(text);
        // click() does nothing on a disabled button, so OK is enabled explicitly instead of
        // relying on setText to do it.
        control<QPushButton>(dialog, "Command1")->setEnabled(true);
        control<QLineEdit>(dialog, "Text1")->setFocus();
        // A mouse click could move the focus to OK first, and leaving an empty field puts "0"
        // back. The empty row would then be a valid count and never reach the refusal.
        control<QPushButton>(dialog, "Command1")
            ->click(); // from code: the focus stays in the field
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Number of Iterations must be a whole number from 0 to 32767, "
                                "not \"%1\".")
                     .arg(text));
        // A refusal leaves everything as it was: the dialog stays open with the focus in the
        // field, the editor stays disabled and the sound keeps its count.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        QVERIFY(!editor().isEnabled());
        QCOMPARE(editor().sound().loop_iterations, Integer{4});
    }

    // The sound is prepared before the dialog opens, because the dialog takes its starting state
    // from it: Stagger with 5 iterations means looping is already on, so OK and the Stagger item
    // are available from the start.
    void cancelPutsNormalBackAndStoresNothing() {
        editor().set_loop(LoopType::stagger, 5);
        control<QAction>(editor(), "mnustagger")->setEnabled(true);
        LoopOptionsDialog& dialog = open_loop_options();
        // A Stagger sound opens on "Stagger" without opening the Stagger dialog.
        QVERIFY(control<QRadioButton>(dialog, "Option2")->isChecked());
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(control<QAction>(dialog, "mnustagger")->isEnabled());
        QVERIFY(control<QPushButton>(dialog, "Command1")->isEnabled());
        QCOMPARE(control<QAction>(dialog, "mnulooping")->text(), QStringLiteral("&Looping Off"));
        // Changes the field so that there is an edit to throw away; the sound must still hold 5
        // after CANCEL.
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), QStringLiteral("9"));

        QTest::mouseClick(control<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QVERIFY(editor().isEnabled());
        // Only the controls go back to "Normal". The sound keeps its stagger type, unlike
        // switching off from the menu, which writes normal at once.
        QCOMPARE(editor().sound().loop_type, LoopType::stagger);
        QCOMPARE(editor().sound().loop_iterations, Integer{5});
        // Normal's handler ran as the design state came back.
        QVERIFY(!control<QAction>(editor(), "mnustagger")->isEnabled());
        QVERIFY(program->fake.messages.empty());
    }

    void choosingStaggerOpensTheStaggerDialog_data() {
        QTest::addColumn<bool>("by_menu");
        QTest::newRow("Stagger option") << false;
        QTest::newRow("Options > Stagger") << true;
    }
    // Both routes must end in the same place: Stagger open on top, with Loop Options and the
    // editor both disabled beneath it.
    void choosingStaggerOpensTheStaggerDialog() {
        QFETCH(bool, by_menu);
        // Options > Stagger is offered once the sound is a Stagger sound.
        if (by_menu)
            editor().set_loop(LoopType::stagger, editor().sound().loop_iterations);
        LoopOptionsDialog& dialog = open_loop_options();
        // Looping has to be on before Option2 can be clicked, since the options are disabled at 0
        // iterations.
        control<QAction>(dialog, "mnulooping")->trigger();
        if (by_menu) {
            control<QAction>(dialog, "mnustagger")->trigger();
        } else {
            click_option(control<QRadioButton>(dialog, "Option2"));
            // Choosing the option enables the Stagger item in both windows, so the dialog can
            // later be reached from either menu.
            QVERIFY(control<QAction>(dialog, "mnustagger")->isEnabled());
            QVERIFY(control<QAction>(editor(), "mnustagger")->isEnabled());
        }
        auto& stagger = windows().get<StaggerDialog>();
        QVERIFY(stagger.isVisible());
        QVERIFY(!dialog.isEnabled());
        QVERIFY(!editor().isEnabled());

        // Cancel gives Loop Options back, on "Normal".
        QTest::mouseClick(control<QPushButton>(stagger, "Command2"), Qt::LeftButton);
        // Cancel goes back one level only. Loop Options works again while the editor waits for it
        // to close, and both Stagger items are disabled because the choice is no longer Stagger.
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(!editor().isEnabled());
        QVERIFY(control<QRadioButton>(dialog, "Option3")->isChecked());
        QVERIFY(!control<QRadioButton>(dialog, "Option2")->isChecked());
        QVERIFY(!control<QAction>(editor(), "mnustagger")->isEnabled());
        QVERIFY(!control<QAction>(dialog, "mnustagger")->isEnabled());
        // The dialog must be active again before the next click. As Option3 is now the checked
        // one, that click is once more a change of option.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Chosen again by hand, it opens the dialog again.
        click_option(control<QRadioButton>(dialog, "Option2"));
        QVERIFY(windows().is_visible<StaggerDialog>());
    }

    void staggerDialogAsOpened() {
        // Set before opening, because the dialog fills its two fields from the sound: 3 and 0.5
        // appear as "3" and "0.5".
        editor().set_stagger(3, 0.5);
        StaggerDialog& dialog = open_stagger_from("editor");
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stagger"));
        QCOMPARE(dialog.area()->size(), QSize(367, 152));
        QCOMPARE(control<QLabel>(dialog, "Label1")->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(control<QLabel>(dialog, "Label2")->text(), QStringLiteral("Variance Factor"));
        QCOMPARE(control<QLineEdit>(dialog, "Text2")->geometry(), QRect(144, 72, 65, 25));
        QCOMPARE(control<QPushButton>(dialog, "Command2")->geometry(), QRect(192, 120, 65, 25));
        QCOMPARE(control<QPushButton>(dialog, "Command2")->text(), QStringLiteral("Cancel"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(dialog, "Text2")->text(), QStringLiteral("0.5"));
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        // Four names from four stops, so unlike the Loop Options check this one stops short of
        // wrapping round.
        QCOMPARE(tab_stops(control<QLineEdit>(dialog, "Text1"), 4),
                 QStringList({"Text1", "Text2", "Command1", "Command2"}));
        QVERIFY(!press_close_box(dialog));

        control<QLineEdit>(dialog, "Text1")->clear();
        control<QLineEdit>(dialog, "Text2")->clear();
        // The iterations field takes digits only: from "1.a-2" the point, the letter and the minus
        // sign are dropped, leaving "12".
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), QStringLiteral("1.a-2"));
        // The variance field also takes points but no letter or comma, so "1.5x.," becomes "1.5.".
        // Keys are judged one at a time, not the number as a whole; a text with two points is
        // turned down when OK is pressed.
        QTest::keyClicks(control<QLineEdit>(dialog, "Text2"), QStringLiteral("1.5x.,"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->text(), QStringLiteral("12"));
        QCOMPARE(control<QLineEdit>(dialog, "Text2")->text(), QStringLiteral("1.5."));
        QTest::keyClick(control<QLineEdit>(dialog, "Text2"), Qt::Key_Backspace);
        QCOMPARE(control<QLineEdit>(dialog, "Text2")->text(), QStringLiteral("1.5"));
    }

    void staggerOkReturnsToItsOpener_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("Edit > Stagger") << "editor";
        QTest::newRow("Loop Options") << "loop options";
    }
    // The same OK must hand control to whichever window opened the dialog, so both rows store the
    // same values and differ only in who is enabled afterwards.
    void staggerOkReturnsToItsOpener() {
        QFETCH(QString, opener);
        StaggerDialog& dialog = open_stagger_from(opener);
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("4"));
        control<QLineEdit>(dialog, "Text2")->setText(QStringLiteral("1.25"));
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<StaggerDialog>());
        QCOMPARE(editor().sound().stagger_iterations, Integer{4});
        QCOMPARE(editor().sound().stagger_variance, 1.25);
        if (opener == "editor") {
            QVERIFY(editor().isEnabled());
            QVERIFY(!windows().is_present<LoopOptionsDialog>());
        } else {
            // Only Loop Options comes back. The editor stays disabled until that dialog closes
            // too.
            QVERIFY(windows().get<LoopOptionsDialog>().isEnabled());
            QVERIFY(!editor().isEnabled());
        }
    }

    void staggerCancelFromTheEditor() {
        StaggerDialog& dialog = open_stagger_from("editor");
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("4"));
        QTest::mouseClick(control<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(editor().isEnabled());
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        // A fresh sound starts at 0 stagger iterations, so 0 here means that the 4 in the field
        // was dropped.
        QCOMPARE(editor().sound().stagger_iterations, Integer{0});
    }

    void staggerOkRefusesWhatItCannotStore_data() {
        QTest::addColumn<QString>("iterations");
        QTest::addColumn<QString>("variance");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Please Enter Data in all feilds.");
        // The message for an empty field does not say which one it was, and the focus goes to
        // Text1 in either case, even when only the variance is missing. The other refusals send
        // the focus to the field at fault.
        QTest::newRow("variance empty") << "3"
                                        << ""
                                        << "Text1" << empty;
        QTest::newRow("iterations empty") << ""
                                          << "2"
                                          << "Text1" << empty;
        QTest::newRow("iterations beyond an Integer")
            << "40000"
            << "2"
            << "Text1"
            << "Number of Iterations must be a whole number from 0 to 32767, not \"40000\".";
        // The iterations are valid here, so the refusal is due to the variance alone.
        QTest::newRow("two decimal points")
            << "3"
            << "1.2.3"
            << "Text2"
            << "Variance Factor must be a number such as 440 or 0.25, not \"1.2.3\".";
        QTest::newRow("lone decimal point")
            << "3"
            << "."
            << "Text2"
            << "Variance Factor must be a number such as 440 or 0.25, not \".\".";
    }
    void staggerOkRefusesWhatItCannotStore() {
        QFETCH(QString, iterations);
        QFETCH(QString, variance);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        StaggerDialog& dialog = open_stagger_from("editor");
        control<QLineEdit>(dialog, "Text1")->setText(iterations);
        control<QLineEdit>(dialog, "Text2")->setText(variance);
        // Moves the focus away from both fields first, so that finding it in the expected one
        // shows that the refusal put it there.
        control<QPushButton>(dialog, "Command2")->setFocus();
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(!editor().isEnabled());
        // Nothing is stored unless both fields pass: with "3" and "1.2.3" the count is good, yet
        // it stays at 0 along with the variance.
        QCOMPARE(editor().sound().stagger_iterations, Integer{0});
        QCOMPARE(editor().sound().stagger_variance, 0.0);
    }
};

// Generates main with a QApplication, which widgets need. The moc output is included below because
// the class with Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(LoopDialogsTest)
#include "loop_dialogs_test.moc"
