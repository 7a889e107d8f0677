// Where typed and pasted text may go, and where the keyboard goes when a window closes.
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTimer>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// A key as the X server sends it: Delete carries "\x7f", Ctrl+A "\x01".
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // sendEvent delivers each event before it returns, so the events can live on the stack and the
    // caller can check the field straight away. The release goes to the same widget even when the
    // press, such as a Tab, has already moved the keyboard elsewhere.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

// The style of a desktop whose dialog buttons carry icons, as X11's does.
class IconButtonsStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style it is given.
    IconButtonsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        // Only this hint is forced; the rest is Fusion's answer, so icons are the one thing that
        // changes for a dialog.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// Runs `look` on the next modal dialog once it is shown, then closes it.
void answer_next_dialog(std::function<void(QDialog&)> look) {
    // A real dialog blocks its caller in an event loop of its own, so the look has to come from a
    // timer that is started beforehand and ticks inside that loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        // The cast gives null both when no modal widget is open and when it is not a dialog;
        // either way the next tick tries again.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before look runs, because look may itself run the event loop and another tick
        // would then enter here again for the same dialog. Deletion is deferred since this code is
        // running from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        look(*dialog);
        // A failed check inside look returns from look alone, so the dialog is still closed here
        // and the blocked caller goes on instead of hanging.
        dialog->reject();
    });
    poll->start();
}

// Opens a real message box or file chooser over the window.
void open_real_dialog(const QString& kind, QWidget* window) {
    // Every kind other than "message" opens the file chooser. The tests read their results right
    // after this call, so they count on it returning only once the dialog has closed.
    if (kind == "message")
        dialogs().message(window, QStringLiteral("A message"), Dialogs::Icon::exclamation);
    else
        dialogs().choose_file(window, {QStringLiteral("Load A Sound File"),
                                       QStringLiteral("Sound Files (*.tnf)|*.tnf"), false});
}

} // namespace

