// File > Save and File > Load: the sound file, the editor's fields and the two loop dialogs.
#include "model/sound_file.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/settings.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// Both choosers are compared with this one text, for Save and for Load, so a change to the
// program's filter needs the same change here.
const QString sound_filter = QStringLiteral("Sound Files (*.tnf)|*.tnf");

// Ten fields as a saved line would hold them: notes, delay, pause, loop type, direction,
// loop iterations, stagger iterations, stagger variance, frequency, variance.
QByteArray line(int loop_type, int direction, int loops) {
    // The four arguments left out stay fixed, and tests count on them: the stagger iterations 4,
    // the stagger variance .5 (shown as 0.5 once loaded) and the frequency 440.25. As an example,
    // line(2, 1, 3) gives "10 5 2 2 1 3 4 .5 440.25 1.5" and a CR LF. Adding or moving a field
    // here shifts what the loading tests expect.
    return QStringLiteral("10 5 2 %1 %2 %3 4 .5 440.25 1.5\r\n")
        .arg(loop_type)
        .arg(direction)
        .arg(loops)
        .toLatin1();
}

} // namespace

// Drives the editor through its own controls and menu actions, with the fixture's fake standing in
// for the file chooser and the message box. A test queues a path, triggers the action, then
// compares the fields, the sound held by the form, the two loop dialogs, the recorded choosers and
// messages, and the bytes on disk. Functions ending in _data fill the rows that the function of
// the same name without the suffix runs through, one call a row.
class LoadSaveTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    // Tests keep the returned reference while load() and save() come through here again, so
    // showing the editor a second time has to give the same window with its fields untouched.
    EditorWindow& editor() {
        windows().show<EditorWindow>();
        return windows().get<EditorWindow>();
    }
    // The path is queued before the action is triggered because the chooser is answered while
    // trigger() runs. With nothing queued, the chooser counts as cancelled.
    void load(const QString& path) {
        program->fake.file_answers.push_back(path);
        control<QAction>(editor(), "mnuopen")->trigger();
    }
    // Same order as load(). When Save refuses a field, it stops before the chooser, and the path
    // queued here is left unused.
    void save(const QString& path) {
        program->fake.file_answers.push_back(path);
        control<QAction>(editor(), "mnusave")->trigger();
    }

