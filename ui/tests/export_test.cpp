// File > Export Sound… and the wizard's File > Export All Sounds…: the editor has the real
// tonegen of the build write what Play would play, with the options asked after the chooser,
// shows its progress when it takes long, stops it on Cancel or asks at the end.
#include "archive/archive.h"
#include "synth/note_schedule.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/export_options.h"
#include "ui/settings.h"
#include "ui/sound_export.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>

#include <sndfile.h>
#include <unistd.h>

#include <vector>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

// A stagger sound, so that every value of the line counts: six notes of 20 ms, played twice
// and then four times from raised starts, 720 ms.
const QByteArray stagger_line = "6             20            0             2             1      "
                                "       2             4             1.26         400           "
                                "1.19\r\n";
// 44100 samples a second for 720 ms is 31752. The product is taken before the division, so nothing
// is truncated; 44100 / 1000 first would give 44 and lose samples.
constexpr std::size_t stagger_samples = 44100 * 720 / 1000;

// A file that could not be read is told by format 0 and no samples. Two such results compare
// equal, so a test that compares samples has to check their number as well.
struct Decoded {
    int format = 0; // libsndfile's major format and subtype
    int rate = 0;
    std::vector<short> samples;
};

// Reads a mono sound file whole, as 16-bit samples whatever its own depth. A file that does not
// open, has more than one channel or ends early gives an empty Decoded, so the caller's comparison
// fails instead of the helper.
Decoded decode(const QString& path) {
    // libsndfile wants the format field zero before it opens a file for reading, hence the empty
    // braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    Decoded decoded{info.format, info.samplerate,
                    std::vector<short>(static_cast<std::size_t>(info.frames))};
    // The channels are tested first because sf_read_short counts single samples, not frames. With
    // one channel the two are the same number, and the vector sized by frames is exactly large
    // enough.
    if (info.channels != 1 ||
        sf_read_short(file, decoded.samples.data(), info.frames) != info.frames)
        decoded = {};
    // Reached after a failed read too, which merely empties the result, so the handle is closed on
    // both ways out.
    sf_close(file);
    return decoded;
}

// Runs the built tonegen in the current folder; returns its first line on standard error.
QString run_tonegen(const QStringList& arguments) {
    // The process inherits the test's current folder, so a run without an input file reads the
    // snd.tmp found there. On a timeout the destructor kills the process.
    QProcess tonegen;
    tonegen.start(built_file("tonegen"), arguments);
    // False after a minute, but also when the program could not be started at all. Either way the
    // text returned is not empty, so a caller that expects silence fails with it on show.
    if (!tonegen.waitForFinished(60000))
        return QStringLiteral("tonegen did not finish");
    // Empty when tonegen had nothing to say, which the callers compare with QString() as the sign
    // of success. The exit code plays no part.
    return QString::fromLocal8Bit(tonegen.readAllStandardError()).section('\n', 0, 0);
}

// Hidden and system files are listed too, so a temporary file left behind under a dotted name
// shows up. The names come sorted, which is why callers sort what they expect. A folder that does
// not exist gives an empty list as well.
QStringList files_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The options dialog's controls, as a person sets them.
struct OptionsControls {
    // The pointers belong to the dialog and are good just as long as it exists, so they are
    // fetched anew inside each dialog callback.
    QComboBox* type;
    QSpinBox* rate;
    QComboBox* depth;
    QDoubleSpinBox* peak;
};
OptionsControls controls_of(QDialog& dialog) {
    return {control<QComboBox>(dialog, "export_type"), control<QSpinBox>(dialog, "export_rate"),
            control<QComboBox>(dialog, "export_depth"),
            control<QDoubleSpinBox>(dialog, "export_peak")};
}

// What the options dialog showed when it opened.
struct Shown {
    // Plain copies rather than pointers, so a test can check them after the dialog has ended.
    QString type;
    bool type_enabled;
    int rate;
    QString depth;
    bool depth_enabled;
    bool float_offered;
    double peak;
};
Shown shown_in(QDialog& dialog) {
    const OptionsControls c = controls_of(dialog);
    // A QComboBox has a QStandardItemModel unless given another, and the cast relies on that. The
    // model is needed because the box itself does not tell whether a single row is enabled; row 3
    // is floating point, after 8, 16 and 24 bits.
    const auto* items = static_cast<QStandardItemModel*>(c.depth->model());
    return {c.type->currentText(),  c.type->isEnabled(),  c.rate->value(),
            c.depth->currentText(), c.depth->isEnabled(), items->item(3)->isEnabled(),
            c.peak->value()};
}

// Fifty minutes of notes in the fields (eight hours with many): an export that takes long.
EditorWindow& long_sound_in_fields(EditorWindow& form, const char* notes = "100") {
    // The delay is 30000 ms a note with no pause: 100 notes last 3000 s, fifty minutes, and 1000
    // notes last 30000 s, eight hours and twenty minutes. The small factor changes the pitch from
    // note to note without adding to the length.
    control<QLineEdit>(form, "startfreq")->setText("440");
    control<QLineEdit>(form, "numnotes")->setText(notes);
    control<QLineEdit>(form, "varfactor")->setText("1.01");
    control<QLineEdit>(form, "delay")->setText("30000");
    control<QLineEdit>(form, "pause")->setText("0");
    return form;
}

