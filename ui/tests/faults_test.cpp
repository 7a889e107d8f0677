// A full disk while saving a sound, writing the play file or exporting: the earlier file stays
// whole and the user is told. TONBRIX_FULL_DISK names a folder on a full file system (made by
// faults.sh, holding earlier.tnf and work/snd.tmp); without it a file size limit stands in
// for the full disk. TONBRIX_READ_ONLY names a folder on a read-only file system, where even
// root cannot export.
#include "ui/editor.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QLineEdit>

#include <signal.h>
#include <sys/resource.h>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

const QByteArray earlier_sound = "EARLIER SOUND\r\n";
const QByteArray earlier_play = "EARLIER PLAY\r\n";

} // namespace

class FaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;
    QTemporaryDir limited;
    QString disk;
    bool size_limited = false;

    EditorWindow& editor() { return fill_sound_fields(windows().get<EditorWindow>()); }

private slots:
    void initTestCase() {
        disk = qEnvironmentVariable("TONBRIX_FULL_DISK");
        if (!disk.isEmpty())
            return;
        // No full file system to be had: a file may not grow past a few bytes instead.
        disk = limited.path();
        QDir(disk).mkpath("work");
        testing::write_whole_file(disk + "/earlier.tnf", earlier_sound);
        testing::write_whole_file(disk + "/work/snd.tmp", earlier_play);
        signal(SIGXFSZ, SIG_IGN);
        size_limited = true;
    }
    void init() {
        program = std::make_unique<ProgramFixture>();
        QDir::setCurrent(disk + "/work");
        if (size_limited) {
            const rlimit limit{8, RLIM_INFINITY};
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        }
    }
    void cleanup() {
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &none);
        program.reset();
    }

    void saveKeepsTheEarlierFile() {
        EditorWindow& form = editor();
        program->fake.file_answers.push_back(disk + "/earlier.tnf");
        control<QAction>(form, "mnusave")->trigger();
        QCOMPARE(program->read(disk + "/earlier.tnf"), earlier_sound);
        QCOMPARE(program->fake.messages.size(), 1u);
        QVERIFY2(program->fake.last_message().contains("earlier.tnf"),
                 qPrintable(program->fake.last_message()));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden).filter("earlier"),
                 QStringList{"earlier.tnf"}); // no temporary file left
    }

    // tonegen's line is shown, with the system's reason, and it leaves nothing behind.
    void exportShowsTheToolsReason_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("reason");
        const QString full = size_limited ? "File too large" : "No space left on device";
        QTest::newRow("full disk, WAV") << disk << "export.wav"
                                        << "WAV" << full;
        QTest::newRow("full disk, FLAC") << disk << "export.flac"
                                         << "FLAC" << full;
        QTest::newRow("full disk, Ogg Vorbis") << disk << "export.ogg"
                                               << "Ogg Vorbis" << full;
        QTest::newRow("read-only file system")
            << qEnvironmentVariable("TONBRIX_READ_ONLY") << "export.flac"
            << "FLAC"
            << "Read-only file system";
    }
    void exportShowsTheToolsReason() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, reason);
        if (folder.isEmpty())
            QSKIP("no read-only file system here");
        cleanup(); // the play file goes to a disk with room; only tonegen meets the fault
        program = std::make_unique<ProgramFixture>();
        if (size_limited && folder == disk)
            program->stub_tool("tonegen", "trap '' XFSZ\nulimit -f 1\nexec '" +
                                              built_file("tonegen").toUtf8() + "' \"$@\"");
        else
            QVERIFY(program->copy_built_synthesizer());
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EditorWindow& form = editor();
        const QString path = folder + '/' + name;
        program->fake.file_answers.push_back(path);
        control<QAction>(form, "mnuexport")->trigger();
        QTRY_COMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(),
                 "tonegen: cannot write the " + format + " file: " + path + ": " + reason);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    }

    void playKeepsTheEarlierPlayFile() {
        program->stub_tool("tonegen");
        EditorWindow& form = editor();
        form.play_sound();
        QCOMPARE(program->read(disk + "/work/snd.tmp"), earlier_play);
        QVERIFY2(program->fake.last_message().startsWith("Cannot write the play file"),
                 qPrintable(program->fake.last_message()));
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QVERIFY(program->runs_of("tonegen").isEmpty());
    }
};

QTEST_MAIN(FaultsTest)
#include "faults_test.moc"
