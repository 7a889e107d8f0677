// File > Export Sound…: the editor has the real tonegen of the build write what Play would
// play, and shows the tool's reason when it cannot.
#include "ui/editor.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>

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
constexpr std::size_t stagger_samples = 44100 * 720 / 1000;

struct Decoded {
    int format = 0; // libsndfile's major format
    std::vector<short> samples;
};

Decoded decode(const QString& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return {};
    Decoded decoded{info.format & SF_FORMAT_TYPEMASK,
                    std::vector<short>(static_cast<std::size_t>(info.frames))};
    if (info.channels != 1 || info.samplerate != 44100 ||
        sf_read_short(file, decoded.samples.data(), info.frames) != info.frames)
        decoded = {};
    sf_close(file);
    return decoded;
}

// Runs the built tonegen in the current folder; returns its first line on standard error.
QString run_tonegen(const QStringList& arguments) {
    QProcess tonegen;
    tonegen.start(built_file("tonegen"), arguments);
    if (!tonegen.waitForFinished(20000))
        return QStringLiteral("tonegen did not finish");
    return QString::fromLocal8Bit(tonegen.readAllStandardError()).section('\n', 0, 0);
}

QStringList files_in(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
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
    // A tonegen that records its arguments and ends once the file "go" appears.
    void held_tonegen() {
        program->stub_tool("tonegen", "echo \"run with: $*\" >> \"$0.arguments\"\n"
                                      "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.02; "
                                      "done\n"
                                      "if [ \"$1\" = --out ]; then echo exported > \"$2\"; fi");
    }
    QStringList arguments_of_runs() const {
        QStringList runs = QString::fromLocal8Bit(program->read(path("tonegen.arguments")))
                               .split('\n', Qt::SkipEmptyParts);
        runs.sort();
        return runs;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        write("go", {}); // no held tonegen outlives its test
        program.reset();
    }

    // The sound loaded from a file, exported, decodes to what tonegen writes from that file.
    void exportsWhatPlayPlays_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<int>("format");
        QTest::newRow("WAV, extension added")
            << "beep" << 1 << "beep.wav" << QByteArray("RIFF") << int{SF_FORMAT_WAV};
        QTest::newRow("FLAC, extension added")
            << "beep" << 2 << "beep.flac" << QByteArray("fLaC") << int{SF_FORMAT_FLAC};
        QTest::newRow("Ogg Vorbis, extension added")
            << "beep" << 3 << "beep.ogg" << QByteArray("OggS") << int{SF_FORMAT_OGG};
        QTest::newRow("the name's extension decides")
            << "beep.flac" << 1 << "beep.flac" << QByteArray("fLaC") << int{SF_FORMAT_FLAC};
        QTest::newRow("upper-case extension")
            << "Beep.WAV" << 3 << "Beep.WAV" << QByteArray("RIFF") << int{SF_FORMAT_WAV};
        QTest::newRow("an earlier file replaced")
            << "earlier.ogg" << 1 << "earlier.ogg" << QByteArray("OggS") << int{SF_FORMAT_OGG};
    }
    void exportsWhatPlayPlays() {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, magic);
        QFETCH(int, format);
        QVERIFY(program->copy_built_file("tonegen"));
        QDir(program->folder.path()).mkdir("out");
        write("out/earlier.ogg", "EARLIER");
        write("stagger.tnf", stagger_line);
        auto& form = shown<EditorWindow>();
        program->fake.file_answers = {path("stagger.tnf"), path("out/" + typed)};
        control<QAction>(form, "mnuopen")->trigger();
        program->fake.chosen_filter = filter;
        control<QAction>(form, "mnuexport")->trigger();

        QCOMPARE(program->fake.choosers.size(), 2u);
        const Dialogs::FileChooser& chooser = program->fake.choosers.back();
        QCOMPARE(chooser.title, QStringLiteral("Export Sound"));
        QVERIFY(chooser.save);
        QCOMPARE(qt_filter(chooser.filter),
                 QStringLiteral("WAV (*.wav);;FLAC (*.flac);;Ogg Vorbis (*.ogg)"));
        const QString file = path("out/" + written);
        QTRY_COMPARE(program->read(file).left(4), magic);
        QCOMPARE(program->fake.messages.size(), 0u);
        QStringList expected{written};
        if (written != "earlier.ogg")
            expected << "earlier.ogg";
        expected.sort();
        QCOMPARE(files_in(path("out")), expected); // nothing else, no temporary file

        const QString reference = path("reference." + QFileInfo(written).suffix());
        QCOMPARE(run_tonegen({"--out", reference, path("stagger.tnf")}), QString());
        const Decoded exported = decode(file);
        QCOMPARE(exported.format, format);
        QCOMPARE(exported.samples.size(), stagger_samples);
        QVERIFY(exported.samples == decode(reference).samples);
    }

    // The tool's own line, word for word as it says it, and no file.
    void refusalsAndFailuresShowTheToolsLine_data() {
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
        if (name.startsWith("locked") && geteuid() == 0)
            QSKIP("root writes anywhere; faults.sh has a read-only file system instead");
        QVERIFY(program->copy_built_file("tonegen"));
        QDir(program->folder.path()).mkdir("out");
        QDir(program->folder.path()).mkdir("locked");
        QFile(path("locked")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        write("file", "not a folder");
        EditorWindow& form = sound_in_fields();
        program->fake.file_answers = {path(name)};
        control<QAction>(form, "mnuexport")->trigger();

        QTRY_COMPARE(program->fake.messages.size(), 1u);
        const QString shown = program->fake.last_message();
        QVERIFY2(shown.startsWith("tonegen: ") && shown.contains(said), qPrintable(shown));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(shown, run_tonegen({"--out", path(name)})); // on the snd.tmp Export wrote
        for (const char* folder : {"out", "locked"})
            QCOMPARE(files_in(path(folder)), QStringList());
    }

    // The same tests of the fields and the same messages as Play; tonegen is not started.
    void fieldsAreTestedAsForPlay_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing field") << "varfactor"
                                       << "";
        QTest::newRow("not a number") << "startfreq"
                                      << "1.2.3";
        QTest::newRow("beyond an Integer") << "numnotes"
                                           << "40000";
    }
    void fieldsAreTestedAsForPlay() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        program->stub_tool("tonegen");
        EditorWindow& form = sound_in_fields();
        control<QLineEdit>(form, field)->setText(text);
        form.play_sound();
        QCOMPARE(program->fake.messages.size(), 1u);
        const QString play_message = program->fake.last_message();
        QWidget* play_focus = form.focusWidget();
        control<QLineEdit>(form, "pause")->setFocus();

        program->fake.file_answers = {path("beep.wav")};
        control<QAction>(form, "mnuexport")->trigger();
        QCOMPARE(program->fake.messages.size(), 2u);
        QCOMPARE(program->fake.last_message(), play_message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(form.focusWidget(), play_focus);
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    void cancelEndsSilently() {
        program->stub_tool("tonegen");
        EditorWindow& form = sound_in_fields();
        program->fake.file_answers = {std::nullopt};
        control<QAction>(form, "mnuexport")->trigger();
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.messages.size(), 0u);
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
        QVERIFY(!QFile::exists(program->work_path("snd.tmp")));
    }

    // A second Export while one is written is refused before anything is asked, naming the
    // file; Play goes on meanwhile, and once the first has finished Export asks again.
    void secondExportWaitsForTheFirst() {
        held_tonegen();
        EditorWindow& form = sound_in_fields();
        const QString first = path("first.wav");
        program->fake.file_answers = {first};
        control<QAction>(form, "mnuexport")->trigger();
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);

        control<QAction>(form, "mnuexport")->trigger();
        QCOMPARE(program->fake.choosers.size(), 1u);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), "The sound is still being exported to \"" + first +
                                                   "\"; export again once it has finished.");
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        form.play_sound();
        QTRY_COMPARE(arguments_of_runs(), QStringList({"run with: ", "run with: --out " + first}));

        write("go", {});
        QTRY_COMPARE(program->read(first), QByteArray("exported\n"));
        // Tries until the first has ended are refused alike; the next one asks for a file.
        for (int i = 0; i < 100 && program->fake.choosers.size() < 2; ++i) {
            control<QAction>(form, "mnuexport")->trigger();
            QTest::qWait(50);
        }
        QCOMPARE(program->fake.choosers.size(), 2u);
        for (const FakeDialogs::Message& message : program->fake.messages)
            QVERIFY(message.text.startsWith("The sound is still being exported"));
    }

    // Ending the editor leaves a running export to finish its file.
    void exportOutlivesTheEditor() {
        held_tonegen();
        EditorWindow& form = sound_in_fields();
        const QString file = path("last.flac");
        program->fake.file_answers = {file};
        control<QAction>(form, "mnuexport")->trigger();
        QTRY_COMPARE(program->runs_of("tonegen").size(), 1);
        control<QAction>(form, "mnuexit")->trigger();
        QCOMPARE(program->ends, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windows().is_present<EditorWindow>());
        write("go", {});
        QTRY_COMPARE(program->read(file), QByteArray("exported\n"));
        QCOMPARE(program->fake.messages.size(), 0u);
    }
};

QTEST_MAIN(ExportTest)
#include "export_test.moc"