// Null as long as the window has no such dialog. The tests use that to tell "not yet" and "gone
// again", so they look it up afresh on each poll instead of keeping the pointer.
QProgressDialog* progress_dialog_of(QWidget& window) {
    return window.findChild<QProgressDialog*>(QStringLiteral("export_progress"));
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& sound_in_fields() { return fill_sound_fields(shown<EditorWindow>()); }
    QString path(const QString& name) const { return program->folder.filePath(name); }
    void write(const QString& name, const QByteArray& content) {
        testing::write_whole_file(path(name), content);
    }
    // A tonegen that records its arguments, tells a quarter of its progress, and ends once the
    // file "go" appears.
    void held_tonegen() {
        // The loop strips the option's name to find the descriptor: --progress=7 gives fd=7, and
        // the two lines "0 200" and "50 200" go there. The file is written just when the second
        // argument is --out, the order in which Export passes them after --progress. Play's run
        // has no arguments, so it waits for "go" like the others but writes no file.
        program->stub_tool("tonegen",
                           "echo \"run with: $*\" >> \"$0.arguments\"\n"
                           "for a; do case $a in --progress=*) fd=${a#--progress=};; esac; done\n"
                           "printf '0 200\\n50 200\\n' > /dev/fd/$fd\n"
                           "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; done\n"
                           "if [ \"$2\" = --out ]; then echo exported > \"$3\"; fi");
    }
    // One line per run, sorted because two runs started close together may append in either order.
    // A run without arguments gives "run with: ", which sorts ahead of the longer lines that begin
    // the same way.
    QStringList arguments_of_runs() const {
        QStringList runs = QString::fromLocal8Bit(program->read(path("tonegen.arguments")))
                               .split('\n', Qt::SkipEmptyParts);
        runs.sort();
        return runs;
    }
    // Puts the one answer for the chooser in place and triggers the menu action. The chooser and
    // the options are over when this returns, but tonegen may still be writing, so callers wait
    // until sound_export() is no longer running.
    void trigger_export(EditorWindow& form, const QString& answer) {
        program->fake.file_answers = {answer};
        control<QAction>(form, "mnuexport")->trigger();
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        // Has to come before the reset, since the path is built from the fixture's folder. In
        // tests that hold nothing the file is merely superfluous.
        write("go", {}); // no held tonegen outlives its test
        program.reset();
    }

    // The sound loaded from a file, exported, decodes to what tonegen writes from that file;
    // the chooser asks before replacing, and the options fit the file's format.
    void exportsWhatPlayPlays_data() {
        // The column types are checked at run time against what each row streams in. That is why
        // the libsndfile enumerators are turned into int with braces and the magic is an explicit
        // QByteArray.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("shown_type");
        QTest::newRow("WAV") << "beep.wav" << QByteArray("RIFF") << int{SF_FORMAT_WAV} << "WAV";
        QTest::newRow("FLAC") << "beep.flac" << QByteArray("fLaC") << int{SF_FORMAT_FLAC} << "FLAC";
        QTest::newRow("Ogg Vorbis")
            << "beep.ogg" << QByteArray("OggS") << int{SF_FORMAT_OGG} << "Ogg Vorbis";
        // The format is chosen by the extension without regard to case, while the file keeps the
        // name exactly as it was given.
        QTest::newRow("upper-case extension")
            << "Beep.WAV" << QByteArray("RIFF") << int{SF_FORMAT_WAV} << "WAV";
        QTest::newRow("an earlier file replaced")
            << "earlier.ogg" << QByteArray("OggS") << int{SF_FORMAT_OGG} << "Ogg Vorbis";
    }
    void exportsWhatPlayPlays() {
        QFETCH(QString, name);
        QFETCH(QByteArray, magic);
        QFETCH(int, format);
        QFETCH(QString, shown_type);
        QVERIFY(program->copy_built_synthesizer());
        QDir(program->folder.path()).mkdir("out");
        // Present in every row, not just the one that replaces it. In the others it shows that an
        // export leaves its neighbours alone, and it has to be counted in the expected list below.
        write("out/earlier.ogg", "EARLIER");
        write("stagger.tnf", stagger_line);
        auto& form = shown<EditorWindow>();
        program->fake.file_answers = {path("stagger.tnf")};
        // Opening the sound goes through the chooser as well, so the chooser that Export brings up
        // is the second of two.
        control<QAction>(form, "mnuopen")->trigger();
        std::optional<Shown> options;
        // True stands for OK and false for Cancel. The controls are left untouched, so the export
        // runs with the options as offered.
        program->fake.on_dialog = [&](QDialog& dialog) {
            options = shown_in(dialog);
            return true;
        };
        trigger_export(form, path("out/" + name));

        QCOMPARE(program->fake.choosers.size(), 2u);
        const Dialogs::FileChooser& chooser = program->fake.choosers.back();
        QCOMPARE(chooser.title, QStringLiteral("Export Sound"));
        QVERIFY(chooser.save);
        QVERIFY(chooser.confirm_overwrite);
        QCOMPARE(qt_filter(chooser.filter),
                 QStringLiteral("WAV (*.wav);;FLAC (*.flac);;Ogg Vorbis (*.ogg)"));
        // Just the options were asked. Replacing a file is the chooser's own question, requested
        // through confirm_overwrite, and brings no further dialog.
        QCOMPARE(program->fake.dialogs_run, std::vector<QString>{"export_options"});
        QVERIFY(options);
        QCOMPARE(options->type, shown_type);
        QVERIFY(!options->type_enabled); // the file's name has chosen it
        const QString file = path("out/" + name);
        // Polls until the file begins with the format's own mark. For the replaced file this waits
        // for "OggS" to take the place of "EARL", so its mere existence would prove nothing.
        QTRY_COMPARE(program->read(file).left(4), magic);
        QTRY_VERIFY(!form.sound_export().running());
        QCOMPARE(program->fake.messages.size(), 0u);
        // The folder should hold the export and earlier.ogg, which are one and the same in the
        // last row; adding the name twice there would make the comparison fail.
        QStringList expected{name};
        if (name != "earlier.ogg")
            expected << "earlier.ogg";
        expected.sort();
        QCOMPARE(files_in(path("out")), expected); // nothing else, no temporary file

        // The reference takes the export's extension, so tonegen chooses the same format for both.
        // It lies outside "out", where it cannot upset the listing.
        const QString reference = path("reference." + QFileInfo(name).suffix());
        QCOMPARE(run_tonegen({"--out", reference, path("stagger.tnf")}), QString());
        const Decoded exported = decode(file);
        QCOMPARE(exported.format & SF_FORMAT_TYPEMASK, format);
        // Checked before the samples are compared: if neither file could be decoded, both vectors
        // would be empty and equal. The expected 31752 samples rule that out.
        QCOMPARE(exported.samples.size(), stagger_samples);
        QVERIFY(exported.samples == decode(reference).samples);
    }

    // The options as set in the dialog reach the file: at their defaults it is byte for byte
    // what tonegen writes with no option at all.
    void optionsReachTheFile_data() {
        // The rate, depth and peak go into the dialog, and tonegen_options is what a person would
        // type for the same result. Depth rows 0 to 3 are 8, 16, 24 bits and floating point, so
        // row 0 goes with "--depth 8" and row 3 with "--depth float".
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("depth"); // the dialog's row
        QTest::addColumn<double>("peak");
        QTest::addColumn<QStringList>("tonegen_options");
        QTest::addColumn<int>("subtype");
        QTest::newRow("WAV, the defaults")
            << "d.wav" << 44100 << 1 << -6.02 << QStringList() << int{SF_FORMAT_PCM_16};
        QTest::newRow("FLAC, the defaults")
            << "d.flac" << 44100 << 1 << -6.02 << QStringList() << int{SF_FORMAT_PCM_16};
        QTest::newRow("WAV, 8000 Hz, 8 bits, -12 dBFS")
            << "o.wav" << 8000 << 0 << -12.0
            << QStringList{"--rate", "8000", "--depth", "8", "--peak=-12.00"}
            << int{SF_FORMAT_PCM_U8};
        QTest::newRow("WAV, 96000 Hz, floating point, full scale")
            << "o.wav" << 96000 << 3 << 0.0
            << QStringList{"--rate", "96000", "--depth", "float", "--peak=0.00"}
            << int{SF_FORMAT_FLOAT};
        QTest::newRow("FLAC, 24 bits, -1.5 dBFS")
            << "o.flac" << 44100 << 2 << -1.5 << QStringList{"--depth", "24", "--peak=-1.50"}
            << int{SF_FORMAT_PCM_24};
        // One option differs from the defaults and the other two stay, so the reference is made
        // with --rate alone.
        QTest::newRow("WAV, a rate alone")
            << "o.wav" << 22050 << 1 << -6.02 << QStringList{"--rate", "22050"}
            << int{SF_FORMAT_PCM_16};
    }
    void optionsReachTheFile() {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, depth);
        QFETCH(double, peak);
        QFETCH(QStringList, tonegen_options);
        QFETCH(int, subtype);
        QVERIFY(program->copy_built_synthesizer());
        EditorWindow& form = sound_in_fields();
        // The callback runs while trigger_export is under way and refers to the row's values,
        // which live until the test function ends.
        program->fake.on_dialog = [&](QDialog& dialog) {
            const OptionsControls c = controls_of(dialog);
            c.rate->setValue(rate);
            c.depth->setCurrentIndex(depth);
            c.peak->setValue(peak);
            return true;
        };
        trigger_export(form, path(name));
        QTRY_VERIFY(QFile::exists(path(name)));
        QTRY_VERIFY(!form.sound_export().running());
        QCOMPARE(program->fake.messages.size(), 0u);

        const QString reference = path("reference." + QFileInfo(name).suffix());
        // Export has left the sound of the fields in snd.tmp, and the reference is rendered from
        // that same file. It has to be made before anything writes snd.tmp again.
        QCOMPARE(run_tonegen(QStringList{"--out", reference} << tonegen_options
                                                             << program->work_path("snd.tmp")),
                 QString());
        // The whole file is compared here, header included, so a wrong rate or depth written with
        // the right samples is caught too. The decoding below adds that the options had the effect
        // meant, which two equal files alone would not show.
        QCOMPARE(program->read(path(name)), program->read(reference));
        const Decoded exported = decode(path(name));
        QCOMPARE(exported.rate, rate);
        QCOMPARE(exported.format & SF_FORMAT_SUBMASK, subtype);
    }

    // The options are remembered between runs, in the settings file, and offered as the
    // format allows: FLAC holds no floating point, Ogg Vorbis no bit depth at all.
    // The level as a person types it: a decimal comma stands for the point, never dropped
    // (dropped, "-1,5" would be -15 dB).
    void levelTakesADecimalComma_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("level");
        QTest::newRow("a point") << "-1.5" << -1.5;
        QTest::newRow("a comma") << "-1,5" << -1.5;
        QTest::newRow("a comma and two places") << "-12,25" << -12.25;
    }
    void levelTakesADecimalComma() {
        QFETCH(QString, typed);
        QFETCH(double, level);
        // The dialog stands alone, without an editor or tonegen. It need not be shown, as the keys
        // are sent straight to the field.
        ExportOptionsDialog dialog(nullptr, ExportOptions{}, SoundFileType::wav);
        auto* peak = control<QDoubleSpinBox>(dialog, "export_peak");
        // With everything selected the first key replaces the value already there; otherwise the
        // typed text would be inserted into it.
        peak->selectAll();
        QTest::keyClicks(peak->findChild<QLineEdit*>(), typed);
        // Makes the spin box take over the typed text now, as it would when the field loses the
        // focus.
        peak->interpretText();
        QCOMPARE(peak->value(), level);
    }

    // No default button in the options either: Return in a field does nothing, and a focused
    // button answers it.
    void onlyTheFocusedButtonAnswersReturn() {
        ExportOptionsDialog dialog(nullptr, ExportOptions{}, SoundFileType::wav);
        dialog.show();
        auto* ok = control<QPushButton>(dialog, "export_ok");
        // Both have to be off. A QPushButton inside a QDialog is autoDefault from the start, and
        // such a button would be pressed by Return in a field even if it had never been made the
        // default.
        QVERIFY(!ok->isDefault() && !ok->autoDefault());
        auto* peak = control<QDoubleSpinBox>(dialog, "export_peak");
        peak->setFocus();
        QTest::keyClick(peak, Qt::Key_Return);
        // This check needs the dialog shown above: a dialog that was never shown is not visible
        // either, and Return closing it would go unnoticed.
        QVERIFY(dialog.isVisible());
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void optionsAreRememberedAndFitTheFormat_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown_depth");
        QTest::addColumn<bool>("depth_enabled");
        QTest::addColumn<bool>("float_offered");
        QTest::newRow("WAV") << "next.wav"
                             << "32-bit float" << true << true;
        QTest::newRow("FLAC: 24 bits instead of floating point") << "next.flac"
                                                                 << "24-bit" << true << false;
        QTest::newRow("Ogg Vorbis") << "next.ogg"
                                    << "32-bit float" << false << true;
    }
    void optionsAreRememberedAndFitTheFormat() {
        QFETCH(QString, name);
        QFETCH(QString, shown_depth);
        QFETCH(bool, depth_enabled);
        QFETCH(bool, float_offered);
        held_tonegen();
        write("go", {});
        EditorWindow& form = sound_in_fields();
        std::vector<Shown> opened;
        program->fake.on_dialog = [&](QDialog& dialog) {
            opened.push_back(shown_in(dialog));
            const OptionsControls c = controls_of(dialog);
            c.rate->setValue(48000);
            c.depth->setCurrentIndex(3);
            c.peak->setValue(-3.25);
            return opened.size() == 1;
        };
        trigger_export(form, path("first.wav"));
        QTRY_VERIFY(!form.sound_export().running());
        trigger_export(form, path(name));

        QCOMPARE(opened.size(), 2u);
        // The first run of a user: the defaults.
        QCOMPARE(opened[0].rate, 44100);
        QCOMPARE(opened[0].depth, QStringLiteral("16-bit"));
        QCOMPARE(opened[0].peak, -6.02);
        QCOMPARE(opened[1].rate, 48000);
        QCOMPARE(opened[1].depth, shown_depth);
        QCOMPARE(opened[1].depth_enabled, depth_enabled);
        QCOMPARE(opened[1].float_offered, float_offered);
        QCOMPARE(opened[1].peak, -3.25);
        const QSettings settings(settings_file(), QSettings::IniFormat);
        QCOMPARE(settings.value("export/rate").toInt(), 48000);
        QCOMPARE(settings.value("export/depth").toString(), QStringLiteral("float"));
        // The second was cancelled: it changed nothing, and ran nothing.
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QCOMPARE(program->runs_of("tonegen").size(), 1);
    }

    // The tool's own line, word for word as it says it, and no file.
    void refusalsAndFailuresShowTheToolsLine_data() {
        // Just the telling part of each message is given here. The test compares the full line
        // with what tonegen says when run by hand.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("no format of that name") << "out/beep.txt"
                                                << "the name must end in .wav, .flac or .ogg";
        QTest::newRow("missing folder") << "absent/beep.wav"
                                        << "No such file or directory";
        QTest::newRow("a file for a folder") << "file/beep.flac"
                                             << "Not a directory";
        QTest::newRow("folder that cannot be written") << "locked/beep.ogg"
                                                       << "Permission denied";
    }
    void refusalsAndFailuresShowTheToolsLine() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        // Permission bits do not hold root back, so the export would succeed and the row would
        // fail for no fault of the program.
        if (name.startsWith("locked") && geteuid() == 0)
            QSKIP("root writes anywhere; faults.sh has a read-only file system instead");
        QVERIFY(program->copy_built_synthesizer());
        QDir(program->folder.path()).mkdir("out");
        QDir(program->folder.path()).mkdir("locked");
        // Read and search without write: the folder can still be listed by files_in, but no file
        // can be created in it.
        QFile(path("locked")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A plain file where the path needs a folder, so that opening "file/beep.flac" fails with
        // "Not a directory" and not with a missing name.
        write("file", "not a folder");
        EditorWindow& form = sound_in_fields();
        trigger_export(form, path(name));

        QTRY_COMPARE(program->fake.messages.size(), 1u);
        const QString shown = program->fake.last_message();
        QVERIFY2(shown.startsWith("tonegen: ") && shown.contains(said), qPrintable(shown));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        // No input is named, so tonegen reads the snd.tmp of the current folder. Comparing with
        // the tool's own first line catches any rewording or cutting on the way to the message
        // box.
        QCOMPARE(shown, run_tonegen({"--out", path(name)})); // on the snd.tmp Export wrote
        for (const char* folder : {"out", "locked"})
            QCOMPARE(files_in(path(folder)), QStringList());
        // Options only for a format there is.
        QCOMPARE(program->fake.dialogs_run.size(), name.endsWith(".txt") ? 0u : 1u);
    }

    // The same tests of the fields and the same messages as Play, before anything is asked;
    // tonegen is not started.
    void fieldsAreTestedFirstAsForPlay_data() {
        // Each row spoils one field of an otherwise good sound, so the message can come from that
        // field alone.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing field") << "varfactor"
                                       << "";
        QTest::newRow("not a number") << "startfreq"
                                      << "1.2.3";
        QTest::newRow("beyond an Integer") << "numnotes"
                                           << "40000";
    }
    void fieldsAreTestedFirstAsForPlay() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        program->stub_tool("tonegen");
        EditorWindow& form = sound_in_fields();
        control<QLineEdit>(form, field)->setText(text);
        // Play comes first and sets the measure: its message and the field it moves the focus to
        // are what Export has to match.
        form.play_sound();
        QCOMPARE(program->fake.messages.size(), 1u);
        const QString play_message = program->fake.last_message();
        QWidget* play_focus = form.focusWidget();
        // Moves the focus away from the field Play had chosen. Left there, the comparison below
        // would hold even if Export never set the focus itself.
        control<QLineEdit>(form, "pause")->setFocus();

        trigger_export(form, path("beep.wav"));
        QCOMPARE(program->fake.messages.size(), 2u);
        QCOMPARE(program->fake.last_message(), play_message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(form.focusWidget(), play_focus);
        QVERIFY(program->fake.choosers.empty());
        QVERIFY(program->fake.dialogs_run.empty());
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
        // A field that fails stops both Play and Export before the play file is written. In
        // cancelEndsSilently the fields pass, and the file is there although nothing was exported.
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    // Cancelling the chooser or the options ends silently; the play file was written by the
    // test of the fields, as Play writes it.
    void cancelEndsSilently_data() {
        QTest::addColumn<bool>("in_chooser");
        QTest::newRow("the chooser") << true;
        QTest::newRow("the options") << false;
    }
    void cancelEndsSilently() {
        QFETCH(bool, in_chooser);
        program->stub_tool("tonegen");
        EditorWindow& form = sound_in_fields();
        program->fake.on_dialog = [](QDialog&) { return false; };
        // An empty optional is a cancelled chooser, a path is an accepted one. The second branch
        // names its type because nullopt and QString have no common type for the conditional.
        program->fake.file_answers = {in_chooser ? std::nullopt
                                                 : std::optional<QString>(path("beep.wav"))};
        control<QAction>(form, "mnuexport")->trigger();
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.dialogs_run.size(), in_chooser ? 0u : 1u);
        QCOMPARE(program->fake.messages.size(), 0u);
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
        // The file holds the line of the fields in both rows, so it was written before the chooser
        // was answered.
        QCOMPARE(program->read(program->work_path("snd.tmp")),
                 QByteArray::fromStdString(form.sound_line()));
        QVERIFY(!QFile::exists(path("beep.wav")));
    }

    // Export opens where the last export went, or else where the last sound file was saved or
    // loaded; never where another chooser last looked. Save asks nothing before replacing.
    void chooserOpensWhereTheLastExportWent() {
        program->stub_tool("tonegen");
        for (const char* folder : {"saved", "loaded", "exported", "elsewhere"})
            QDir(program->folder.path()).mkdir(folder);
        write("loaded/sound.tnf", stagger_line);
        EditorWindow& form = sound_in_fields();
        // Opens the Export chooser, cancels it and tells the folder it was given. As a cancelled
        // chooser does not count as an export, the lambda can be called between the steps without
        // changing what it measures.
        const auto export_chooser_folder = [&] {
            program->fake.file_answers = {std::nullopt};
            control<QAction>(form, "mnuexport")->trigger();
            return program->fake.choosers.back().folder;
        };
        QCOMPARE(export_chooser_folder(), QString()); // the working folder

        program->fake.file_answers = {path("saved/sound.tnf")};
        control<QAction>(form, "mnusave")->trigger();
        QVERIFY(!program->fake.choosers.back().confirm_overwrite);
        QCOMPARE(export_chooser_folder(), path("saved"));

        program->fake.file_answers = {path("loaded/sound.tnf")};
        control<QAction>(form, "mnuopen")->trigger();
        QCOMPARE(export_chooser_folder(), path("loaded"));

        trigger_export(form, path("exported/sound.wav"));
        // If the export were still running, the next Export would be refused without a chooser,
        // and back() would return the one used for saving.
        QTRY_VERIFY(!form.sound_export().running());
        program->fake.file_answers = {path("elsewhere/sound.tnf")};
        control<QAction>(form, "mnusave")->trigger();
        // Saving to "elsewhere" came later than the export, yet the export's folder wins. Before
        // there was any export, the last saved or loaded file decided, as the steps above show.
        QCOMPARE(export_chooser_folder(), path("exported"));
        QVERIFY(program->fake.messages.empty());
    }

    // A second Export while one is written is refused before anything is asked, naming the
    // file, and so is Export All; Play goes on meanwhile, and once the first has finished
    // Export asks again.
    void secondExportWaitsForTheFirst() {
        held_tonegen();
        EditorWindow& form = sound_in_fields();
        const QString first = path("first.wav");
        trigger_export(form, first);
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);

        const QString refusal = "The sound is still being exported to \"" + first +
                                "\"; export again once it has finished.";
        control<QAction>(form, "mnuexport")->trigger();
        control<QAction>(windows().get<ArchiveWizard>(), "mnuexportall")->trigger();
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.messages.size(), 2u);
        for (const FakeDialogs::Message& message : program->fake.messages) {
            QCOMPARE(message.text, refusal);
            QCOMPARE(message.icon, Dialogs::Icon::exclamation);
        }
        form.play_sound();
        QTRY_COMPARE(program->runs_of("tonegen").size(), 2);
        const QStringList runs = arguments_of_runs();
        QCOMPARE(runs.size(), 2);
        // Play tells how far the sound is heard, and passes nothing else.
        const QString exported = "--out " + QRegularExpression::escape(first) + "$";
        for (const QString& ending : {QStringLiteral("$"), exported})
            QVERIFY2(runs.indexOf(QRegularExpression("^run with: --progress=[0-9]+ ?" + ending)) >=
                         0,
                     qPrintable(runs.join('\n')));

        write("go", {});
        QTRY_COMPARE(program->read(first), QByteArray("exported\n"));
        QTRY_VERIFY(!form.sound_export().running());
        program->fake.file_answers = {std::nullopt};
        control<QAction>(form, "mnuexport")->trigger();
        QCOMPARE(program->fake.choosers.size(), 2u);
        QCOMPARE(program->fake.messages.size(), 2u);
    }

    // Half a second on, a progress dialog shows how far tonegen has come; the editor stays in
    // use meanwhile. Cancel stops tonegen: no new file, the earlier one as it was.
    void progressShowsAndCancelLeavesTheEarlierFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("earlier");
        QTest::newRow("FLAC over an earlier file") << "long.flac" << true;
        QTest::newRow("WAV over an earlier file") << "long.wav" << true;
        QTest::newRow("a new WAV file") << "long.wav" << false;
    }
    void progressShowsAndCancelLeavesTheEarlierFile() {
        QFETCH(QString, name);
        QFETCH(bool, earlier);
        QVERIFY(program->copy_built_synthesizer());
        QDir(program->folder.path()).mkdir("out");
        if (earlier)
            write("out/" + name, "EARLIER");
        EditorWindow& form = long_sound_in_fields(shown<EditorWindow>(), "1000");
        trigger_export(form, path("out/" + name));
        QVERIFY(form.sound_export().running());
        QVERIFY(!progress_dialog_of(form)); // not yet
        QTRY_VERIFY(progress_dialog_of(form) && progress_dialog_of(form)->isVisible());
        QProgressDialog& dialog = *progress_dialog_of(form);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Exporting Sound"));
        QVERIFY(title_fits(dialog));
        QCOMPARE(dialog.labelText(), "Writing " + name + "\ninto " + path("out"));
        QCOMPARE(dialog.windowModality(), Qt::NonModal);
        QTRY_VERIFY(dialog.value() > 0);
        QCOMPARE(form.sound_export().total(), qint64{44100} * 30 * 1000);
        QVERIFY(form.sound_export().done() < form.sound_export().total());
        // Esc stops nothing.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(form.sound_export().running());
        QVERIFY(dialog.isVisible());

        control<QPushButton>(dialog, "export_progress_cancel")->click();
        QVERIFY(!form.sound_export().running());
        QTRY_VERIFY(!progress_dialog_of(form));
        QCOMPARE(files_in(path("out")), earlier ? QStringList{name} : QStringList());
        if (earlier)
            QCOMPARE(program->read(path("out/" + name)), QByteArray("EARLIER"));
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(100);
        QCOMPARE(program->fake.messages.size(), 0u);
    }

    // The bar follows tonegen's lines.
    void barShowsTheShareWritten() {
        held_tonegen();
        EditorWindow& form = sound_in_fields();
        trigger_export(form, path("beep.wav"));
        QTRY_VERIFY(progress_dialog_of(form));
        QCOMPARE(form.sound_export().done(), 50);
        QCOMPARE(form.sound_export().total(), 200);
        // 50 of 200 is a quarter, so four times the value has to be the maximum. Put this way the
        // test holds whatever range the bar uses.
        QCOMPARE(progress_dialog_of(form)->value() * 4, progress_dialog_of(form)->maximum());
        write("go", {});
        QTRY_VERIFY(!form.sound_export().running());
        QTRY_VERIFY(!progress_dialog_of(form));
    }

    // Ending the editor while an export runs asks whether to finish it or stop it. Finish
    // waits with the progress dialog, alone in use, until the file is written; Stop leaves
    // the earlier file as it was. The program ends either way.
    void endingAsksWhetherToFinishOrStop_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("close_box");
        QTest::newRow("File > Exit, Stop") << true << false;
        QTest::newRow("close box, Stop") << true << true;
        QTest::newRow("File > Exit, Finish") << false << false;
        QTest::newRow("close box, Finish") << false << true;
    }
    void endingAsksWhetherToFinishOrStop() {
        QFETCH(bool, stop);
        QFETCH(bool, close_box);
        // Stop is tried on the real tonegen, which has to leave the earlier file whole. Finish
        // uses the held stub, as the real one would take far too long over eight hours of sound
        // and the test needs to choose the moment it ends.
        if (stop)
            QVERIFY(program->copy_built_synthesizer());
        else
            held_tonegen();
        write("long.flac", "EARLIER");
        EditorWindow& form = long_sound_in_fields(shown<EditorWindow>(), "1000");
        trigger_export(form, path("long.flac"));
        QVERIFY(form.sound_export().running());
        // True picks the question's "go" button, here Stop, and false its "keep" button, here
        // Finish.
        program->fake.question_answers = {stop};
        bool waited_with_dialog = false;
        // Set up before the exit is triggered, because Finish does not return until the export is
        // over, and the timer fires while it waits. At 700 ms the half second before the dialog
        // shows is past. Writing "go" afterwards is what lets the wait end.
        if (!stop)
            QTimer::singleShot(700, [&] {
                QProgressDialog* dialog = progress_dialog_of(form);
                waited_with_dialog = dialog && dialog->isVisible() &&
                                     dialog->windowModality() == Qt::ApplicationModal;
                write("go", {});
            });
        if (close_box)
            press_close_box(form);
        else
            control<QAction>(form, "mnuexit")->trigger();

        QCOMPARE(program->ends, 1);
        QCOMPARE(program->fake.questions.size(), 1u);
        const FakeDialogs::Question& asked = program->fake.questions.front();
        QCOMPARE(asked.text, "\"" + path("long.flac") +
                                 "\" is still being exported. Stop the export, leaving the "
                                 "file it is writing as it was, or finish it before tonbrix "
                                 "ends?");
        QCOMPARE(asked.go, QStringLiteral("&Stop"));
        QCOMPARE(asked.keep, QStringLiteral("&Finish"));
        QCOMPARE(program->read(path("long.flac")),
                 stop ? QByteArray("EARLIER") : QByteArray("exported\n"));
        QCOMPARE(waited_with_dialog, !stop);
        // Filtered by name because the fixture's folder holds other files too. A temporary file
        // named after the export would appear beside long.flac.
        QCOMPARE(files_in(program->folder.path()).filter("long"), QStringList{"long.flac"});
        QCOMPARE(program->fake.messages.size(), 0u);
    }

    // Export All Sounds writes every sound of the archive shown into the folder as NAME.EXT,
    // each with its own loop settings (not the editor's), as tonegen renders it alone; it asks
    // before replacing files that are there.
    void exportAllWritesEachSoundAsTheArchiveHoldsIt_data() {
        QTest::addColumn<int>("type"); // the dialog's row
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("tonegen_options");
        QTest::newRow("WAV, the defaults") << 0 << 44100 << "wav" << QStringList();
        QTest::newRow("FLAC at 22050 Hz") << 1 << 22050 << "flac" << QStringList{"--rate", "22050"};
    }
    void exportAllWritesEachSoundAsTheArchiveHoldsIt() {
        QFETCH(int, type);
        QFETCH(int, rate);
        QFETCH(QString, extension);
        QFETCH(QStringList, tonegen_options);
        QVERIFY(program->copy_built_synthesizer());
        for (const char* tool : {"packls", "samples.tna"})
            QVERIFY(program->copy_built_file(tool));
        EditorWindow& editor = shown<EditorWindow>();
        editor.set_loop(LoopType::wave, 5);
        control<QAction>(editor, "mnusamples")->trigger();
        ArchiveWizard& wizard = windows().get<ArchiveWizard>();
        QStringList names;
        for (int row = 0; row < control<QListWidget>(wizard, "List1")->count(); ++row)
            names << control<QListWidget>(wizard, "List1")->item(row)->text() + "." + extension;
        QVERIFY(names.size() > 2);
        QDir(program->folder.path()).mkdir("all");
        program->fake.file_answers = {path("all")};
        std::optional<Shown> opened;
        program->fake.on_dialog = [&](QDialog& dialog) {
            opened = shown_in(dialog);
            controls_of(dialog).type->setCurrentIndex(type);
            controls_of(dialog).rate->setValue(rate);
            return true;
        };
        control<QAction>(wizard, "mnuexportall")->trigger();

        const Dialogs::FileChooser& chooser = program->fake.choosers.back();
        QCOMPARE(chooser.title, QStringLiteral("Export All Sounds"));
        QVERIFY(chooser.choose_folder);
        QCOMPARE(chooser.folder, QString()); // nothing exported, saved or loaded yet
        QVERIFY(opened && opened->type_enabled);
        QTRY_VERIFY(!editor.sound_export().running());
        QVERIFY2(program->fake.messages.empty(), qPrintable(program->fake.last_message()));
        QVERIFY(program->fake.questions.empty()); // nothing was there to replace
        QStringList expected = names;
        expected.sort();
        QCOMPARE(files_in(path("all")), expected);
        for (const QString& name : names) {
            const QString reference = path("reference." + extension);
            QCOMPARE(run_tonegen(QStringList{"--out", reference}
                                 << tonegen_options
                                 << path("samples.tna") + ":" + QFileInfo(name).baseName()),
                     QString());
            QVERIFY2(program->read(path("all/" + name)) == program->read(reference),
                     qPrintable(name));
        }

        // Again: the files there are named, and kept when the answer is Cancel.
        write("all/" + names[1], "MINE");
        for (const bool replace : {false, true}) {
            program->fake.file_answers = {path("all")};
            program->fake.question_answers = {replace};
            control<QAction>(wizard, "mnuexportall")->trigger();
            QTRY_VERIFY(!editor.sound_export().running());
            QCOMPARE(program->read(path("all/" + names[1])) == "MINE", !replace);
        }
        QCOMPARE(program->fake.questions.size(), 2u);
        QCOMPARE(program->fake.choosers.back().folder, path("all")); // where the last went
        QCOMPARE(program->fake.questions.back().text,
                 names.join(", ") + " already in \"" + path("all") + "\": replace them?");
        QCOMPARE(program->fake.questions.back().go, QStringLiteral("&Replace"));
        QCOMPARE(program->fake.questions.back().keep, QStringLiteral("&Cancel"));

        // A link there is asked about though it leads nowhere; replaced, the synthesizer
        // refuses it before it writes any file, and its one line is shown.
        const QString link = path("all/" + names[0]);
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(path("made"), link));
        write("all/" + names[1], "MINE");
        program->fake.file_answers = {path("all")};
        program->fake.question_answers = {true};
        control<QAction>(wizard, "mnuexportall")->trigger();
        QTRY_VERIFY(!editor.sound_export().running());
        QCOMPARE(program->fake.questions.size(), 3u);
        QCOMPARE(program->fake.questions.back().text,
                 names.join(", ") + " already in \"" + path("all") + "\": replace them?");
        QVERIFY2(program->fake.last_message().contains(link +
                                                       ": is a symbolic link, not a regular file"),
                 qPrintable(program->fake.last_message()));
        QVERIFY(!QFile::exists(path("made")));
        QCOMPARE(program->read(path("all/" + names[1])), QByteArray("MINE"));
    }

    // Export All is all or none: stopped by Cancel while it writes a long sound, it leaves the
    // folder as it was, though sounds before it were written; its bar shows the share of the
    // samples of the whole archive.
    void exportAllCancelledLeavesTheFolderAsItWas() {
        QVERIFY(program->copy_built_synthesizer());
        QVERIFY(program->copy_built_file("packls"));
        SoundLine short_sound;
        short_sound.num_notes = 2;
        short_sound.delay = 100;
        short_sound.start_frequency = 440;
        short_sound.variance = 1.5;
        SoundLine long_sound = short_sound;
        long_sound.num_notes = 1000;
        long_sound.delay = 30000; // eight hours
        const std::vector<ArchiveSound> sounds = {
            {"first", short_sound}, {"second", short_sound}, {"long", long_sound}};
        const auto archive = make_archive(sounds);
        QVERIFY(archive);
        write("bank.tna", QByteArray::fromStdString(*archive));
        QDir(program->folder.path()).mkdir("all");
        write("all/second.wav", "EARLIER");
        write("all/other.txt", "MINE");
        shown<EditorWindow>();
        ArchiveWizard& wizard = shown<ArchiveWizard>();
        wizard.open_archive(path("bank.tna"));
        QVERIFY(program->fake.messages.empty()); // listed
        EditorWindow& editor = windows().get<EditorWindow>();
        program->fake.file_answers = {path("all")};
        program->fake.question_answers = {true};
        control<QAction>(wizard, "mnuexportall")->trigger();
        QVERIFY(editor.sound_export().running());
        QTRY_VERIFY(progress_dialog_of(editor) && progress_dialog_of(editor)->isVisible());
        QProgressDialog& dialog = *progress_dialog_of(editor);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Exporting All Sounds"));
        std::int64_t total = 0;
        for (const ArchiveSound& sound : sounds)
            total += synth::NoteSchedule(sound.line).total_samples();
        // Past the first two sounds: the long one is being written.
        QTRY_VERIFY(editor.sound_export().done() >
                    2 * synth::NoteSchedule(short_sound).total_samples());
        QCOMPARE(editor.sound_export().total(), total);
        QCOMPARE(dialog.value(),
                 static_cast<int>(editor.sound_export().done() * dialog.maximum() / total));

        control<QPushButton>(dialog, "export_progress_cancel")->click();
        QVERIFY(!editor.sound_export().running());
        QTRY_VERIFY(!progress_dialog_of(editor));
        QCOMPARE(files_in(path("all")), (QStringList{"other.txt", "second.wav"}));
        QCOMPARE(program->read(path("all/second.wav")), QByteArray("EARLIER"));
        QCOMPARE(program->read(path("all/other.txt")), QByteArray("MINE"));
        QCOMPARE(program->fake.messages.size(), 0u);
    }

    // The wizard is taken as it is, with no archive loaded, so the message has to come before the
    // chooser and before any run of tonegen.
    void exportAllWithoutAnArchiveSaysSo() {
        program->stub_tool("tonegen");
        shown<EditorWindow>();
        control<QAction>(windows().get<ArchiveWizard>(), "mnuexportall")->trigger();
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Load an archive that holds sounds before exporting them."));
        QVERIFY(program->fake.choosers.empty());
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
    }
};

// Supplies main() with the application object that the windows need. The class is declared in a
// source file, so its moc output has to be included after it.
QTEST_MAIN(ExportTest)
#include "export_test.moc"