private slots:
    void initTestCase() { require_asked_locale(); }
    // Qt Test calls this before every test function and before every data row, so no row sees the
    // windows, files or recorded messages of the one before.
    void init() { program = std::make_unique<ProgramFixture>(); }
    // The old fixture goes here, before init() builds the next. Left to the assignment in init(),
    // the new one would be constructed while the old one was still alive.
    void cleanup() { program.reset(); }

    void saveThenLoadGivesBackTheSound() {
        EditorWindow& form = editor();
        // The texts are chosen so that writing and reading them changes their look: 440.50 comes
        // back as 440.5, .5 as 0.5 and 007 as 7. That tells a field filled from the file from one
        // that kept its typed text.
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("440.50"));
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("12"));
        control<QLineEdit>(form, "varfactor")->setText(QStringLiteral(".5"));
        control<QLineEdit>(form, "delay")->setText(QStringLiteral("30"));
        control<QLineEdit>(form, "pause")->setText(QStringLiteral("007"));
        // The click lands near the left edge, on the button's indicator. A radio button answers to
        // clicks on its indicator and label, which need not reach the middle of the widget.
        QTest::mouseClick(control<QRadioButton>(form, "Option2"), Qt::LeftButton, {}, QPoint(8, 8));
        form.set_loop(LoopType::wave, 3);
        form.set_stagger(2, 1.25);
        const QString first = program->work_path("first.tnf");
        save(first);
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.choosers[0].title, QStringLiteral("Save Sound File"));
        QCOMPARE(program->fake.choosers[0].filter, sound_filter);
        QVERIFY(program->fake.choosers[0].save);
        // The typed fields are written as they stand, 007 and 440.50 included, while the values
        // between them come from the sound: 1 for wave, 0 for descend, 3 loops, 2 stagger
        // iterations and 1.25. The comparison is of raw bytes, so the padding between the columns
        // and the closing CR LF are part of what is checked.
        QCOMPARE(
            program->read(first),
            QByteArray("12            30            007            1             0      "
                       "       3             2             1.25         440.50        .5\r\n"));

        // Another sound in between, then the saved one back.
        for (QLineEdit* field :
             {control<QLineEdit>(form, "startfreq"), control<QLineEdit>(form, "numnotes"),
              control<QLineEdit>(form, "varfactor"), control<QLineEdit>(form, "delay")})
            field->setText(QStringLiteral("1"));
        // The delay passes the double-click interval before the press, so that this click is not
        // joined to the earlier one on Option2 and taken for a double click.
        QTest::mouseClick(control<QRadioButton>(form, "Option1"), Qt::LeftButton, {}, QPoint(8, 8),
                          QApplication::doubleClickInterval() + 50);
        // A default sound wipes the loop and stagger values set above, so the wave, 3, 2 and 1.25
        // expected below can come from the file alone.
        form.set_sound(SoundEffect());
        load(first);
        QCOMPARE(program->fake.choosers.size(), 2u);
        QCOMPARE(program->fake.choosers[1].title, QStringLiteral("Load A Sound File"));
        QCOMPARE(program->fake.choosers[1].filter, sound_filter);
        QVERIFY(!program->fake.choosers[1].save);
        QVERIFY(program->fake.messages.empty());
        // The fields show number texts of what was read.
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440.5"));
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("12"));
        QCOMPARE(control<QLineEdit>(form, "varfactor")->text(), QStringLiteral("0.5"));
        QCOMPARE(control<QLineEdit>(form, "delay")->text(), QStringLiteral("30"));
        QCOMPARE(control<QLineEdit>(form, "pause")->text(), QStringLiteral("7"));
        QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());
        // The direction is checked in both places where it lives, the radio button and the sound,
        // since Save writes the sound's value.
        QCOMPARE(form.sound().direction, Direction::descend);
        QCOMPARE(form.sound().loop_type, LoopType::wave);
        QCOMPARE(form.sound().loop_iterations, Integer{3});
        QCOMPARE(form.sound().stagger_iterations, Integer{2});
        QCOMPARE(form.sound().stagger_variance, 1.25);
        QCOMPARE(form.sound().start_frequency, 440.5);
        QCOMPARE(form.sound().pause, 7.0);

        const QString second = program->work_path("second");
        save(second); // no extension is added
        // The two files are compared as values, not as bytes: the first holds 440.50 and 007, the
        // second the reloaded texts 440.5 and 7. Both results are tested for success before they
        // are dereferenced.
        const Result<SoundLine> before = read_sound(std_path(first));
        const Result<SoundLine> after = read_sound(std_path(second));
        QVERIFY(before && after);
        QCOMPARE(*after, *before);
        QVERIFY(!windows().is_visible<LoopOptionsDialog>());
        QVERIFY(!windows().is_visible<StaggerDialog>());
    }

    void loadPreparesTheLoopDialogsHidden_data() {
        QTest::addColumn<int>("loop_type");
        QTest::addColumn<int>("loops");
        QTest::addColumn<QString>("loop_option");
        QTest::addColumn<QString>("status");
        // The loop type picks the option button: 0 is Option3, 1 is Option1 and 2 is Option2. The
        // status text is compared whole, so the five leading blanks of the Off text count.
        QTest::newRow("normal, no looping") << 0 << 0 << "Option3"
                                            << "     Looping Off";
        QTest::newRow("wave") << 1 << 2 << "Option1"
                              << "Looping On";
        QTest::newRow("stagger") << 2 << 3 << "Option2"
                                 << "Looping On";
        // No button stands for type 5, so Option3 stays checked as it was. The sound still keeps
        // the 5 as its loop type, and with one loop the status says On.
        QTest::newRow("unknown type selects nothing new") << 5 << 1 << "Option3"
                                                          << "Looping On";
    }
    void loadPreparesTheLoopDialogsHidden() {
        QFETCH(int, loop_type);
        QFETCH(int, loops);
        QFETCH(QString, loop_option);
        QFETCH(QString, status);
        const QString path = program->work_path("sound.tnf");
        testing::write_whole_file(path, line(loop_type, 1, loops));
        EditorWindow& form = editor();
        load(path);
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(control<QLabel>(form, "Label6")->text(), status);
        // The number is cast rather than named so that the row with 5, which has no button of its
        // own, can be compared too.
        QCOMPARE(form.sound().loop_type, static_cast<LoopType>(loop_type));
        QVERIFY(form.isEnabled());

        // Present and visible are separate states here: Load creates the dialog and fills it but
        // leaves it hidden. Presence is checked first, so that get() below is asked for a dialog
        // that exists.
        QVERIFY(windows().is_present<LoopOptionsDialog>());
        QVERIFY(!windows().is_visible<LoopOptionsDialog>());
        auto& loop_options = windows().get<LoopOptionsDialog>();
        QCOMPARE(control<QLineEdit>(loop_options, "Text1")->text(), QString::number(loops));
        QVERIFY(control<QRadioButton>(loop_options, loop_option)->isChecked());
        QVERIFY(loop_options.isEnabled()); // Stagger chosen without opening its dialog
        QVERIFY(windows().is_present<StaggerDialog>());
        QVERIFY(!windows().is_visible<StaggerDialog>());
        auto& stagger = windows().get<StaggerDialog>();
        // The 4 and 0.5 are the fixed stagger values in line(), the same in every row, so the
        // stagger dialog is filled even when the loop type is not stagger.
        QCOMPARE(control<QLineEdit>(stagger, "Text1")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLineEdit>(stagger, "Text2")->text(), QStringLiteral("0.5"));
    }

    void direction_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("descending_before");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("stored");
        // Each of the first three rows starts from the opposite button, or from the untouched one,
        // so that the load has to move the selection. In this row Descend is checked first and the
        // 1 has to bring back Option1.
        QTest::newRow("1 ascends") << 1 << true << "Option1" << 1;
        QTest::newRow("0 descends") << 0 << false << "Option2" << 0;
        // A number other than 1 selects Descend. Here that changes the buttons, and the change
        // stores Descend's own value over the 7 that was read.
        QTest::newRow("7 selects Descend, which stores 0") << 7 << false << "Option2" << 0;
        // Checking a button that is already checked emits no toggled signal, so nothing overwrites
        // the number from the file and 7 is kept.
        QTest::newRow("7 with Descend selected already stays") << 7 << true << "Option2" << 7;
    }
    void direction() {
        QFETCH(int, direction);
        QFETCH(bool, descending_before);
        QFETCH(QString, selected);
        QFETCH(int, stored);
        EditorWindow& form = editor();
        // This happens before the load because the outcome for 7 depends on which button was
        // checked at that moment: 0 is stored if the selection changes, 7 if it does not.
        if (descending_before)
            control<QRadioButton>(form, "Option2")->setChecked(true);
        const QString path = program->work_path("sound.tnf");
        testing::write_whole_file(path, line(0, direction, 0));
        load(path);
        QVERIFY(control<QRadioButton>(form, selected)->isChecked());
        QCOMPARE(form.sound().direction, static_cast<Direction>(stored));
    }

    void secondLoadTurnsLoopingOff() {
        const QString looping = program->work_path("looping.tnf");
        const QString once = program->work_path("once.tnf");
        // The first file leaves the dialog with three loops of type wave, the second has none, so
        // the second load has to undo each thing the first one set.
        testing::write_whole_file(looping, line(1, 1, 3));
        testing::write_whole_file(once, line(0, 1, 0));
        EditorWindow& form = editor();
        load(looping);
        // The reference is taken after the first load, which creates the dialog, and is used again
        // after the second, which refills the same one instead of making another.
        auto& loop_options = windows().get<LoopOptionsDialog>();
        QVERIFY(control<QRadioButton>(loop_options, "Option1")->isEnabled());
        load(once);
        QCOMPARE(control<QLabel>(form, "Label6")->text(), QStringLiteral("     Looping Off"));
        // The dialog was present: its change handler ran on the new text.
        QCOMPARE(control<QLineEdit>(loop_options, "Text1")->text(), QStringLiteral("0"));
        // With 0 in the loop count, the wave option is greyed out and the selection falls back to
        // Option3.
        QVERIFY(!control<QRadioButton>(loop_options, "Option1")->isEnabled());
        QVERIFY(control<QRadioButton>(loop_options, "Option3")->isChecked());
        QCOMPARE(control<QAction>(loop_options, "mnulooping")->text(),
                 QStringLiteral("&Looping On"));
    }

    void loopDialogsOpenAsLoadLeftThem() {
        const QString path = program->work_path("stagger.tnf");
        testing::write_whole_file(path, line(2, 1, 3));
        EditorWindow& form = editor();
        // Load creates both dialogs and fills them with 3 loops, 4 stagger iterations and 0.5, and
        // leaves them hidden until they are opened below.
        load(path);
        // Changed after the Load: the dialogs' load handlers must not run again.
        form.set_stagger(9, form.sound().stagger_variance);
        // From here the sound holds 8 loops and 9 stagger iterations, while the dialogs still hold
        // 3 and 4. A dialog that filled itself again on opening would show the new numbers.
        form.set_loop(form.sound().loop_type, 8);

        QTest::mouseClick(control<QPushButton>(form, "loopbut"), Qt::LeftButton);
        auto& loop_options = windows().get<LoopOptionsDialog>();
        QVERIFY(loop_options.isVisible());
        // 3 is the count from the file. An 8 here would mean that opening the dialog had read the
        // sound again.
        QCOMPARE(control<QLineEdit>(loop_options, "Text1")->text(), QStringLiteral("3"));
        QVERIFY(control<QRadioButton>(loop_options, "Option2")->isChecked());
        control<QAction>(loop_options, "mnustagger")->trigger();
        auto& stagger = windows().get<StaggerDialog>();
        QVERIFY(stagger.isVisible());
        QCOMPARE(control<QLineEdit>(stagger, "Text1")->text(), QStringLiteral("4"));
        QCOMPARE(control<QLineEdit>(stagger, "Text2")->text(), QStringLiteral("0.5"));
        // Opening the stagger dialog from the menu disables the loop dialog behind it. After a
        // plain Load of type 2 it stays enabled, since the stagger dialog has not been opened.
        QVERIFY(!loop_options.isEnabled());
    }

    // Load says why, where a Load that cannot read its file would end without a word: a field
    // saved empty leaves the line a field short, which is what it names, not the field that
    // moved into another's place (a stagger variance of 0.5 into the stagger iterations).
    void saveWithEmptyFieldsIsRefusedOnLoad_data() {
        // The texts are in the order of the names array in the test: starting frequency, number of
        // notes, variance factor, delay, pause. That is not the order of the saved line, which
        // starts with the number of notes.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("reason");
        // Three of the ten fields are written as nothing but blanks, and blanks also separate the
        // fields, so a reader finds 10 - 3 = 7.
        QTest::newRow("three empty")
            << QStringList{"300", "4", "", "", ""} << "the line has 7 fields, not 10";
        QTest::newRow("the pause empty")
            << QStringList{"300", "4", "2", "50", ""} << "the line has 9 fields, not 10";
        QTest::newRow("the starting frequency empty")
            << QStringList{"", "4", "2", "50", "10"} << "the line has 9 fields, not 10";
    }
    void saveWithEmptyFieldsIsRefusedOnLoad() {
        QFETCH(QStringList, fields);
        QFETCH(QString, reason);
        EditorWindow& form = editor();
        // Non-zero stagger values give the shifted line something recognisable. With the pause
        // empty, the values after it move up one place and 0.5 lands seventh, where the stagger
        // iterations belong.
        form.set_stagger(2, 0.5);
        const char* names[] = {"startfreq", "numnotes", "varfactor", "delay", "pause"};
        for (int i = 0; i < 5; ++i)
            control<QLineEdit>(form, names[i])->setText(fields[i]);
        const QString path = program->work_path("gaps.tnf");
        save(path);
        // Save lets empty fields through without a word; it is Load that refuses the resulting
        // line.
        QVERIFY(program->fake.messages.empty());
        QVERIFY(QFile::exists(path));

        // The loop count and the number of notes are changed after the save, so that they differ
        // from the file. If the refused load had applied part of the line, the 6 or the 7 would be
        // gone.
        form.set_loop(form.sound().loop_type, 6);
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("7"));
        load(path);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Cannot load the sound file \"%1\": %2.").arg(path, reason));
        QCOMPARE(form.sound().loop_iterations, Integer{6});
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("7"));
        // The dialogs are prepared after the line has been accepted, so a refused load creates
        // none.
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
    }

    // A FIFO is refused at once, whether loaded or saved to; a symlink's target is saved to,
    // with its permissions.
    void onlyRegularFilesAreLoadedOrSaved() {
        EditorWindow& form = editor();
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("5"));
        const QString fifo = program->work_path("pipe.tnf");
        // mkfifo returns 0 on success. With no process at the other end, a plain open of the pipe
        // for reading or writing blocks, so the program has to look at the kind of file before it
        // opens it, or this test would hang.
        QCOMPARE(::mkfifo(std_path(fifo).c_str(), 0600), 0);
        load(fifo);
        save(fifo);
        // The refused load comes first and the refused save second, which is the order the two
        // messages are compared in below.
        QCOMPARE(program->fake.messages.size(), 2u);
        QCOMPARE(program->fake.messages[0].text,
                 QStringLiteral("Cannot load the sound file \"%1\": is a FIFO, not a regular file.")
                     .arg(fifo));
        QCOMPARE(program->fake.messages[1].text,
                 QStringLiteral("Cannot save the sound file \"%1\": is a FIFO, not a regular file.")
                     .arg(fifo));
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("5"));

        const QString target = program->work_path("real.tnf"),
                      link = program->work_path("link.tnf");
        // This line starts with "10 ", so finding "5 " at the start later shows that the save
        // reached the target.
        testing::write_whole_file(target, line(0, 1, 0));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The link holds a relative name, which is resolved from the link's own folder, where
        // real.tnf lies.
        QVERIFY(QFile::link(QStringLiteral("real.tnf"), link));
        save(link);
        // Still the two messages from the pipe: saving through the link added none.
        QCOMPARE(program->fake.messages.size(), 2u);
        // A save that replaced the path by renaming a new file over it would turn the link into a
        // regular file and leave the target with its old content.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(program->read(target).startsWith("5 ")); // the number of notes comes first
        // On Unix, Qt reports the rights of the current user along with those of the owner. The
        // test's user owns the file, so the User flags appear although just the Owner flags were
        // set.
        QCOMPARE(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Whatever a person pastes, the saved file reads back as the fields showed it.
    void pastedTextSavesAndLoadsBackTheSame() {
        EditorWindow& form = editor();
        const QStringList typed = {"440", "1", "2", "50", "0"};
        QLineEdit* const fields[] = {
            control<QLineEdit>(form, "startfreq"), control<QLineEdit>(form, "numnotes"),
            control<QLineEdit>(form, "varfactor"), control<QLineEdit>(form, "delay"),
            control<QLineEdit>(form, "pause")};
        // The texts are typed key by key instead of set, so that they pass the filter that user
        // input goes through. The cursor ends up behind the text, which is where the pastes below
        // go.
        for (int i = 0; i < 5; ++i) {
            fields[i]->setFocus();
            QTest::keyClicks(fields[i], typed[i]);
        }
        // Each paste holds a character its field does not take: a blank, a point in a whole
        // number, a comma. The paste is dropped as a whole, not stripped of that character: "1 2"
        // cut down to 12 would have made the number of notes 112 instead of 1.
        for (const auto& [field, pasted] :
             {std::pair{control<QLineEdit>(form, "numnotes"), "1 2"},
              std::pair{control<QLineEdit>(form, "delay"), "2.5"},
              std::pair{control<QLineEdit>(form, "startfreq"), "1,5"}}) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
            field->setFocus();
            // Shift+Insert pastes from the clipboard through the field's own key handling, so the
            // filter sees it as it would a user's paste.
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        }
        const QString path = program->work_path("pasted.tnf");
        save(path);
        // Overwriting the fields makes sure that the texts compared at the end were read from the
        // file.
        for (QLineEdit* field : fields)
            field->setText(QStringLiteral("7"));
        load(path);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QStringList shown;
        for (QLineEdit* field : fields)
            shown << field->text();
        QCOMPARE(shown, typed);
    }

    // Text set from code is not filtered; Save refuses what would not read back as it stands.
    void saveRefusesAFieldThatWouldNotReadBack_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The upper end is the largest 16-bit Integer. The lower end is 0, not -32768, because
        // this is the range for what may be typed.
        const QString whole = QStringLiteral(" must be a whole number from 0 to 32767, not ");
        QTest::newRow("a blank in the number of notes") << "numnotes"
                                                        << "1 2"
                                                        << "Number of Notes" + whole + "\"1 2\".";
        QTest::newRow("notes beyond an Integer") << "numnotes"
                                                 << "40000"
                                                 << "Number of Notes" + whole + "\"40000\".";
        // Thirteen digits are also beyond 32 bits, so the range check has to cope with a number
        // that a plain int cannot hold. The message quotes the text as it stands in the field.
        QTest::newRow("delay beyond an Integer") << "delay"
                                                 << "1234567890123"
                                                 << "Delay" + whole + "\"1234567890123\".";
        QTest::newRow("pause beyond an Integer") << "pause"
                                                 << "40000"
                                                 << "Pause" + whole + "\"40000\".";
        QTest::newRow("two points") << "startfreq"
                                    << "1.2.3"
                                    << "Starting Frequency must be a number such as 440 or 0.25, "
                                       "not \"1.2.3\".";
    }
    void saveRefusesAFieldThatWouldNotReadBack() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        EditorWindow& form = editor();
        // Five good texts go in first and one is then replaced, so the refusal can be put down to
        // that field alone.
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("440"));
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("3"));
        control<QLineEdit>(form, "varfactor")->setText(QStringLiteral("2"));
        control<QLineEdit>(form, "delay")->setText(QStringLiteral("50"));
        control<QLineEdit>(form, "pause")->setText(QStringLiteral("0"));
        control<QLineEdit>(form, field)->setText(text);
        const QString path = program->work_path("sound.tnf");
        // A valid file already lies at the path, so that a save which wrote before checking would
        // show up as changed bytes at the end.
        const QByteArray earlier = line(0, 1, 0);
        testing::write_whole_file(path, earlier);
        save(path);
        QVERIFY(program->fake.choosers.empty()); // refused before a file is chosen
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        // The refusal also moves the focus to the field at fault, which is found here by its
        // object name.
        QCOMPARE(form.focusWidget()->objectName(), field);
        QCOMPARE(program->read(path), earlier);
    }

    // The sound choosers open where the last one was answered, now and in the next run (the
    // fixture keeps the settings in its own folder).
    void choosersStartWhereTheUserLastWas() {
        // The two sound folders lie directly in the fixture's folder, so the folders recorded by
        // the choosers can be compared with paths built from the same base.
        const QDir base(program->folder.path());
        QVERIFY(base.mkpath(QStringLiteral("a")) && base.mkpath(QStringLiteral("b")));
        const QString in_a = base.filePath(QStringLiteral("a/one.tnf"));
        const QString in_b = base.filePath(QStringLiteral("b/two.tnf"));
        EditorWindow& form = editor();
        control<QLineEdit>(form, "startfreq")->setText(QStringLiteral("300"));
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("4"));
        control<QLineEdit>(form, "varfactor")->setText(QStringLiteral("2"));
        control<QLineEdit>(form, "delay")->setText(QStringLiteral("10"));
        control<QLineEdit>(form, "pause")->setText(QStringLiteral("0"));
        save(in_a);
        save(in_b);
        program->fake.file_answers.push_back(std::nullopt); // a cancelled Load remembers nothing
        control<QAction>(form, "mnuopen")->trigger();
        load(in_a);
        // One more cancelled chooser, opened just to record which folder the load from a left
        // behind.
        program->fake.file_answers.push_back(std::nullopt);
        control<QAction>(form, "mnusave")->trigger();
        QStringList opened;
        for (const Dialogs::FileChooser& chooser : program->fake.choosers)
            opened << chooser.folder;
        // One entry for each of the five choosers: the first save has nothing to go by, the second
        // starts in a, the cancelled load in b, the load after it still in b, and the last save in
        // a again.
        QCOMPARE(opened, QStringList({QString(), base.filePath("a"), base.filePath("b"),
                                      base.filePath("b"), base.filePath("a")}));
        QVERIFY(program->fake.messages.empty());
        // The next run would find the folder through this key, so the test reads the settings file
        // itself. It holds a, from the last chooser that was answered.
        QCOMPARE(QSettings(settings_file(), QSettings::IniFormat)
                     .value(QStringLiteral("sound_folder"))
                     .toString(),
                 base.filePath("a"));
    }

    // tonbrix FILE: the sound is loaded as File > Load loads it, with Load's message when it
    // cannot be read.
    void aSoundNamedOnTheCommandLineLoadsAsLoadWould() {
        const QString path = program->work_path("given.tnf");
        testing::write_whole_file(path, line(1, 0, 3));
        EditorWindow& form = editor();
        // The path is handed over directly, so no chooser may appear, which the empty list below
        // confirms.
        form.open_file(path);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(program->fake.choosers.empty());
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440.25"));
        QCOMPARE(form.sound().loop_type, LoopType::wave);
        QVERIFY(control<QRadioButton>(form, "Option2")->isChecked());

        const QString missing = program->work_path("missing.tnf");
        // The same missing file is opened both ways, and the two messages have to be equal. The
        // reason after the colon is not spelled out, so its wording may change as long as both
        // ways share it.
        form.open_file(missing);
        load(missing);
        QCOMPARE(program->fake.messages.size(), 2u);
        QVERIFY2(program->fake.messages[0].text.startsWith(
                     QStringLiteral("Cannot load the sound file \"%1\": ").arg(missing)),
                 qPrintable(program->fake.messages[0].text));
        QCOMPARE(program->fake.messages[0].text, program->fake.messages[1].text);
        // The frequency of the first sound is still there: neither failed load touched the fields.
        QCOMPARE(control<QLineEdit>(form, "startfreq")->text(), QStringLiteral("440.25"));
    }

    // A paste far longer than any number is cut to what a field may hold, so that Save and
    // Play write a line that reads back and fits an archive, whatever the other values are.
    void fieldsHoldNoMoreThanASoundLineCarries() {
        // Playing starts tonegen, so a stub takes its place and its runs can be counted at the
        // end.
        program->stub_tool(QStringLiteral("tonegen"));
        EditorWindow& form = editor();
        QGuiApplication::clipboard()->setText(QString(20000, QLatin1Char('0')));
        for (const char* name : {"startfreq", "numnotes", "varfactor", "delay", "pause"}) {
            QLineEdit* field = control<QLineEdit>(form, name);
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            // A paste made up of accepted characters is shortened to max_typed_text, unlike one
            // with a foreign character, which is dropped whole.
            QCOMPARE(field->text(), QString(static_cast<int>(max_typed_text), QLatin1Char('0')));
        }
        // The lowest 16-bit Integers and the smallest negative double in size have long texts, so
        // together with the full fields they push the line towards max_sound_line.
        form.set_sound({.loop_type = LoopType::stagger,
                        .direction = static_cast<Direction>(-32768),
                        .loop_iterations = -32768,
                        .stagger_iterations = -32768,
                        .stagger_variance = -4.94065645841247E-324});
        const QString path = program->work_path("long.tnf");
        save(path);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        // The lower bound keeps an empty file from passing the size check that follows.
        QVERIFY(QFileInfo(path).size() > 0);
        QVERIFY(QFileInfo(path).size() <= qint64(max_sound_line));
        load(path);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        // A full field of zeros is read as the number 0 and shown as a single digit.
        QCOMPARE(control<QLineEdit>(form, "delay")->text(), QStringLiteral("0"));
        QCOMPARE(form.sound().stagger_iterations, Integer{-32768});
        form.play_sound();
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        // Play writes its line to snd.tmp in the working folder. Reading it back shows that the
        // line is well formed even with these extreme values.
        const Result<SoundLine> played = read_sound(std_path(program->work_path("snd.tmp")));
        QVERIFY2(played, played.error().c_str());
        // The tool runs as a separate process, so the count is polled until it gets to 1 rather
        // than compared once.
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
    }

    // A loaded value longer than its field shows its start ("1.2345…"), not its tail.
    void loadedValuesShowTheirStart() {
        const QString path = program->work_path("wide.tnf");
        // The third value is a 7 behind many zeros, the ninth a frequency of 19 digits and the
        // tenth a long fraction: long texts, yet each within what its field can be read as.
        testing::write_whole_file(
            path, "12345 -32768 00000000000000000000000007 0 1 0 0 0 1234567890123456789 "
                  "0.0000123456789012345\r\n");
        EditorWindow& form = editor();
        load(path);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QLineEdit* frequency = control<QLineEdit>(form, "startfreq");
        // The 19 digits are cut to 15 significant ones: 1234567890123456789 becomes
        // 1.23456789012346E+18.
        QCOMPARE(frequency->text(), QStringLiteral("1.23456789012346E+18"));
        // Else the test would not show a tail.
        QVERIFY(frequency->fontMetrics().horizontalAdvance(frequency->text()) > frequency->width());
        // A line edit scrolls to keep its cursor in view, and setText leaves the cursor at the
        // end. Position 0 is therefore what makes the start of a long value visible.
        for (const char* name : {"startfreq", "numnotes", "varfactor", "delay", "pause"})
            QVERIFY2(control<QLineEdit>(form, name)->cursorPosition() == 0, name);
    }

    // Play and Save refuse a delay or pause saying what the field takes typed, its digits;
    // Load refuses one saying the sound line's range, which negative numbers are in.
    void delayAndPauseSayTheirRangeWhereverRefused_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("range");
        // Three ways times two fields give six rows, named after both, such as "Play, delay".
        for (const char* way : {"Play", "Save", "Load"})
            for (const char* field : {"delay", "pause"})
                QTest::addRow("%s, %s", way, field)
                    << way << field
                    << (QLatin1String(way) == QLatin1String("Load")
                            ? QStringLiteral("a whole number from -32768 to 32767")
                            : QStringLiteral("must be a whole number from 0 to 32767"));
    }
    void delayAndPauseSayTheirRangeWhereverRefused() {
        QFETCH(QString, way);
        QFETCH(QString, field);
        QFETCH(QString, range);
        program->stub_tool(QStringLiteral("tonegen"));
        // Good values go in first, so that the 40000 set next is the one reason to refuse.
        EditorWindow& form = fill_sound_fields(editor());
        control<QLineEdit>(form, field)->setText(QStringLiteral("40000"));
        if (way == "Play") {
            form.play_sound();
        } else if (way == "Save") {
            save(program->work_path("sound.tnf"));
        } else {
            const QString path = program->work_path("sound.tnf");
            // For Load the number has to come from the file, whatever the field shows. The delay
            // is the second value on the line and the pause the third.
            testing::write_whole_file(path, field == "delay" ? "12 40000 10 0 1 0 0 0 440 1.5\r\n"
                                                             : "12 40 40000 0 1 0 0 0 440 1.5\r\n");
            load(path);
        }
        QCOMPARE(program->fake.messages.size(), 1u);
        const QString message = program->fake.last_message();
        // The message has to quote the refused text and name the range that fits the way taken.
        // The rest of its wording is left open.
        QVERIFY2(message.contains(QStringLiteral("\"40000\"")) && message.contains(range),
                 qPrintable(message));
    }

    // Stored files may hold a negative delay or pause: they load, and play as typed (the
    // synthesizer takes them as none).
    void storedNegativeDelayLoadsAndPlays() {
        program->stub_tool(QStringLiteral("tonegen"));
        const QString path = program->work_path("negative.tnf");
        testing::write_whole_file(path, "10 -5 -3 0 1 0 0 0 440 1.5\r\n");
        EditorWindow& form = editor();
        load(path);
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QCOMPARE(control<QLineEdit>(form, "delay")->text(), QStringLiteral("-5"));
        QCOMPARE(control<QLineEdit>(form, "pause")->text(), QStringLiteral("-3"));
        // The fields now show -5 and -3, which typing would not allow, and Play still accepts them
        // because they were loaded.
        form.play_sound();
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        const Result<SoundLine> played = read_sound(std_path(program->work_path("snd.tmp")));
        QVERIFY2(played, played.error().c_str());
        // Play has to hand the negative numbers on unchanged in snd.tmp; turning them into 0
        // beforehand would fail here.
        QCOMPARE(played->delay, Integer{-5});
        QCOMPARE(played->pause, Integer{-3});
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("saving");
        QTest::newRow("Save") << true;
        QTest::newRow("Load") << false;
    }
    void cancelChangesNothing() {
        QFETCH(bool, saving);
        EditorWindow& form = editor();
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("5"));
        (saving ? control<QAction>(form, "mnusave") : control<QAction>(form, "mnuopen"))
            ->trigger(); // no answer: cancelled
        // One chooser was shown, so the action did get as far as asking and was not refused
        // earlier.
        QCOMPARE(program->fake.choosers.size(), 1u);
        QVERIFY(program->fake.messages.empty());
        QCOMPARE(control<QLineEdit>(form, "numnotes")->text(), QStringLiteral("5"));
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        // An empty name gives the working folder itself. A cancelled Save must leave no file in
        // it, not even an empty one.
        QCOMPARE(QDir(program->work_path({})).entryList(QDir::Files), QStringList());
    }

    void failedSaveSaysWhyAndKeepsTheEarlierFile_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("folder does not exist") << "missing folder";
        QTest::newRow("the path is a folder") << "folder";
        QTest::newRow("parent is a file") << "parent file";
        QTest::newRow("read-only folder") << "read-only";
    }
    void failedSaveSaysWhyAndKeepsTheEarlierFile() {
        QFETCH(QString, way);
        EditorWindow& form = editor();
        control<QLineEdit>(form, "numnotes")->setText(QStringLiteral("5"));
        // In the read-only row this is the content that has to survive the failed save.
        const QByteArray earlier = line(0, 1, 0);
        QString path;
        if (way == "missing folder") {
            path = program->work_path("nowhere/sound.tnf");
        } else if (way == "folder") {
            path = program->work_path("sounds");
            // The chosen path itself exists as a folder, so no file can take its place.
            QVERIFY(QDir().mkdir(path));
        } else if (way == "parent file") {
            testing::write_whole_file(program->work_path("plain"), earlier);
            path = program->work_path("plain/sound.tnf");
        } else if (way == "read-only") {
            // The faults tests fill a disk under a Save, which stops root too.
            if (geteuid() == 0)
                QSKIP("root writes into a read-only folder");
            QVERIFY(QDir().mkdir(program->work_path("locked")));
            path = program->work_path("locked/sound.tnf");
            testing::write_whole_file(path, earlier);
            // The folder loses its write permission, which stops files from being created or
            // renamed in it. Save is expected to fail here because it works through a temporary
            // file beside the old one.
            QFile::setPermissions(program->work_path("locked"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        save(path);
        // The permission is given back before the first check, because a failing QCOMPARE returns
        // from the function at once and would leave the folder locked.
        if (way == "read-only") // so that the folder can be cleared away
            QFile::setPermissions(program->work_path("locked"), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        const QString message = program->fake.last_message();
        const QString start = QStringLiteral("Cannot save the sound file \"%1\": ").arg(path);
        // At least two characters have to follow the colon and blank, so a message that ends in
        // nothing but a full stop does not pass for a reason.
        QVERIFY2(message.startsWith(start) && message.size() > start.size() + 1,
                 qPrintable(message));
        // This applies to the read-only row; in the other three the path is not a regular file.
        if (QFileInfo(path).isFile())
            QCOMPARE(program->read(path), earlier);
        // The listing is of the folder that was to hold the sound. Where that folder is missing,
        // or is really a file, the list is empty and the check holds without further cases.
        QStringList left = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files);
        left.removeAll(QFileInfo(path).fileName());
        QCOMPARE(left, QStringList()); // no half-written temporary stays behind
    }

    // The synthesizer is told the name a sound mixer shows, in its environment, not among its
    // arguments (its one argument says where to tell how far the sound is heard): the loaded or
    // saved file's, none for a new sound.
    void playNamesTheSoundForTheMixer() {
        // The stub adds one line a run to a file beside itself. "${NAME-unset}" gives "unset" when
        // the variable is missing but not when it is empty, so the two can be told apart. "$#" is
        // the number of arguments, and "${1%%=*}" cuts the first one at its first equals sign,
        // which drops the part that varies.
        program->stub_tool(QStringLiteral("tonegen"),
                           "printf '%s|%s\\n' \"${TONBRIX_SOUND_NAME-unset}\" \"$#:${1%%=*}\" >> "
                           "\"$(dirname \"$0\")/names\"");
        // The file is read afresh on each call, because the stub adds to it from another process.
        const auto names_heard = [&] {
            return QString::fromUtf8(
                       program->read(program->folder.filePath(QStringLiteral("names"))))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        EditorWindow& form = editor();
        // Waiting for the line count to reach the run's number means the stub has reported before
        // the next step changes the name, which keeps the lines in order.
        const auto play = [&](int runs) {
            QTest::mouseClick(control<QPushButton>(form, "Command1"), Qt::LeftButton);
            QTRY_COMPARE(names_heard().size(), runs);
        };
        // The blank in the name checks that it arrives in one piece.
        const QString coin = program->work_path(QStringLiteral("coin sound.tnf"));
        QFile file(coin);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(line(0, 1, 0));
        // QFile buffers its writes, so the file is closed before the program reads it.
        file.close();
        load(coin);
        QVERIFY(program->fake.messages.empty());
        play(1);
        // Saving under another name makes that the sound's name, without a load in between.
        save(program->work_path(QStringLiteral("saved.tnf")));
        play(2);
        // A random sound belongs to no file, so the name of the last one must not stick to it: the
        // variable is left out altogether.
        control<QAction>(form, "mnurandom")->trigger();
        play(3);
        QCOMPARE(names_heard(), (QStringList{"coin sound.tnf|1:--progress",
                                             "saved.tnf|1:--progress", "unset|1:--progress"}));
    }
};

// Builds the application object and runs the private slots in the order they are declared. The moc
// file included after it is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(LoadSaveTest)
#include "load_save_test.moc"
