// The editing commands beyond Play, Load and Save: Undo and Redo, Copy and Paste Sound, Random
// Sound, Mutate, Generate, Keep When Randomising and Play on Change, Stop Sound, the standard
// shortcuts, Open Recent and dropped files.
#include "base/version.h"
#include "model/sound_line.h"
#include "ui/about.h"
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/recent_files.h"
#include "ui/settings.h"
#include "ui/sound_clipboard.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"
#include "ui/texts.h"
#include "variation/sound_variation.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

#include <set>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// Number of notes, delay, pause, loop type, direction, loop iterations, stagger iterations,
// stagger variance, frequency, variance.
const QByteArray looping_stagger = "10 5 2 2 1 3 4 1.1 440 1.05";
// Differs from looping_stagger in each of the ten values, so a field left over from the other
// sound shows up. Read in the order above: 6 notes, 40 delay, 10 pause, type 0, direction 0
// (Option2, descend), no loop or stagger iterations, stagger variance 0, 880.25 and 1.25. Both
// fractions are exact in binary, so they can be compared as doubles and as text.
const QByteArray plain_descending = "6 40 10 0 0 0 0 0 880.25 1.25";

// All a person sees of the sound in the editor, and the sound line it makes.
struct Shown {
    // The ten values as the editor would write them, line end included.
    std::string line;
    bool ascend;
    QString status;
    bool stagger_menu;

    // Member by member: two states are equal only if the line, the direction, the status text and
    // the menu item all agree.
    bool operator==(const Shown&) const = default;
};

// The status text and the Stagger item are read from their controls rather than worked out from
// the line, because the same ten values can be shown in two ways: Load and Paste leave different
// blanks and a different Stagger item.
Shown shown_in(EditorWindow& form) {
    return {form.sound_line(), control<QRadioButton>(form, "Option1")->isChecked(),
            control<QLabel>(form, "Label6")->text(),
            control<QAction>(form, "mnustagger")->isEnabled()};
}

// QCOMPARE finds this overload by the argument's type and prints its text when two states differ;
// it also frees the returned buffer, which is why the text goes through QTest::toString. The line
// is trimmed to keep its CR LF out of the report.
char* toString(const Shown& shown) {
    return QTest::toString(QStringLiteral("%1 | %2 | \"%3\" | stagger menu %4")
                               .arg(QString::fromStdString(shown.line).trimmed())
                               .arg(shown.ascend ? "ascend" : "descend")
                               .arg(shown.status)
                               .arg(shown.stagger_menu ? "on" : "off"));
}

// The menu item's text and whether it can be chosen.
QString item_state(EditorWindow& form, const char* name) {
    // Puts two checks into one string: "&Undo Load" means named and enabled, "&Undo (disabled)"
    // means nothing to undo. The ampersand of the mnemonic stays in the text, so expected values
    // need it too.
    QAction* item = control<QAction>(form, name);
    return item->text() + (item->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
}

// Call this after changing a field and before reading the Undo item, or the step may not be
// recorded yet.
void settle() {
    // The changes of one event become a step once it is over.
    QCoreApplication::processEvents();
    // A second pass gives a turn to whatever the first pass's handlers queued.
    QCoreApplication::processEvents();
}

// A drop of the files, as a file manager makes it: their addresses, and their paths as text.
void drop_files(QWidget& window, const QStringList& paths) {
    // The events hold a pointer to this local object. That works because sendEvent returns after
    // the window has handled the event, so the data outlives both.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    // The addresses and the text name the same files in the same order; a receiver may look at
    // either.
    data.setUrls(urls);
    data.setText(paths.join(QLatin1Char('\n')));
    const QPoint centre = window.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event comes first, as in a real drag: a window that does not accept it would get
    // no drop.
    QCoreApplication::sendEvent(&window, &enter);
    // On failure this leaves the helper only, not the test that called it: the failure is
    // recorded, the drop is not sent and the caller goes on.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
}

// Takes the links the program opens in place of the browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // In the order they were opened, repeats included, so a link opened twice by one click would
    // show.
    QList<QUrl> opened;
public slots:
    // Has to be a slot taking a QUrl: QDesktopServices::setUrlHandler calls it by the name "open"
    // through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// Names the ways to change the sound that change() can carry out. Test tables use the values as a
// column, so a new kind needs a case in change() and a row in each table it belongs to.
enum class Change {
    load,
    paste,
    random,
    mutate,
    wizard_edit,
    loop_options,
    stagger,
    direction,
    typing
};

} // namespace

// Lets addColumn and QFETCH carry a Change. It specialises a Qt template, so it has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class CommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    // Ask for the editor anew after unloading it or replacing the program: an earlier reference
    // ends with its window.
    EditorWindow& editor() { return shown<EditorWindow>(); }

    // Writes the sound into the fixture's folder with the CR LF that ends a sound line in a file,
    // and returns the full path. The same name written twice gives one file, with the last sound
    // in it.
    QString sound_file(const QString& name, const QByteArray& line) {
        const QString path = program->folder.filePath(name);
        write_whole_file(path, line + "\r\n");
        return path;
    }
    void load(const QString& path) {
        // The answer has to be waiting before the command is triggered, because the file chooser
        // is asked during the trigger and the fake answers it from this list.
        program->fake.file_answers.push_back(path);
        control<QAction>(editor(), "mnuopen")->trigger();
    }
    // The build's archive lister and an archive of two sounds made by the build's builder.
    QString archive_of_two() {
        // Returns an empty path on failure instead of using QVERIFY, which expands to a plain
        // return and cannot stand in a function with a result. Callers check for the empty path
        // and report it themselves. The lister is copied first because the wizard needs it later
        // to read the archive.
        if (!program->copy_built_file(QStringLiteral("packls")))
            return {};
        const QString a = sound_file(QStringLiteral("siren.tnf"), plain_descending);
        const QString b = sound_file(QStringLiteral("coin.tnf"), "2 30 0 1 1 2 0 0 1200 2");
        const QString archive = program->folder.filePath(QStringLiteral("two.tna"));
        QProcess packmk;
        packmk.start(built_file(QStringLiteral("packmk")), {QStringLiteral("-o"), archive, a, b});
        // Both checks are needed: the first catches a builder that did not start or did not end in
        // time, the second one that ran and refused the files.
        if (!packmk.waitForFinished() || packmk.exitCode() != 0)
            return {};
        return archive;
    }

    // Carries out one kind of change through the controls a person would use and lets it become a
    // step. It does not check the result. A failed QVERIFY in here leaves this function only, so
    // the calling test still goes on to its own checks.
    void change(Change kind) {
        EditorWindow& form = editor();
        switch (kind) {
        case Change::load:
            load(sound_file(QStringLiteral("plain.tnf"), plain_descending));
            break;
        case Change::paste:
            // The text goes on the clipboard without our own type, so this is a paste from some
            // other program.
            QGuiApplication::clipboard()->setText(QString::fromLatin1(plain_descending));
            control<QAction>(form, "mnupastesound")->trigger();
            break;
        case Change::random:
            control<QAction>(form, "mnurandom")->trigger();
            break;
        case Change::mutate:
            control<QAction>(form, "mnumutate")->trigger();
            break;
        case Change::wizard_edit: {
            const QString archive = archive_of_two();
            QVERIFY2(!archive.isEmpty(), "the built packls and packmk make no archive");
            form.open_file(archive);
            ArchiveWizard& wizard = windows().get<ArchiveWizard>();
            // Selected before the click, so that the button has a current sound to work on.
            control<QListWidget>(wizard, "List1")->setCurrentRow(0);
            QTest::mouseClick(control<QPushButton>(wizard, "Command2"), Qt::LeftButton);
            break;
        }
        case Change::loop_options: {
            QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
            LoopOptionsDialog& dialog = windows().get<LoopOptionsDialog>();
            // From looping_stagger's 3 iterations down to 0, and from Stagger to another type: the
            // sound line and the status text both change.
            control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("0"));
            control<QRadioButton>(dialog, "Option1")->click(); // Wave
            // The edits in the dialog get their own turn of the event loop before the button is
            // clicked. The change must still end up as one step named Loop Options, not as typing.
            settle();
            QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
            break;
        }
        case Change::stagger: {
            // Loop Options shows the loaded Stagger sound; its Options > Stagger opens the dialog.
            QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
            LoopOptionsDialog& loop_options = windows().get<LoopOptionsDialog>();
            control<QAction>(loop_options, "mnustagger")->trigger();
            QVERIFY(windows().is_visible<StaggerDialog>());
            StaggerDialog& dialog = windows().get<StaggerDialog>();
            // New values for both stagger settings, 4 to 7 and 1.1 to 1.25, so that an undo which
            // restored only one of them would be noticed.
            control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("7"));
            control<QLineEdit>(dialog, "Text2")->setText(QStringLiteral("1.25"));
            settle();
            QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
            // The stagger dialog's change is settled before Loop Options is confirmed. The undo
            // test expects a single step named Stagger from the whole sequence, so the second
            // button must not add one.
            settle();
            QTest::mouseClick(control<QPushButton>(loop_options, "Command1"), Qt::LeftButton);
            break;
        }
        case Change::direction:
            control<QRadioButton>(form, "Option2")->click();
            break;
        case Change::typing:
            // The click gives the field the keyboard and End puts the cursor after the text, so
            // the typed digits are appended: a delay of 5 becomes 512.
            QTest::mouseClick(control<QLineEdit>(form, "delay"), Qt::LeftButton);
            QTest::keyClick(control<QLineEdit>(form, "delay"), Qt::Key_End);
            QTest::keyClicks(control<QLineEdit>(form, "delay"), QStringLiteral("12"));
            break;
        }
        // Done for each kind here, so callers can read the Undo item straight away.
        settle();
    }