// Qt Test runs init before and cleanup after every data row, so each row starts with a new
// ProgramFixture. The clipboard and the application's style are not part of it and outlive a row,
// so a test sets the clipboard before it pastes and puts a changed style back.
class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& editor() { return shown<EditorWindow>(); }

    // The editor with the keyboard in its field, the Archive Wizard open beside it.
    EditorWindow& editor_beside_wizard(const char* field) {
        // The wizard gives the keyboard a second window it could wrongly go to when a dialog
        // closes. It is shown after the editor and may become active, so the editor is activated
        // again before its field is given the focus.
        EditorWindow& form = editor();
        shown<ArchiveWizard>();
        form.activateWindow();
        // QVERIFY returns without a value, so it cannot be used in a function that returns a
        // reference. The tests check the active window themselves at their end.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&form);
        control<QLineEdit>(form, field)->setFocus();
        return form;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    // Assigning in init alone would build the new fixture before destroying the old one; resetting
    // here keeps two from existing at once.
    void cleanup() { program.reset(); }

    void pasteBringsNoRefusedCharacter_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("shown");
        // Pasted after "12" this must leave "12": text holding a refused character is dropped
        // whole, so even its 9 does not get in.
        const QString mixed = QStringLiteral("ab-9 x");
        QTest::newRow("Shift+Insert") << "shift+insert" << mixed << "12";
        QTest::newRow("Ctrl+V") << "ctrl+v" << mixed << "12";
        QTest::newRow("middle button (inserts the selection)") << "insert" << mixed << "12";
        QTest::newRow("input method") << "input method" << mixed << "12";
        // Taking out just the blank would give "1212"; the expected "12" shows that the whole
        // paste is refused.
        QTest::newRow("a blank between digits") << "shift+insert"
                                                << "1 2"
                                                << "12";
        // Guards against a field that refuses every paste: "34" after "12" must give "1234".
        QTest::newRow("digits pass") << "ctrl+v"
                                     << "34"
                                     << "1234";
    }
    void pasteBringsNoRefusedCharacter() {
        QFETCH(QString, way);
        QFETCH(QString, clipboard);
        QFETCH(QString, shown);
        EditorWindow& form = editor();
        QLineEdit* field = control<QLineEdit>(form, "numnotes");
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("12"));
        QGuiApplication::clipboard()->setText(clipboard);
        if (way == "shift+insert") {
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == "ctrl+v") {
            // The key carries a control character that is no digit, yet it must still reach the
            // field as a paste; the "digits pass" row depends on that.
            press(field, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        } else if (way == "insert") {
            field->insert(clipboard);
        } else {
            // Committed text arrives in an input method event, not as key presses, so a filter on
            // keys alone would miss it.
            QInputMethodEvent composed;
            composed.setCommitString(clipboard);
            QCoreApplication::sendEvent(field, &composed);
        }
        QCOMPARE(field->text(), shown);
        // Dragged text would be one more way in, so the field must take no drops at all.
        QVERIFY(!field->acceptDrops());
    }

    void textFromCodeKeepsItsCharactersWhileEdited() {
        EditorWindow& form = editor();
        QLineEdit* field = control<QLineEdit>(form, "delay");
        field->setFocus();
        // setText leaves the cursor at the end, so the 5 typed next is appended and gives "-35".
        field->setText(QStringLiteral("-3"));
        QTest::keyClick(field, Qt::Key_5);
        QCOMPARE(field->text(), QStringLiteral("-35"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x-"));
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("-35"));
        // Undoing brings back what code had put there, and the filter still holds after it.
        QTest::keyClick(field, Qt::Key_Home);
        // Home has put the cursor before the minus, so Delete takes just that character.
        press(field, Qt::Key_Delete, {}, QStringLiteral("\x7f"));
        QCOMPARE(field->text(), QStringLiteral("35"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("-35"));
        // The clipboard still holds "x-", so this repeats the refused paste on the text that undo
        // restored.
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("-35"));
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(field->text(), QStringLiteral("-35"));
    }

    // Each key as X11 sends it, into "1234" with the cursor after "12".
    void editingKeysAlwaysWork_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        // The text sent with Delete is a character but no digit; a filter that judged keys by
        // their text alone would swallow it. From "12|34" the 3 goes, leaving "124".
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f"
                                << ""
                                << "124";
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << "\x7f"
                                     << ""
                                     << "12";
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "\b"
                                        << ""
                                        << "34";
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b"
                                   << ""
                                   << "134";
        // Moving the cursor does not change the text, so a digit is typed afterwards to show where
        // it went: Home puts the 9 in front.
        QTest::newRow("Home, then a digit") << int(Qt::Key_Home) << none << ""
                                            << "9"
                                            << "91234";
        QTest::newRow("End, then a digit") << int(Qt::Key_End) << none << ""
                                           << "9"
                                           << "12349";
        // Left moves from after the 2 to after the 1, so the 9 lands between them: "19234".
        QTest::newRow("Left, then a digit") << int(Qt::Key_Left) << none << ""
                                            << "9"
                                            << "19234";
        // The digit replaces the selection, so "9" alone proves that all four digits were
        // selected.
        QTest::newRow("Ctrl+A, then a digit") << int(Qt::Key_A) << ctrl << "\x01"
                                              << "9"
                                              << "9";
        QTest::newRow("a refused letter") << int(Qt::Key_X) << none << "x"
                                          << ""
                                          << "1234";
    }
    void editingKeysAlwaysWork() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditorWindow& form = editor();
        QLineEdit* field = control<QLineEdit>(form, "pause");
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1234"));
        field->setCursorPosition(2);
        press(field, key, Qt::KeyboardModifiers(modifiers), text);
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), shown);
    }

    void tabAndShiftTabMoveOn() {
        EditorWindow& form = editor();
        control<QLineEdit>(form, "numnotes")->setFocus();
        // The tab character is no digit either, but the field must let it through to move the
        // keyboard.
        press(control<QLineEdit>(form, "numnotes"), Qt::Key_Tab, {}, QStringLiteral("\t"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "varfactor"));
        // Qt reports Shift+Tab as a key of its own, Backtab, with Shift still held.
        press(control<QLineEdit>(form, "varfactor"), Qt::Key_Backtab, Qt::ShiftModifier,
              QStringLiteral("\t"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "numnotes"));
    }

    void tabEntersAnOptionGroupOnItsSelectedOption_data() {
        QTest::addColumn<int>("loop_type");
        QTest::addColumn<QString>("entered");
        // The option names do not follow the loop types' order, so each row states its pair.
        QTest::newRow("Normal") << int(LoopType::normal) << "Option3";
        QTest::newRow("Wave") << int(LoopType::wave) << "Option1";
        QTest::newRow("Stagger") << int(LoopType::stagger) << "Option2";
    }
    void tabEntersAnOptionGroupOnItsSelectedOption() {
        QFETCH(int, loop_type);
        QFETCH(QString, entered);
        EditorWindow& form = editor();
        // Set before the dialog opens, so that it comes up with this type's option selected.
        form.set_loop(static_cast<LoopType>(loop_type), 2);
        QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
        auto& dialog = windows().get<LoopOptionsDialog>();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        // The first two presses reach the buttons and the third enters the group. Each goes to
        // whichever widget has the keyboard by then.
        for (int i = 0; i < 3; ++i) // past OK and CANCEL
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), entered);
        // One press leaves the group whichever option was selected, so the three options count as
        // a single stop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // and out of the group
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(dialog, "Text1"));
        // Entering backwards must also land on the selected option, not on the one nearest in
        // order.
        QTest::keyClick(control<QLineEdit>(dialog, "Text1"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), entered);
    }

    void arrowsMoveTheSelectionAndTabFollowsIt() {
        EditorWindow& form = editor();
        control<QPushButton>(form, "Command2")->setFocus();
        QTest::keyClick(control<QPushButton>(form, "Command2"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(form, "Option1"));
        QTest::keyClick(control<QRadioButton>(form, "Option1"), Qt::Key_Down);
        QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
        // The arrow key must change the sound itself, not just the button's mark.
        QCOMPARE(form.sound().direction, Direction::descend);
        QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(form, "Option2"));
        QTest::keyClick(control<QRadioButton>(form, "Option2"), Qt::Key_Tab); // out of the group
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "startfreq"));
        // The same Tab from the same button now lands on Option2, so the way in follows the
        // selection and is not fixed to the first option.
        control<QPushButton>(form, "Command2")->setFocus();
        QTest::keyClick(control<QPushButton>(form, "Command2"), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), control<QRadioButton>(form, "Option2"));
    }

    void closingDialogGivesTheKeyboardBack_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("About, OK") << "about";
        QTest::newRow("Loop Options, CANCEL") << "loop cancel";
        QTest::newRow("Loop Options, OK") << "loop ok";
        QTest::newRow("Stagger from Edit > Stagger, Cancel") << "stagger";
    }
    void closingDialogGivesTheKeyboardBack() {
        QFETCH(QString, dialog);
        EditorWindow& form = editor_beside_wizard("varfactor");
        // The widget that must have the keyboard at the end; the loop rows replace it.
        QWidget* focused = control<QLineEdit>(form, "varfactor");
        if (dialog == "about") {
            control<QAction>(form, "mnuabout")->trigger();
            auto& about = windows().get<AboutWindow>();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QTest::mouseClick(control<QPushButton>(about, "Command1"), Qt::LeftButton);
        } else if (dialog.startsWith("loop")) {
            // Clicked, the button takes the keyboard first.
            focused = control<QPushButton>(form, "loopbut");
            QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
            auto& loop_options = windows().get<LoopOptionsDialog>();
            QVERIFY(QTest::qWaitForWindowActive(&loop_options));
            // Typed in both loop rows, so that they differ only in the button that closes the
            // dialog.
            QTest::keyClicks(control<QLineEdit>(loop_options, "Text1"), QStringLiteral("1"));
            QTest::mouseClick(dialog == "loop ok" ? control<QPushButton>(loop_options, "Command1")
                                                  : control<QPushButton>(loop_options, "Command2"),
                              Qt::LeftButton);
        } else {
            // Enabled by hand, so the row does not have to bring the editor into a state that
            // offers this item.
            control<QAction>(form, "mnustagger")->setEnabled(true);
            control<QAction>(form, "mnustagger")->trigger();
            auto& stagger = windows().get<StaggerDialog>();
            QVERIFY(QTest::qWaitForWindowActive(&stagger));
            QTest::mouseClick(control<QPushButton>(stagger, "Command2"), Qt::LeftButton);
        }
        // Both windows must take input again, not just the one that opened the dialog.
        QVERIFY(form.isEnabled());
        QVERIFY(windows().get<ArchiveWizard>().isEnabled());
        // The window system activates windows in its own time, so this waits; the focus is
        // compared only afterwards, because it belongs to the active window.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    void realMessageBoxAndChooserGiveTheKeyboardBack_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("message box") << "message";
        QTest::newRow("file chooser") << "chooser";
    }
    void realMessageBoxAndChooserGiveTheKeyboardBack() {
        QFETCH(QString, kind);
        EditorWindow& form = editor_beside_wizard("delay");
        set_dialogs(nullptr);
        bool shown = false;
        // Has to be set up before the dialog opens, since the call that opens it blocks. The
        // captured locals stay valid because this function is still waiting in that call when look
        // runs.
        answer_next_dialog([&](QDialog& opened) {
            shown = true;
            QTRY_COMPARE(QApplication::activeWindow(), &opened);
        });
        open_real_dialog(kind, &form);
        // Without this the checks below could pass although no dialog had ever opened.
        QVERIFY(shown);
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(form, "delay"));
    }

    void realDialogButtonsArePlain_data() { realMessageBoxAndChooserGiveTheKeyboardBack_data(); }
    void realDialogButtonsArePlain() {
        QFETCH(QString, kind);
        EditorWindow& form = editor();
        // Set before the dialog is built, so its buttons are made under this style. The
        // application takes ownership of it.
        QApplication::setStyle(new IconButtonsStyle);
        set_dialogs(nullptr);
        QStringList buttons, with_icons;
        // Only collects; the checks wait until the style has been put back.
        answer_next_dialog([&](QDialog& opened) {
            for (const QDialogButtonBox* box : opened.findChildren<QDialogButtonBox*>())
                for (const QAbstractButton* button : box->buttons()) {
                    buttons << button->text();
                    if (!button->icon().isNull())
                        with_icons << button->text();
                }
        });
        open_real_dialog(kind, &form);
        // Put back before any check, since a failing one returns at once and would leave the icon
        // style to the tests that follow.
        QApplication::setStyle(QStringLiteral("Fusion"));
        // With no buttons found, the empty list of icons below would prove nothing.
        QVERIFY(!buttons.isEmpty());
        QCOMPARE(with_icons, QStringList());
    }
};

// Makes the application object and runs the private slots as tests. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