private slots:
    // Runs once, before the first test. The seed in the environment is what makes Random, Mutate
    // and Generate repeatable. The test that needs a bad seed sets its own value and must put this
    // one back, since the environment is shared by the whole run.
    void initTestCase() {
        require_asked_locale();
        // The same sounds in every run.
        qputenv("TONBRIX_RANDOM_SEED", "1234");
    }
    // Runs before each test and before each row of a data-driven one, so no row sees another's
    // files, messages, windows or undo steps.
    void init() { program = std::make_unique<ProgramFixture>(); }
    // Runs after a failed test as well, which is why the tests can return early without tidying up
    // the program.
    void cleanup() { program.reset(); }

    // The command is the text expected after "&Undo ". It does not always match the row: a
    // direction is named after the button chosen, typing after its field, and an edit from the
    // wizard is Archive Sound.
    void undoPutsBackWhatEachKindOfChangeChanged_data() {
        QTest::addColumn<Change>("kind");
        QTest::addColumn<QString>("command");
        QTest::newRow("load") << Change::load << "Load";
        QTest::newRow("paste") << Change::paste << "Paste Sound";
        QTest::newRow("random") << Change::random << "Random Sound";
        QTest::newRow("mutate") << Change::mutate << "Mutate";
        QTest::newRow("wizard edit") << Change::wizard_edit << "Archive Sound";
        QTest::newRow("loop options") << Change::loop_options << "Loop Options";
        QTest::newRow("stagger") << Change::stagger << "Stagger";
        QTest::newRow("direction") << Change::direction << "Descend";
        QTest::newRow("typing") << Change::typing << "Typing in Delay";
    }
    // Works from a known state: a sound is loaded and recorded, one change is made, and then Undo
    // must bring back the first state exactly and Redo the second. The Undo and Redo texts are
    // checked at each stop, which also shows that the change was a single step.
    void undoPutsBackWhatEachKindOfChangeChanged() {
        QFETCH(Change, kind);
        QFETCH(QString, command);
        // A looping Stagger sound: its status line and Stagger menu item are on.
        load(sound_file(QStringLiteral("start.tnf"), looping_stagger));
        EditorWindow& form = editor();
        settle();
        // Taken after settle(), when the load has already become a step; otherwise the load and
        // the change could be confused in the steps that follow.
        const Shown before = shown_in(form);
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Load"));

        change(kind);
        const Shown after = shown_in(form);
        // Without this, a change that did nothing would pass the undo comparison below for the
        // wrong reason.
        QVERIFY(after != before);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo ") + command);
        QCOMPARE(item_state(form, "mnuredo"), QStringLiteral("&Redo (disabled)"));

        control<QAction>(form, "mnuundo")->trigger();
        QCOMPARE(shown_in(form), before);
        // These come from looping_stagger, 3 and 1.1, and are read from the stored sound itself
        // rather than from the line, so the state behind the fields must be put back too.
        QCOMPARE(form.sound().loop_iterations, Integer(3));
        QCOMPARE(form.sound().stagger_variance, 1.1);
        QCOMPARE(item_state(form, "mnuredo"), QStringLiteral("&Redo ") + command);
        // One undo must be enough to reach the load again, even for kinds that go through two
        // dialogs.
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Load"));

        control<QAction>(form, "mnuredo")->trigger();
        QCOMPARE(shown_in(form), after);
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo ") + command);
        // Undo only puts back: it is no step of its own.
        settle();
        // Reads the text again after the queued work has run, since a step wrongly recorded by
        // Redo would appear only then.
        QCOMPARE(form.findChild<QAction*>("mnuundo")->text(), QStringLiteral("&Undo ") + command);
        QVERIFY(program->fake.messages.empty());
    }

    // Builds three steps, Load, Paste and Load, and walks back through them one at a time. The
    // first two hold the same ten values and differ only in the status text and the Stagger item,
    // so Undo must restore what was shown and cannot derive it from the sound.
    void undoAfterLoadShowsTheSoundBeforeItInEveryWindow() {
        load(sound_file(QStringLiteral("start.tnf"), looping_stagger));
        EditorWindow& form = editor();
        // Load leaves the Stagger item as it was; Paste turns it on for a Stagger sound, and
        // says "Looping On" with the blanks.
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        // The same values as the file just loaded: from here on the blanks in the status text and
        // the Stagger item tell the two steps apart.
        QGuiApplication::clipboard()->setText(QString::fromLatin1(looping_stagger));
        control<QAction>(form, "mnupastesound")->trigger();
        load(sound_file(QStringLiteral("plain.tnf"), plain_descending));
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("     Looping Off"));
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        // Back from the plain sound to the pasted one: blanks before "Looping On" and the Stagger
        // item enabled.
        control<QAction>(form, "mnuundo")->trigger();
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("     Looping On"));
        QVERIFY(control<QAction>(form, "mnustagger")->isEnabled());
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Paste Sound"));
        // Back to the first load. The values stay as they were, while the status loses its blanks
        // and the Stagger item goes off again.
        control<QAction>(form, "mnuundo")->trigger();
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440"));
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("10"));
        QCOMPARE(control<QLineEdit>(form, "varfactor")->text(), QStringLiteral("1.05"));
        QCOMPARE(control<QLineEdit>(form, "delay")->text(), QStringLiteral("5"));
        QCOMPARE(control<QLineEdit>(form, "pause")->text(), QStringLiteral("2"));
        QVERIFY(control<QRadioButton>(form, "Option1")->isChecked());
        // Load's own status text, without the leading blanks.
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("Looping On"));
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        // The hidden loop dialogs Load filled show the earlier sound too.
        LoopOptionsDialog& loop_options = windows().get<LoopOptionsDialog>();
        // The dialogs exist but were never opened here, so Undo has to fill them without showing
        // them.
        QVERIFY(!loop_options.isVisible());
        QCOMPARE(control<QLineEdit>(loop_options, "Text1")->text(), QStringLiteral("3"));
        QVERIFY(control<QRadioButton>(loop_options, "Option2")->isChecked());
        StaggerDialog& stagger = windows().get<StaggerDialog>();
        // The stagger settings of looping_stagger, 4 iterations and 1.1.
        QCOMPARE(control<QLineEdit>(stagger, "Text1")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLineEdit>(stagger, "Text2")->text(), QStringLiteral("1.1"));
        // Down to the sound the editor started with, then no further.
        control<QAction>(form, "mnuundo")->trigger();
        // The starting state is an empty field, not a zero, and it has its own status text with
        // the blanks.
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QString());
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("     Looping Off"));
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        // With no step left the item loses its command name as well as being disabled. Redo now
        // offers the first load, the earliest step undone.
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo (disabled)"));
        QCOMPARE(item_state(form, "mnuredo"), QStringLiteral("&Redo Load"));
    }

    // Follows one step per field: "440" typed in the first and "12" in the second make two steps,
    // undone one after the other and redone with both keys. The last part checks that typing after
    // an undo starts a step of its own.
    void typingInOneFieldIsOneStepUntilTheFieldIsLeft() {
        EditorWindow& form = editor();
        auto* frequency = control<QLineEdit>(form, "startfreq");
        auto* notes = control<QLineEdit>(form, "numnotes");
        frequency->setFocus();
        // Each key an event of its own, as a person types.
        for (const char* key : {"4", "4", "0"}) {
            // Settling after each key means the three keys come in three turns of the event loop.
            // They must be joined because they go to the same field, not because they arrived
            // together.
            QTest::keyClicks(frequency, QString::fromLatin1(key));
            settle();
        }
        // Sent to the window, which passes it to the focused field as a real key press would go;
        // the next check makes sure the keyboard really moved.
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), notes);
        QTest::keyClicks(notes, QStringLiteral("12"));
        settle();
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Typing in Number of Notes"));
        // Ctrl+Z in the field undoes the editor's step, not the field's last key.
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
        // The whole "12" goes with one Ctrl+Z. A line edit's own undo would leave the editor's
        // step in place.
        QCOMPARE(notes->text(), QString());
        QCOMPARE(frequency->text(), QStringLiteral("440"));
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Typing in Starting Frequency"));
        // The keyboard is still in Number of Notes while the step undone belongs to Starting
        // Frequency: the command works on the editor, wherever the focus is.
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(frequency->text(), QString());
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo (disabled)"));
        // Both redo keys.
        QTest::keyClick(notes, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(frequency->text(), QStringLiteral("440"));
        // The second redo, by the other key: the first brought back "440", this one "12".
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(notes->text(), QStringLiteral("12"));

        // Typing again after an undo makes a new step rather than joining the undone one.
        QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
        // At this point the notes are empty again and the frequency is "440", with the notes'
        // typing waiting to be redone.
        frequency->setFocus();
        // Puts the cursor after the text, so the 5 gives "4405" wherever Undo left the cursor.
        QTest::keyClick(frequency, Qt::Key_End);
        QTest::keyClicks(frequency, QStringLiteral("5"));
        settle();
        QCOMPARE(frequency->text(), QStringLiteral("4405"));
        // A new step drops the undone ones, so the notes' "12" can no longer be redone.
        QCOMPARE(item_state(form, "mnuredo"), QStringLiteral("&Redo (disabled)"));
        control<QAction>(form, "mnuundo")->trigger();
        // Only the 5 is taken back. Had the new typing joined the old step, the field would be
        // empty.
        QCOMPARE(frequency->text(), QStringLiteral("440"));
    }

    // Typing is normally ended by leaving the field. Here the focus stays, so the command itself
    // has to close the step.
    void anotherCommandEndsTheTypingStep() {
        EditorWindow& form = editor();
        auto* delay = control<QLineEdit>(form, "delay");
        delay->setFocus();
        // Deliberately not settled before Ctrl+R: the command must record the pending typing
        // first, or one undo would lose both the random sound and the 30.
        QTest::keyClicks(delay, QStringLiteral("30"));
        // Random while the keyboard stays in the field: the typing is a step before it.
        QTest::keyClick(delay, Qt::Key_R, Qt::ControlModifier);
        settle();
        const QString random_delay = delay->text();
        // The next undo can prove something only if Random really changed the delay; with the
        // fixed seed it does so in each run.
        QVERIFY(random_delay != QStringLiteral("30"));
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Random Sound"));
        control<QAction>(form, "mnuundo")->trigger();
        // The typed value is back and is still a step of its own.
        QCOMPARE(delay->text(), QStringLiteral("30"));
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Typing in Delay"));
    }

    // Play reads the fields into the stored sound. That is no edit, so Undo must stay as it was
    // and Redo must stay empty.
    void playStoresTheFieldsWithoutAStep() {
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = fill_sound_fields(editor());
        // Lets the filling of the fields become a step first, so that the Undo text noted next
        // does not change later on its account.
        settle();
        const QString undo = item_state(form, "mnuundo");
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        settle();
        // Shows that the click did store the fields; without it the unchanged Undo text would
        // prove nothing.
        QCOMPARE(form.sound().start_frequency, 440.0);
        QCOMPARE(item_state(form, "mnuundo"), undo);
        QCOMPARE(item_state(form, "mnuredo"), QStringLiteral("&Redo (disabled)"));
    }

    // Makes five sounds in each of two fresh programs. The first run remembers its lines and the
    // second must repeat them in the same order. Each line must also read back as a sound and pass
    // check_plays_well, the rule for what Random may make.
    void randomMakesSoundsThatPlayWellTheSameForTheSameSeed() {
        std::vector<std::string> first_run;
        for (int run = 0; run < 2; ++run) {
            // A fresh program each run: the seed starts again.
            if (run == 1)
                program = std::make_unique<ProgramFixture>();
            EditorWindow& form = editor();
            // More than one sound per run, so that the order of the sequence is checked and not
            // just its first member.
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(form.windowHandle(), Qt::Key_R, Qt::ControlModifier);
                const std::string line = form.sound_line();
                const Result<SoundLine> read = parse_sound_line(line);
                QVERIFY2(read, read.error().c_str());
                QVERIFY2(check_plays_well(*read), check_plays_well(*read).error().c_str());
                // The status line and the Stagger item follow the sound's loop settings.
                QCOMPARE(control<QLabel>(form, "Label6")->text(),
                         read->loop_iterations > 0 ? EditorWindow::looping_on()
                                                   : EditorWindow::looping_off());
                // Unlike Load, Random sets the Stagger item from the new sound: on for a stagger
                // loop, off for the other types.
                QCOMPARE(control<QAction>(form, "mnustagger")->isEnabled(),
                         read->loop_type == LoopType::stagger);
                if (run == 0)
                    first_run.push_back(line);
                else
                    QCOMPARE(line, first_run[i]);
            }
        }
        // A set drops duplicates, so equal sizes mean that the five sounds of the first run all
        // differ; a generator stuck on one sound would fail here.
        QCOMPARE(std::set<std::string>(first_run.begin(), first_run.end()).size(),
                 first_run.size());
        QVERIFY(program->fake.messages.empty());
    }

    // The seed starts with digits on purpose: "12abc" must be refused as a whole and not be read
    // as 12. Two commands are given, and the message may come only with the first.
    void aSeedThatIsNoNumberIsSaidOnceAndRandomStillWorks() {
        qputenv("TONBRIX_RANDOM_SEED", "12abc");
        EditorWindow& form = editor();
        control<QAction>(form, "mnurandom")->trigger();
        control<QAction>(form, "mnurandom")->trigger();
        // Put back before the first check. A failed check returns at once, and the tests after
        // this one would then run with the bad seed.
        qputenv("TONBRIX_RANDOM_SEED", "1234");
        QCOMPARE(program->fake.messages.size(), std::size_t(1));
        QVERIFY2(program->fake.last_message().startsWith(
                     QStringLiteral("TONBRIX_RANDOM_SEED is not used: the seed \"12abc\"")),
                 qPrintable(program->fake.last_message()));
        // Even with the seed refused, the result must be a readable sound that plays well.
        const Result<SoundLine> read = parse_sound_line(form.sound_line());
        QVERIFY(read && check_plays_well(*read));
    }

    // Mutate may move the sound a little but has to leave the type, the iterations and the
    // direction alone, and it must be undone in one step.
    void mutateMovesTheTypedSoundAndKeepsItsLoopSettings() {
        load(sound_file(QStringLiteral("start.tnf"), looping_stagger));
        EditorWindow& form = editor();
        // The loaded file says ascend, so a descending result shows that Mutate works on what the
        // editor shows now and not on the sound as it was loaded.
        control<QRadioButton>(form, "Option2")->click();
        const std::string before = form.sound_line();
        QTest::keyClick(form.windowHandle(), Qt::Key_M, Qt::ControlModifier);
        const Result<SoundLine> was = parse_sound_line(before);
        const Result<SoundLine> now = parse_sound_line(form.sound_line());
        QVERIFY(was && now);
        QVERIFY(*now != *was);
        // A quarter of the start: 440 / 4 = 110.
        QVERIFY(std::abs(now->start_frequency - was->start_frequency) <= 110);
        QCOMPARE(now->loop_type, LoopType::stagger);
        QCOMPARE(now->loop_iterations, Integer(3));
        QCOMPARE(now->stagger_iterations, Integer(4));
        QCOMPARE(now->direction, Direction::descend);
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("Looping On"));
        // Mutate leaves the display as Load left it, with no blanks in the status and the Stagger
        // item off, though the sound is a stagger loop.
        QVERIFY(!control<QAction>(form, "mnustagger")->isEnabled());
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Mutate"));
        control<QAction>(form, "mnuundo")->trigger();
        // The line was taken after the direction was changed, so the undo must give back the
        // descending sound and not the file's.
        QCOMPARE(form.sound_line(), before);
    }

    // Two ways a field can fail to read: nothing in it, and text with two decimal points. The
    // first expects the general message, the second one that names the field.
    void mutateRefusesFieldsThatDoNotRead_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty field") << "varfactor"
                                     << ""
                                     << "You missed a field.  Please ensure all data is entered";
        QTest::newRow("two points") << "startfreq"
                                    << "4.4.0"
                                    << "Starting Frequency";
    }
    // A refusal must have no effect beyond its one message: what is shown and the Undo item are
    // compared with their state before the command.
    void mutateRefusesFieldsThatDoNotRead() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        EditorWindow& form = fill_sound_fields(editor());
        control<QLineEdit>(form, field)->setText(text);
        // The change of the field is recorded here, before the Undo text is noted; otherwise it
        // would turn up later and look like a step made by Mutate.
        settle();
        const Shown before = shown_in(form);
        const QString undo = item_state(form, "mnuundo");
        control<QAction>(form, "mnumutate")->trigger();
        settle();
        QCOMPARE(program->fake.messages.size(), std::size_t(1));
        // Looks for part of the message, since the table gives just the field's name for a value
        // that does not convert.
        QVERIFY2(program->fake.last_message().contains(message),
                 qPrintable(program->fake.last_message()));
        QCOMPARE(shown_in(form), before);
        QCOMPARE(item_state(form, "mnuundo"), undo);
    }

    // Both values read well as numbers but lie outside what Random would make. The 12 notes of the
    // filled-in fields at 9000 ms each sound for 108 s.
    void mutateMovesASoundThatIsNotAudibleOrTooLong_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("a note below the speaker") << "startfreq"
                                                  << "5";
        QTest::newRow("108 s long") << "delay"
                                    << "9000";
    }
    // Such a sound is not refused: Mutate varies it near where it is instead of pulling it into
    // the range of the random sounds.
    void mutateMovesASoundThatIsNotAudibleOrTooLong() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        EditorWindow& form = fill_sound_fields(editor());
        control<QLineEdit>(form, field)->setText(text);
        settle();
        // Has to read as a sound line, or the comparisons below would have no starting point.
        const Result<SoundLine> was = parse_sound_line(form.sound_line());
        QVERIFY(was);
        control<QAction>(form, "mnumutate")->trigger();
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        const Result<SoundLine> now = parse_sound_line(form.sound_line());
        QVERIFY(now);
        QVERIFY(*now != *was);
        // The step is relative to the value: a start of 5 Hz may move by 1.25 Hz at most.
        QVERIFY(std::abs(now->start_frequency - was->start_frequency) <= was->start_frequency / 4);
        // For the long sound this allows 9000 / 4 = 2250 ms either way.
        QVERIFY(std::abs(now->delay - was->delay) <= was->delay / 4);
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Mutate"));
    }

    // Rows are built from sound_kinds, so the names in the Undo text come from the program's own
    // table.
    void generateByKeyMakesASoundOfTheKindAsOneUndoStep_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("command");
        // Menu item endings in the order of sound_kinds: the loop below pairs the two by index, so
        // a kind added or moved there needs the same change here.
        const char* items[] = {"coin", "laser",     "jump", "powerup",
                               "hit",  "explosion", "blip", "alarm"};
        for (std::size_t i = 0; i < sound_kinds.size(); ++i) {
            const QString name = qt_text(ranges_of(sound_kinds[i]).name);
            QTest::newRow(qPrintable(name))
                << int(i) << QStringLiteral("mnugenerate%1").arg(items[i])
                << QStringLiteral("Generate ") + name;
        }
    }
    // Presses the kind's key in two fresh programs and checks the result three ways: it is of the
    // kind asked for, it plays well, and the same seed gives the same sound. One undo must then
    // bring back the filled-in fields.
    void generateByKeyMakesASoundOfTheKindAsOneUndoStep() {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QString, command);
        std::string first_line;
        for (int run = 0; run < 2; ++run) {
            // A fresh program: the seed starts again, and the same sound comes.
            if (run == 1)
                program = std::make_unique<ProgramFixture>();
            EditorWindow& form = fill_sound_fields(editor());
            settle();
            auto* delay = control<QLineEdit>(form, "delay");
            // A focused field sees the keys first, so this shows that the shortcut gets past it.
            delay->setFocus();
            // Ctrl+1 to Ctrl+8, reaching the command from a field.
            QTest::keyClick(delay, Qt::Key(Qt::Key_1 + kind), Qt::ControlModifier);
            settle();
            QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
            QCOMPARE(control<QAction>(form, item)->shortcut(),
                     QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + kind)));
            const Result<SoundLine> made = parse_sound_line(form.sound_line());
            QVERIFY(made);
            // The test that the right generator ran: a sound that merely plays well could belong
            // to another kind.
            QVERIFY2(is_of_kind(sound_kinds[std::size_t(kind)], *made), form.sound_line().c_str());
            QVERIFY(check_plays_well(*made, ranges_of(sound_kinds[std::size_t(kind)]).low_notes
                                                ? low_small_speaker_notes
                                                : small_speaker_notes));
            QCOMPARE(control<QLabel>(form, "Label6")->text(), made->loop_iterations > 0
                                                                  ? EditorWindow::looping_on()
                                                                  : EditorWindow::looping_off());
            QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo ") + command);
            // The first run sets the line to expect and the second is held against it.
            if (run == 0)
                first_line = form.sound_line();
            else
                QCOMPARE(form.sound_line(), first_line);
            control<QAction>(form, "mnuundo")->trigger();
            // The 440 from fill_sound_fields, one step back, so generating was a single step.
            QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440"));
        }
    }

    // Keeps the frequency through its context menu and the direction through its menu item, then
    // runs four commands that change sounds. The kept values must survive as they are while others
    // move, and letting go by the mark must free the frequency again.
    void keptValuesStayAsTypedThroughRandomGenerateAndMutate() {
        EditorWindow& form = fill_sound_fields(editor());
        auto* frequency = control<QLineEdit>(form, "startfreq");
        // Written with a needless ".0": the number is 440 either way, but a command that wrote the
        // value back would show "440", so the test can tell text left alone from text rewritten.
        frequency->setText(QStringLiteral("440.0"));
        settle();
        const QString undo = item_state(form, "mnuundo");
        // Noted now so that the description can be compared once the value is let go.
        const QString description = frequency->accessibleDescription();
        QAction* keep = control<QAction>(form, "mnukeepstartfreq");
        QAction* mark = control<QAction>(form, "mnukeepstartfreqmark");
        QVERIFY(keep->isCheckable() && !keep->isChecked());
        QVERIFY(!mark->isVisible());

        // The field's context menu holds the same items as Edit > Keep When Randomising.
        QContextMenuEvent menu_event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                     frequency->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(frequency, &menu_event);
        // The menu is open without blocking the test, so it can be fetched as the active popup and
        // looked into.
        auto* context_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(context_menu);
        QMenu* keep_menu = nullptr;
        for (QAction* item : context_menu->actions())
            if (item->menu() && item->menu()->objectName() == QStringLiteral("mnukeep"))
                keep_menu = item->menu();
        QVERIFY(keep_menu);
        // One for each of the five fields, one for the direction and one for the loop settings.
        QCOMPARE(keep_menu->actions().size(), 7);
        // The very same action, not a copy, so its check mark agrees in both menus.
        QVERIFY(keep_menu->actions().contains(keep));
        keep->trigger();
        // An open popup takes the keyboard and mouse input, so it has to go before the rest of the
        // test.
        context_menu->close();

        QVERIFY(keep->isChecked());
        QVERIFY(mark->isVisible());
        // The state is told to screen readers in front of the field's usual description, which has
        // to stay part of it.
        QVERIFY(frequency->accessibleDescription().startsWith(QStringLiteral("kept")));
        QVERIFY(frequency->accessibleDescription().contains(description));
        // The caption must not change, since the mark is what shows that a value is kept.
        QCOMPARE(control<QLabel>(form, "Label2")->text(), QStringLiteral("Starting Frequency"));
        settle();
        // Keeping is no step.
        QCOMPARE(item_state(form, "mnuundo"), undo);
        // Keeping comes first and the click second: a kept direction can still be changed by hand,
        // and the commands must then hold to the new one.
        control<QAction>(form, "mnukeepdirection")->trigger();
        control<QRadioButton>(form, "Option2")->click();
        settle();

        // Run in this order, each on the result of the one before, so the kept values have to last
        // through a chain and not just through one command.
        const struct {
            const char* item;
            const char* command;
        } commands[] = {{"mnurandom", "Random Sound"},
                        {"mnugeneratealarm", "Generate Alarm"},
                        {"mnumutate", "Mutate"},
                        {"mnugeneratecoin", "Generate Coin"}};
        // Collects the delays, which are not kept. More than one value among the four shows that
        // the commands did change something, without asking each of them for a different delay.
        std::set<QString> delays;
        for (const auto& command : commands) {
            control<QAction>(form, command.item)->trigger();
            settle();
            QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
            QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo ") + command.command);
            QCOMPARE(frequency->text(), QStringLiteral("440.0"));
            QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
            delays.insert(control<QLineEdit>(form, "delay")->text());
        }
        QVERIFY(delays.size() > 1);

        // A click on the mark lets the value go.
        mark->trigger();
        // Mark and menu item are two ways to the same state: triggering the mark unchecks the item
        // and hides the mark itself.
        QVERIFY(!keep->isChecked());
        QVERIFY(!mark->isVisible());
        QCOMPARE(frequency->accessibleDescription(), description);
        control<QAction>(form, "mnurandom")->trigger();
        // With the value free again, Random must replace it.
        QVERIFY(frequency->text() != QStringLiteral("440.0"));
    }

    // Four ways in which kept values block a command. The messages are compared in full, so their
    // wording and the order of the names are part of the test.
    void keptValuesThatLeaveNothingToMakeAreSaidOnce_data() {
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // The fields Mutate moves. Keeping them is enough to block it, while Random still has the
        // direction and the loop settings, so its row needs all seven.
        const QStringList five{"mnukeepstartfreq", "mnukeepnumnotes", "mnukeepvarfactor",
                               "mnukeepdelay", "mnukeeppause"};
        QTest::newRow("everything")
            << (five + QStringList{"mnukeepdirection", "mnukeeploop"}) << "mnurandom"
            << "Random Sound has nothing to change: every value is kept.";
        QTest::newRow("the five for Mutate")
            << five << "mnumutate"
            << "Mutate has nothing to change: all five values it moves are kept.";
        // Cannot work on two counts: 5 Hz is below the 100 Hz a coin may use, and 12 notes are
        // more than its two or three.
        QTest::newRow("a frequency a coin cannot use")
            << QStringList{"mnukeepstartfreq", "mnukeepnumnotes"} << "mnugeneratecoin"
            << "Generate Coin cannot keep Starting Frequency 5 and Number of Notes 12: no Coin "
               "sound (two or three quick high notes rising) has every note from 100 to 10000 "
               "Hz and a length of 0.1 to 3 s.";
        QTest::newRow("an empty kept field") << QStringList{"mnukeepdelay"} << "mnugeneratelaser"
                                             << "Generate Laser keeps Delay, and it is empty.";
    }
    // The start of 5 Hz matters to the coin row alone; the others are blocked whatever the values
    // are.
    void keptValuesThatLeaveNothingToMakeAreSaidOnce() {
        QFETCH(QStringList, kept);
        QFETCH(QString, item);
        QFETCH(QString, message);
        EditorWindow& form = fill_sound_fields(editor());
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("5"));
        // The tag is a plain character pointer; comparing it with a QByteArray compares the text
        // and not the addresses.
        if (QTest::currentDataTag() == QByteArray("an empty kept field"))
            control<QLineEdit>(form, "delay")->clear();
        for (const QString& name : kept)
            control<QAction>(form, qPrintable(name))->trigger();
        settle();
        // Taken after the items were triggered and settled, so it is the state just before the
        // refused command.
        const Shown before = shown_in(form);
        const QString undo = item_state(form, "mnuundo");
        control<QAction>(form, qPrintable(item))->trigger();
        settle();
        QCOMPARE(program->fake.messages.size(), std::size_t(1));
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(shown_in(form), before);
        QCOMPARE(item_state(form, "mnuundo"), undo);
    }

    // Checks the item's first state, the setting stored when it is chosen, and a second editor
    // that reads the setting.
    void playOnChangeIsOffAtFirstAndRemembered() {
        EditorWindow& form = editor();
        QAction* item = control<QAction>(form, "mnuplayonchange");
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        // Already stored at this point, while the editor is still open, and not only when it
        // closes.
        QCOMPARE(setting(QStringLiteral("play_on_change")).toBool(), true);
        // The next run of the editor starts with it on.
        windows().unload<EditorWindow>();
        // Unloading the editor ended the program, so the next call to editor() stands for a new
        // run.
        QCOMPARE(program->ends, 1);
        QVERIFY(control<QAction>(editor(), "mnuplayonchange")->isChecked());
    }

    // Changes that are finished as soon as they are made. Typing is not, and has its own test
    // below.
    void playOnChangePlaysEveryFinishedChangeOnce_data() {
        QTest::addColumn<Change>("kind");
        QTest::newRow("load") << Change::load;
        QTest::newRow("paste") << Change::paste;
        QTest::newRow("random") << Change::random;
        QTest::newRow("mutate") << Change::mutate;
        QTest::newRow("loop options") << Change::loop_options;
        QTest::newRow("direction") << Change::direction;
    }
    // Counts the runs of a stubbed synthesizer. The count grows by one for each change, undo, redo
    // and generated sound, and must not grow again when the change is recorded as a step.
    void playOnChangePlaysEveryFinishedChangeOnce() {
        QFETCH(Change, kind);
        program->stub_tool(QStringLiteral("tonegen"));
        load(sound_file(QStringLiteral("start.tnf"), looping_stagger));
        EditorWindow& form = editor();
        settle();
        // Off: nothing plays.
        QCOMPARE(program->runs_of("tonegen").size(), 0);
        // Switched on after the load was settled, so the runs counted below come from the change
        // alone.
        control<QAction>(form, "mnuplayonchange")->trigger();
        change(kind);
        // The synthesizer is a separate process that may log its run a little later, so the check
        // is repeated until it holds or the time is up.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        // Once: the step that records it plays nothing more.
        settle();
        // Settling gives a second, unwanted run the chance to appear before the count is read.
        QCOMPARE(program->runs_of("tonegen").size(), 1);
        // What plays is the sound as changed.
        QCOMPARE(program->read(program->work_path(QStringLiteral("snd.tmp"))),
                 QByteArray::fromStdString(form.sound_line()));
        control<QAction>(form, "mnuundo")->trigger();
        // Undo and Redo change the sound too, so they play it: the total goes from 1 to 2 and then
        // to 3.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 2);
        control<QAction>(form, "mnuredo")->trigger();
        QTRY_COMPARE(program->runs_of("tonegen").size(), 3);
        control<QAction>(form, "mnugenerateblip")->trigger();
        QTRY_COMPARE(program->runs_of("tonegen").size(), 4);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
    }

    // A field being typed in changes with each key, so it is played when the edit ends, by Return
    // or by leaving the field, and only if something changed and the sound can be read.
    void playOnChangePlaysAFieldEditWhenItEnds() {
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = fill_sound_fields(editor());
        control<QAction>(form, "mnuplayonchange")->trigger();
        // The filled-in fields are settled before the typing begins, so what follows is an edit of
        // the delay alone.
        settle();
        auto* delay = control<QLineEdit>(form, "delay");
        auto* pause = control<QLineEdit>(form, "pause");
        delay->setFocus();
        QTest::keyClicks(delay, QStringLiteral("5"));
        settle();
        // Still typing: nothing yet.
        QCOMPARE(program->runs_of("tonegen").size(), 0);
        // Return ends the edit and does nothing else: no button is clicked, the field keeps the
        // keyboard.
        QTest::keyClick(delay, Qt::Key_Return);
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        QVERIFY(delay->hasFocus());
        QVERIFY(windows().is_visible<EditorWindow>());
        // Return again with nothing changed plays nothing more.
        QTest::keyClick(delay, Qt::Key_Return);
        // Gives a run that should not happen time to start; a count read at once could miss it.
        settle();
        QCOMPARE(program->runs_of("tonegen").size(), 1);
        // Losing the keyboard ends it too.
        QTest::keyClicks(delay, QStringLiteral("1"));
        QTest::keyClick(delay, Qt::Key_Tab);
        QVERIFY(pause->hasFocus());
        // One edit ended by Tab makes one more run, the second in total.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 2);
        // An edit that leaves the field empty or unconvertible plays nothing and says nothing.
        pause->selectAll();
        // Leaves the pause empty, so from here on the sound cannot be read.
        QTest::keyClick(pause, Qt::Key_Delete);
        QTest::keyClick(pause, Qt::Key_Return);
        auto* frequency = control<QLineEdit>(form, "startfreq");
        frequency->setFocus();
        // Two decimal points, wherever the cursor stands, so the frequency is no number.
        QTest::keyClicks(frequency, QStringLiteral(".5.5"));
        QTest::keyClick(frequency, Qt::Key_Tab);
        settle();
        // Still the two runs from before. The messages are checked as well, because the Play
        // button would complain about such fields and an automatic play must stay silent.
        QCOMPARE(program->runs_of("tonegen").size(), 2);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
    }

    // Follows one sound out to the clipboard and back. Two forms are checked: trimmed text for
    // pasting into other programs, and under sound_mime_type the bytes of a sound file.
    void copySoundPutsItsLineOnTheClipboardAsTextAndOurs() {
        EditorWindow& form = fill_sound_fields(editor());
        control<QRadioButton>(form, "Option2")->click();
        QTest::keyClick(form.windowHandle(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // One line for a chat or a report, and the file's bytes under our type.
        QCOMPARE(data->text(), QString::fromStdString(form.sound_line()).trimmed());
        QCOMPARE(data->data(sound_mime_type), QByteArray::fromStdString(form.sound_line()));
        // Checked apart from the comparison above, so that the line end is pinned down even if
        // sound_line() itself were to change.
        QVERIFY(data->data(sound_mime_type).endsWith("\r\n"));
        // Reads the plain text form, which shows that a line copied out as text loses nothing the
        // parser needs.
        const Result<SoundLine> read = parse_sound_line(data->text().toStdString());
        QVERIFY(read);
        QCOMPARE(read->start_frequency, 440.0);
        QCOMPARE(read->direction, Direction::descend);

        // Back again, after the fields were changed.
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("1000"));
        // The frequency was set to 1000 in between, so a return to 440 must come from the
        // clipboard.
        QTest::keyClick(form.windowHandle(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440"));
        QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
        QVERIFY(program->fake.messages.empty());
    }

    void copySoundRefusesAFieldThatDoesNotRead() {
        EditorWindow& form = fill_sound_fields(editor());
        // Known text put there first, so the last check can tell whether the refused command
        // touched the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        control<QLineEdit>(form, "pause")->clear();
        control<QAction>(form, "mnucopysound")->trigger();
        QCOMPARE(program->fake.messages.size(), std::size_t(1));
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("You missed a field.  Please ensure all data is entered"));
        // As after Play: the keyboard goes to the first field, where the fields are filled in.
        QCOMPARE(form.focusWidget(), control<QLineEdit>(form, "startfreq"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    // One sound in five spellings, as plain_descending has it. Blanks, tabs, line ends and commas
    // may stand around or between the fields, and the result must be the same.
    void pasteTakesALineFromAnywhere_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("as copied") << "6 40 10 0 0 0 0 0 880.25 1.25";
        QTest::newRow("a file's CR LF") << "6 40 10 0 0 0 0 0 880.25 1.25\r\n";
        QTest::newRow("blanks around") << "  \t6 40 10 0 0 0 0 0 880.25 1.25 \n\n";
        QTest::newRow("commas") << "6,40,10,0,0,0,0,0,880.25,1.25";
        QTest::newRow("print zones")
            << " 6             40            10            0             0             0  "
               "           0             0             880.25        1.25\r\n";
    }
    // Starts from an empty editor, so each value checked must come from the paste. The Undo text
    // shows that the paste was recorded without a settle.
    void pasteTakesALineFromAnywhere() {
        QFETCH(QString, text);
        EditorWindow& form = editor();
        QGuiApplication::clipboard()->setText(text);
        control<QAction>(form, "mnupastesound")->trigger();
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("880.25"));
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("6"));
        QCOMPARE(control<QLineEdit>(form, "pause")->text(), QStringLiteral("10"));
        QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
        // No rounding to allow for: 1.25 is exact in binary.
        QCOMPARE(form.sound().variance, 1.25);
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Paste Sound"));
    }

    // Each row gives the reason expected after the common opening of the message. The fields are
    // counted before any is converted, so a wrong number of fields is reported rather than a bad
    // value.
    void pasteRefusesAnythingElseWithOneMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        const QString more_lines = QStringLiteral("it holds more than one line");
        QTest::newRow("nothing") << ""
                                 << "it holds no text";
        QTest::newRow("words") << "a laser sound"
                               << "\"a laser sound\" has 3 fields, not the 10 of a sound line";
        // A quoted line may be 24 characters long. This one is just that and is shown whole; the
        // longer ones below are cut to 23 characters and an ellipsis.
        QTest::newRow("nine fields")
            << "6 40 10 0 0 0 0 0 880.25"
            << "\"6 40 10 0 0 0 0 0 880.25\" has 9 fields, not the 10 of a sound line";
        // Quoted as every message quotes a value: cut, and the cut shown.
        QTest::newRow("eleven fields")
            << "6 40 10 0 0 0 0 0 880.25 1.25 7"
            << "\"6 40 10 0 0 0 0 0 880.2\u2026\" has 11 fields, not the 10 of a sound line";
        // The two halves hold ten values together, but joining them would be a guess, so the line
        // break alone is reason enough.
        QTest::newRow("two lines") << "6 40 10 0 0\n0 0 0 880.25 1.25" << more_lines;
        // The line alone would read, and what follows it would be lost.
        QTest::newRow("a whole line, then more")
            << "6 40 10 0 0 0 0 0 880.25 1.25\nmore text" << more_lines;
        QTest::newRow("a whole line, CR, then another")
            << "6 40 10 0 0 0 0 0 880.25 1.25\r6 40 10 0 0 0 0 0 440 2" << more_lines;
        // The escape byte separates nothing, so the zeros on either side of it become one field
        // and nine are counted. In the message it is shown as a question mark and never sent on as
        // it is.
        QTest::newRow("an escape byte")
            << "6 40 10 0 0\x1b[2J0 0 0 880.25 1.25"
            << "\"6 40 10 0 0?[2J0 0 0 88\u2026\" has 9 fields, not the 10 of a sound line";
        // Ten fields, so the count is right, and the message can name the one that does not
        // convert.
        QTest::newRow("a fraction of notes")
            << "6.5 40 10 0 0 0 0 0 880.25 1.25"
            << "\"6.5 40 10 0 0 0 0 0 880\u2026\": the number of notes field \"6.5\" is not a "
               "whole number from -32768 to 32767";
        QTest::newRow("not a number")
            << "6 40 10 0 0 0 0 0 880.25 x"
            << "\"6 40 10 0 0 0 0 0 880.2\u2026\": the variance factor field \"x\" is not a "
               "number";
    }
    // Checks that a refused paste gives one message and leaves the fields, the direction, the
    // status and the Undo item alone.
    void pasteRefusesAnythingElseWithOneMessage() {
        QFETCH(QString, text);
        QFETCH(QString, why);
        EditorWindow& form = fill_sound_fields(editor());
        settle();
        const Shown before = shown_in(form);
        const QString undo = item_state(form, "mnuundo");
        QGuiApplication::clipboard()->setText(text);
        control<QAction>(form, "mnupastesound")->trigger();
        settle();
        QCOMPARE(program->fake.messages.size(), std::size_t(1));
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("The clipboard holds no sound line to paste: ") + why + ".");
        // The icon is part of what is promised: a warning, not an error of the program.
        QCOMPARE(program->fake.messages.front().icon, Dialogs::Icon::exclamation);
        QCOMPARE(shown_in(form), before);
        QCOMPARE(item_state(form, "mnuundo"), undo);
    }

    // Eight whole numbers and two decimal commas: 200,5 and 1,25 fall into two fields each, so 8 +
    // 4 = 12 are counted. The advice shows the first of the two rewritten, 200.5.
    void pasteOfDecimalCommasSaysHowToWriteTheNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("decimal commas")
            << "6 40 10 0 0 0 0 0 200,5 1,25"
            << "\"6 40 10 0 0 0 0 0 200,5\u2026\" has 12 fields, not the 10 of a sound line: a "
               "decimal comma separates fields in a sound line; write 200.5";
        // Commas that separate the fields are no decimal commas.
        QTest::newRow("nine fields by commas")
            << "6,40,10,0,0,0,0,0,880"
            << "\"6,40,10,0,0,0,0,0,880\" has 9 fields, not the 10 of a sound line";
    }
    // Calls sound_of_text directly, since the reason is all that matters here; the test before
    // this one covers the message around it.
    void pasteOfDecimalCommasSaysHowToWriteTheNumber() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const Result<SoundLine> read = sound_of_text(text);
        QVERIFY(!read);
        QCOMPARE(qt_text(read.error()), reason);
    }

    // Offers two different contents at once. The fields must show the sound from our own type, and
    // the other text, which is no sound line, must not lead to a message.
    void pasteTakesOurTypeBeforeTheText() {
        EditorWindow& form = editor();
        // Handed to the clipboard below, which takes ownership, so the test must not delete it.
        auto* data = sound_mime_data(std::string(plain_descending) + "\r\n");
        data->setText(QStringLiteral("some other text"));
        QGuiApplication::clipboard()->setMimeData(data);
        control<QAction>(form, "mnupastesound")->trigger();
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("880.25"));
    }

    // The sound is started from the editor in both rows; the column says which window has the
    // keyboard when Escape is pressed.
    void stopSoundEndsThePlayingSynthesizerAtOnce_data() {
        QTest::addColumn<bool>("from_wizard");
        QTest::newRow("editor") << false;
        QTest::newRow("archive wizard") << true;
    }
    // The stub writes its process id to a file and then uses exec, so the sleep keeps that same id
    // and the test can follow the one process. It would run for 30 seconds, so an early end must
    // come from the Escape key.
    void stopSoundEndsThePlayingSynthesizerAtOnce() {
        QFETCH(bool, from_wizard);
        // A synthesizer that plays for half a minute, saying who it is.
        program->stub_tool(QStringLiteral("tonegen"),
                           "echo $$ > \"$(dirname \"$0\")/tonegen.pid\"\nexec sleep 30");
        EditorWindow& form = fill_sound_fields(editor());
        QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
        const QString pid_file = program->folder.filePath(QStringLiteral("tonegen.pid"));
        // Waits for content and not just for the file, which the shell creates before it writes
        // the id into it.
        QTRY_VERIFY(QFileInfo(pid_file).size() > 0);
        // An ended process keeps its entry under /proc until its parent has collected it. A
        // missing entry therefore means both ended and reaped.
        const QString proc =
            QStringLiteral("/proc/") + QString::fromLatin1(program->read(pid_file)).trimmed();
        // Makes sure the process was there before the key, or its absence afterwards would mean
        // nothing.
        QVERIFY(QFileInfo::exists(proc));

        QWidget& window = from_wizard ? static_cast<QWidget&>(shown<ArchiveWizard>())
                                      : static_cast<QWidget&>(form);
        window.activateWindow();
        // A shortcut works in the active window, so the key must wait until the window has become
        // that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        // Ended and reaped before the key's handling is over.
        QVERIFY(!QFileInfo::exists(proc));
        QVERIFY(program->fake.messages.empty());
        // Escape closes dialogs elsewhere; here it may stop the sound but must leave both windows
        // as they were.
        QVERIFY(windows().is_visible<EditorWindow>());
        QCOMPARE(windows().is_visible<ArchiveWizard>(), from_wizard);

        // Again with nothing playing: nothing happens.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QVERIFY(program->fake.messages.empty());
        // The second Escape must not start anything either: the one run is the click on Play.
        QCOMPARE(program->runs_of("tonegen").size(), 1);
    }

    // One row for each key and command. A command with several keys has several rows, and keys
    // that the desktop decides are named by their role.
    void standardShortcutsReachTheirCommands_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        // The key's text goes into the row name because the same item can appear more than once
        // and each row needs a name of its own.
        const auto row = [](const char* window, const char* item, QKeySequence keys) {
            QTest::addRow("%s %s %s", window, item, qPrintable(keys.toString()))
                << QString::fromLatin1(window) << QString::fromLatin1(item) << keys;
        };
        row("editor", "mnuopen", QKeySequence(Qt::Key_F3));
        row("editor", "mnuopen", QKeySequence::Open);
        row("editor", "mnusave", QKeySequence::Save);
        // Ctrl+Q where the desktop names no key for Quit.
        row("editor", "mnuexit",
            QKeySequence::keyBindings(QKeySequence::Quit)
                .value(0, QKeySequence(Qt::CTRL | Qt::Key_Q)));
        row("editor", "mnuhlp", QKeySequence::HelpContents);
        row("editor", "mnuexport", QKeySequence(Qt::CTRL | Qt::Key_E));
        row("editor", "mnuundo", QKeySequence::Undo);
        row("editor", "mnuredo", QKeySequence::Redo);
        row("editor", "mnuredo", QKeySequence(Qt::CTRL | Qt::Key_Y));
        row("editor", "mnucopysound", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        row("editor", "mnupastesound", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
        row("editor", "mnurandom", QKeySequence(Qt::CTRL | Qt::Key_R));
        row("editor", "mnumutate", QKeySequence(Qt::CTRL | Qt::Key_M));
        row("editor", "mnugeneratecoin", QKeySequence(Qt::CTRL | Qt::Key_1));
        row("editor", "mnugeneratealarm", QKeySequence(Qt::CTRL | Qt::Key_8));
        row("editor", "mnustop", QKeySequence(Qt::Key_Escape));
        row("wizard", "mnuloadarch", QKeySequence(Qt::CTRL | Qt::Key_O));
        row("wizard", "mnucreate", QKeySequence(Qt::CTRL | Qt::Key_N));
        row("wizard", "mnuexit", QKeySequence::Close);
        row("wizard", "mnustop", QKeySequence(Qt::Key_Escape));
    }
    // Looks the key up among the action's shortcuts, makes sure no other action of the window has
    // it, and then presses it and counts how often the command ran.
    void standardShortcutsReachTheirCommands() {
        QFETCH(QString, window);
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        EditorWindow& form = editor();
        // Something to undo and to redo, so that both are enabled.
        QTest::keyClick(form.windowHandle(), Qt::Key_R, Qt::ControlModifier);
        QTest::keyClick(form.windowHandle(), Qt::Key_R, Qt::ControlModifier);
        // Two random sounds less one undo: one step remains on each side.
        control<QAction>(form, "mnuundo")->trigger();
        QWidget& target = window == QStringLiteral("editor")
                              ? static_cast<QWidget&>(form)
                              : static_cast<QWidget&>(shown<ArchiveWizard>());
        // Needed for the wizard as well as the editor, because the window shown last need not be
        // the active one yet.
        target.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&target));
        QAction* action = control<QAction>(target, item);
        // Every key of a window reaches one command only.
        for (const QAction* other : target.findChildren<QAction*>())
            if (other != action && !keys.isEmpty())
                QVERIFY2(!other->shortcuts().contains(keys), qPrintable(other->objectName()));
        QVERIFY2(action->shortcuts().contains(keys), qPrintable(keys.toString()));
        // Watches from before the key is pressed, since the command runs during the key's
        // handling.
        QSignalSpy triggered(action, &QAction::triggered);
        // The choosers and messages they open are answered by the fakes.
        QTest::keySequence(target.windowHandle(), keys);
        // Exactly one: 0 would mean that the key did not reach the command or that it was
        // disabled, 2 that it ran twice.
        QCOMPARE(triggered.count(), 1);
    }

    // The list holds eight files, newest first. Loading 0 to 7 and saving 8 leaves 8 7 6 5 4 3 2
    // 1; loading 3 again moves it to the front, giving 3 8 7 6 5 4 2 1; and with the file of 5
    // removed, seven remain.
    void openRecentListsTheLastFilesOpenedOrSavedThatStillExist() {
        EditorWindow& form = editor();
        QStringList sounds;
        for (int i = 0; i < 9; ++i)
            sounds << sound_file(QStringLiteral("sound%1.tnf").arg(i), looping_stagger);
        for (int i = 0; i < 8; ++i)
            load(sounds[i]);
        // Saved, and then one loaded again: it moves to the top rather than appearing twice.
        fill_sound_fields(form);
        // The save chooser is answered from the same list as the load chooser.
        program->fake.file_answers.push_back(sounds[8]);
        control<QAction>(form, "mnusave")->trigger();
        load(sounds[3]);
        // Removed from the disk and not from the list, so it is the reading of the list that must
        // notice.
        QFile::remove(sounds[5]);
        // The first loaded fell off when the ninth came; the one gone is dropped.
        const QStringList expected{sounds[3], sounds[8], sounds[7], sounds[6],
                                   sounds[4], sounds[2], sounds[1]};
        QCOMPARE(RecentFiles::files(), expected);

        auto* file_menu = control<QMenu>(form, "mnufile");
        // The submenu is filled when the File menu is about to show. The test does not open the
        // menu, so it gives the signal itself.
        QMetaObject::invokeMethod(file_menu, "aboutToShow");
        auto* recent = control<QMenu>(form, "mnurecent");
        QVERIFY(recent->isEnabled());
        QStringList items;
        for (QAction* item : recent->actions())
            items << item->text();
        QCOMPARE(items.size(), 7);
        // The items count from 1 and the number is the mnemonic, so a digit chooses a file.
        QCOMPARE(items.first(), QStringLiteral("&1 ") + sounds[3]);
        QCOMPARE(items.last(), QStringLiteral("&7 ") + sounds[1]);

        // Opening one loads it as Load does, and it is an undo step named so.
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("1"));
        settle();
        // The second item is the saved file, sounds[8]. The frequency was just set to 1, so the
        // 440 below must come from the file.
        control<QAction>(form, "mnurecent2")->trigger();
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440"));
        QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Load"));
        // Opening from the list counts as opening: the file moves from second place to first.
        QCOMPARE(RecentFiles::files().first(), sounds[8]);
    }

    // The list takes archives as well as sounds, and the kind of file decides which window opens.
    void openRecentOpensAnArchiveInTheWizard() {
        const QString archive = archive_of_two();
        QVERIFY2(!archive.isEmpty(), "the built packls and packmk make no archive");
        EditorWindow& form = editor();
        form.open_file(archive);
        // Closed again, so that a visible wizard at the end must be the work of Open Recent.
        windows().unload<ArchiveWizard>();
        QCOMPARE(RecentFiles::files(), QStringList{archive});
        QMetaObject::invokeMethod(control<QMenu>(form, "mnufile"), "aboutToShow");
        control<QAction>(form, "mnurecent1")->trigger();
        QVERIFY(windows().is_visible<ArchiveWizard>());
        QCOMPARE(control<QListWidget>(windows().get<ArchiveWizard>(), "List1")->count(), 2);
        QVERIFY(program->fake.messages.empty());
    }

    // A fresh program has opened nothing. The submenu must be disabled and empty once the File
    // menu is asked to show.
    void openRecentIsDisabledWithNothingToOpen() {
        EditorWindow& form = editor();
        QMetaObject::invokeMethod(control<QMenu>(form, "mnufile"), "aboutToShow");
        QVERIFY(!control<QMenu>(form, "mnurecent")->isEnabled());
        QVERIFY(control<QMenu>(form, "mnurecent")->actions().isEmpty());
    }

    // The target is a window or the object name of a field. The file column may hold several names
    // with blanks between them, and the outcome selects the checks made at the end.
    void droppedFilesOpenAsTheirCommandsWouldOrAreRefused_data() {
        QTest::addColumn<QString>("target"); // a window, or a field of the editor
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("sound on the editor") << "editor"
                                             << "plain.tnf"
                                             << "loaded";
        QTest::newRow("sound on a field") << "delay"
                                          << "plain.tnf"
                                          << "loaded";
        QTest::newRow("archive on the editor") << "editor"
                                               << "two.tna"
                                               << "wizard";
        QTest::newRow("text on the editor") << "editor"
                                            << "notes.txt"
                                            << "refused";
        QTest::newRow("two sounds on the editor") << "editor"
                                                  << "plain.tnf plain.tnf"
                                                  << "refused";
        QTest::newRow("archive on the wizard") << "wizard"
                                               << "two.tna"
                                               << "wizard";
        QTest::newRow("sound on the wizard") << "wizard"
                                             << "plain.tnf"
                                             << "refused";
    }
    // Puts all the files in the folder for each row and then drops those the row names. A refusal
    // must leave the editor untouched; otherwise the sound is loaded as a step or the archive is
    // listed in the wizard.
    void droppedFilesOpenAsTheirCommandsWouldOrAreRefused() {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        const QString archive = archive_of_two();
        QVERIFY2(!archive.isEmpty(), "the built packls and packmk make no archive");
        sound_file(QStringLiteral("plain.tnf"), plain_descending);
        write_whole_file(program->folder.filePath(QStringLiteral("notes.txt")), "hello\r\n");
        EditorWindow& form = editor();
        QStringList paths;
        // "plain.tnf plain.tnf" gives two paths to the same file: the number of files is what gets
        // refused.
        for (const QString& name : file.split(QLatin1Char(' ')))
            paths << program->folder.filePath(name);
        // Anything but the two window names is looked up as a field, so "delay" drops on that line
        // edit inside the editor.
        QWidget& dropped_on =
            target == QStringLiteral("wizard")   ? static_cast<QWidget&>(shown<ArchiveWizard>())
            : target == QStringLiteral("editor") ? static_cast<QWidget&>(form)
                                                 : *control<QLineEdit>(form, target);
        drop_files(dropped_on, paths);
        settle();
        if (outcome == QStringLiteral("refused")) {
            QCOMPARE(program->fake.messages.size(), std::size_t(1));
            // The table has no message column; naming the archive ending is the part common to the
            // refusals of both windows.
            QVERIFY(program->fake.last_message().contains(QStringLiteral("(.tna)")));
            // Still empty as at the start, so not even the first of two dropped sounds was loaded.
            QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QString());
            QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo (disabled)"));
            return;
        }
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        if (outcome == QStringLiteral("loaded")) {
            QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("880.25"));
            QCOMPARE(item_state(form, "mnuundo"), QStringLiteral("&Undo Load"));
        } else {
            QVERIFY(windows().is_visible<ArchiveWizard>());
            ArchiveWizard& wizard = windows().get<ArchiveWizard>();
            QCOMPARE(control<QListWidget>(wizard, "List1")->count(), 2);
            // The wizard shows the archive's name without its folder.
            QCOMPARE(control<QLabel>(wizard, "Label23")->text(), QStringLiteral("two.tna"));
        }
    }

    // File > Load beside a visible Archive Wizard leaves it disabled; Open Recent and a drop are
    // no File > Load, and leave it as they found it.
    void openRecentAndDropsKeepTheWizardEnabled_data() {
        // The way in is the only difference between the rows: the file, the windows and the
        // resulting sound are the same.
        QTest::addColumn<QString>("way");
        QTest::newRow("File > Load") << "load";
        QTest::newRow("Open Recent") << "recent";
        QTest::newRow("a drop on the editor") << "drop";
    }
    // Each way must load the sound and leave the editor enabled with Loop Options filled but
    // hidden. The difference is in the wizard, which only File > Load leaves disabled.
    void openRecentAndDropsKeepTheWizardEnabled() {
        QFETCH(QString, way);
        const QString path = sound_file(QStringLiteral("plain.tnf"), plain_descending);
        EditorWindow& form = editor();
        // Put on the list directly, because loading the file first would already have changed the
        // windows under test.
        RecentFiles::add(path);
        ArchiveWizard& wizard = shown<ArchiveWizard>();
        if (way == QStringLiteral("load")) {
            program->fake.file_answers.push_back(path);
            control<QAction>(form, "mnuopen")->trigger();
        } else if (way == QStringLiteral("recent")) {
            QMetaObject::invokeMethod(control<QMenu>(form, "mnufile"), "aboutToShow");
            control<QAction>(form, "mnurecent1")->trigger();
        } else {
            drop_files(form, {path});
        }
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("880.25"));
        QVERIFY(windows().is_present<LoopOptionsDialog>() &&
                !windows().is_visible<LoopOptionsDialog>());
        // False is expected for "load" and true for the other two, so a change in either direction
        // fails.
        QCOMPARE(wizard.isEnabled(), way != QStringLiteral("load"));
        QVERIFY(form.isEnabled());
    }

    // Holds the window against the files it should agree with, the licence and the package's
    // metainfo, instead of repeating their text here. The homepage part has two branches, since
    // the metainfo may name none.
    void aboutShowsTheVersionTheLicenceAndTheHomepageItHas() {
        editor();
        control<QAction>(editor(), "mnuabout")->trigger();
        AboutWindow& about = windows().get<AboutWindow>();
        // The sizes compared below are those of a laid-out window, so it has to be on the screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The captions it always had stay.
        QCOMPARE(control<QLabel>(about, "Label1")->text(),
                 QStringLiteral("TONBRIX V1\nSound effects from numbers"));
        QCOMPARE(control<QPushButton>(about, "Command1")->text(), QStringLiteral("OK"));
        auto* version = control<QLabel>(about, "version");
        // The version is given by its start and its length, so nothing relies on a terminating
        // zero.
        QCOMPARE(version->text(),
                 QStringLiteral("Version %1, MIT licence")
                     .arg(QString::fromLatin1(project_version.data(), project_version.size())));
        const QString licence =
            QString::fromUtf8(read_whole_file(QStringLiteral(TONBRIX_SOURCE_DIR "/LICENSE")));
        QVERIFY(licence.startsWith(QStringLiteral("MIT License")));
        // The full licence is in the tooltip; it is trimmed because the file ends with a line
        // break.
        QCOMPARE(version->toolTip(), licence.trimmed());
        // Each fact is seen whole.
        QVERIFY(version->sizeHint().width() <= version->width());
        // The homepage the package's metainfo names, the one place that names it; none yet,
        // and then no link at all.
        const QString metainfo = QString::fromUtf8(read_whole_file(
            QStringLiteral(TONBRIX_SOURCE_DIR "/packaging/org.tonbrix.tonbrix.metainfo.xml")));
        // The one group captures the address. Without a match it is empty, and that selects the
        // branch in which no link may appear.
        const QRegularExpression named(QStringLiteral("<url type=\"homepage\">([^<]+)</url>"));
        const QString expected = named.match(metainfo).captured(1);
        auto* homepage = about.findChild<QLabel*>(QStringLiteral("homepage"));
        if (expected.isEmpty()) {
            QVERIFY(!homepage);
            // Looks through all the labels, so an address written into some other one is found
            // too.
            for (const QLabel* label : about.findChildren<QLabel*>())
                QVERIFY2(!label->text().contains(QStringLiteral("://")), qPrintable(label->text()));
            return;
        }
        QVERIFY(homepage);
        QVERIFY(homepage->sizeHint().width() <= homepage->width());
        LinkCatcher browser;
        // Takes over https links for the length of the click, so that no real browser is started.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        // Near the left edge and halfway down, where the link's text begins; the middle of a wide
        // label could miss it.
        QTest::mouseClick(homepage, Qt::LeftButton, {}, QPoint(4, homepage->height() / 2));
        // Taken back before the comparison, which returns on failure: the handler is a local
        // object and must not stay registered beyond this test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // A list of one: the click opened the address once, and nothing else.
        QCOMPARE(browser.opened, QList<QUrl>{QUrl(expected)});
        QCOMPARE(homepage->text().contains(QUrl(expected).host()), true);
    }

    // Walks the editor's widgets instead of naming them, so a control added later is covered
    // without a change here.
    void everyEditorControlIsNamedAndDescribed() {
        EditorWindow& form = editor();
        // Limited to line edits, buttons and labels; other widgets, such as plain containers, are
        // passed over.
        for (QWidget* widget : form.area()->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
                !qobject_cast<QLabel*>(widget))
                continue;
            // The object name is printed on failure, because the missing name is the very thing
            // that would identify the control.
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
            QVERIFY2(!widget->accessibleDescription().isEmpty(), qPrintable(widget->objectName()));
        }
    }

    // Caption is the object name of the label and name is the text to be read out. Unit is a part
    // of the tooltip, so the rest of its wording can change freely.
    void everyFieldIsNamedByItsCaptionAndSaysItsUnit_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unit");
        const auto row = [](const char* window, const char* field, const char* caption,
                            const char* name, const char* unit) {
            // Window and field together name the row, since Text1 occurs in several windows.
            QTest::addRow("%s %s", window, field) << window << field << caption << name << unit;
        };
        row("editor", "startfreq", "Label2", "Starting Frequency",
            "Hz, digits and a decimal point");
        row("editor", "numnotes", "Label1", "Number of Notes", "a whole number from 0 to 32767");
        row("editor", "varfactor", "Label3", "Variance Factor", "digits and a decimal point");
        row("editor", "delay", "Label4", "Delay", "ms each note sounds, a whole number from 0");
        row("editor", "pause", "Label5", "Pause", "ms of silence after each note, a whole number");
        row("loop options", "Text1", "Label1", "Number of Iterations", "0 for no looping");
        row("stagger", "Text1", "Label1", "Number of Iterations", "a whole number from 0 to 32767");
        row("stagger", "Text2", "Label2", "Variance Factor", "digits and a decimal point");
        row("archive make", "Text1", "Label1",
            "Enter a name for your Archive (8 characters maximum)", "1 to 8 of the letters");
    }
    // Ties three things together for each field: the label has the field as its buddy, the
    // accessible name is the caption's wording, and the tooltip tells the unit.
    void everyFieldIsNamedByItsCaptionAndSaysItsUnit() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(QString, unit);
        // Opens the editor as in a normal run; the dialogs are then fetched without being shown,
        // so these properties must be set before a dialog first appears.
        editor();
        QWidget& form = window == QStringLiteral("editor")
                            ? static_cast<QWidget&>(windows().get<EditorWindow>())
                        : window == QStringLiteral("loop options")
                            ? static_cast<QWidget&>(windows().get<LoopOptionsDialog>())
                        : window == QStringLiteral("stagger")
                            ? static_cast<QWidget&>(windows().get<StaggerDialog>())
                            : static_cast<QWidget&>(windows().get<ArchiveMakeDialog>());
        auto* edit = control<QLineEdit>(form, field);
        // The buddy is what takes the keyboard when the caption's mnemonic is pressed, so it must
        // be this very field.
        QCOMPARE(control<QLabel>(form, caption)->buddy(), edit);
        QCOMPARE(edit->accessibleName(), name);
        QVERIFY2(edit->toolTip().contains(unit), qPrintable(edit->toolTip()));
        // Equal in full, so those who hear the description are told the same as those who see the
        // tooltip.
        QCOMPARE(edit->accessibleDescription(), edit->toolTip());
    }
};

// Creates a full QApplication, unlike the command line test, because the tests open windows and
// send them keys.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
