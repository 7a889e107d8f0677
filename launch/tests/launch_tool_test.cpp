/*
 * Drives ToolProcess with real programs: small shell scripts written into one temporary folder
 * that lasts for the whole test class. What a script does shows in the reason returned, in the
 * signals heard and in files it leaves beside itself, named after its own path. Unwaited runs
 * report through the event loop, so those tests spin it until something happens, or for a fixed
 * while to show that nothing does.
 */
#include "launch/launch_tool.h"

#include "testing/qt_files.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace tonbrix;
using namespace std::chrono_literals;
using tonbrix::testing::read_whole_file;
using tonbrix::testing::write_whole_file;

namespace {

// Only a failure to start quotes the role; the other reasons name the program by its file name,
// such as "tool".
const QString role = QStringLiteral("the tool");

// A run's reason of failure, "" for a success.
QString said(const Status& run) {
    return QString::fromStdString(run.error());
}

} // namespace

class LaunchToolTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The first line lets the system run the file directly, and owner_all adds the execute
    // permission without which the start is refused. Inside the script $0 is the full path
    // returned here, so "$0.out" lands in the same folder whatever the working folder is. A name
    // used again overwrites the earlier script.
    QString script(const QString& name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        write_whole_file(path, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(std_path(path), std::filesystem::perms::owner_all);
        return path;
    }

private slots:
    void waitedRunResults_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("success") << QByteArray("pwd > ran") << QString();
        // Two lines on standard error, of which only the first may come back; the exit code 3 is
        // not mentioned, since a message wins over it.
        QTest::newRow("own reason")
            << QByteArray("echo 'packls: cannot open x.tna: no such file' >&2\n"
                          "echo second line >&2; exit 3")
            << QStringLiteral("packls: cannot open x.tna: no such file");
        QTest::newRow("silent failure")
            << QByteArray("exit 4") << QStringLiteral("tool failed with exit code 4");
        // $$ is the shell's own process id, so the script itself dies by the signal and leaves no
        // message.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$")
                               << QStringLiteral("tool stopped unexpectedly");
    }
    void waitedRunResults() {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        ToolProcess tool(script("tool", body), role);
        QCOMPARE(said(tool.launch_tool(true)), reason);
        QVERIFY(!tool.running());
    }

    void inheritsTheWorkingFolder() {
        const QString before = QDir::currentPath();
        // The working folder belongs to the whole test process, so it is put back once the script
        // has run.
        QDir::setCurrent(dir.path());
        ToolProcess tool(script("where", "pwd > where.out"), role);
        QCOMPARE(said(tool.launch_tool(true)), QString());
        QDir::setCurrent(before);
        const QByteArray where = read_whole_file(dir.filePath("where.out"));
        // The temporary folder may be reached through a symbolic link that pwd reports resolved,
        // so both sides are made canonical.
        QCOMPARE(QDir(QString::fromLocal8Bit(where.trimmed())).canonicalPath(),
                 QDir(dir.path()).canonicalPath());
    }

    void passesItsArguments() {
        const QString out = dir.filePath("arguments.out");
        // Prints one argument per line, so the blank in "/a folder/x.wav" would show if the
        // argument were split in two.
        ToolProcess tool(script("arguments", "printf '%s\\n' \"$@\" > \"$0.out\""), role);
        QSignalSpy failed(&tool, &ToolProcess::failed);
        QCOMPARE(said(tool.start({"--out", "/a folder/x.wav", "-"})), QString());
        // The script has ended by then, so its output file is complete when it is read.
        QTRY_VERIFY(!tool.running());
        QCOMPARE(read_whole_file(out), QByteArray("--out\n/a folder/x.wav\n-\n"));
        QCOMPARE(failed.count(), 0);
    }

    // Named by its role and full path, with why and what to do, in a user's words.
    void programThatCannotStartIsNamedInFull_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "missing"
                                 << "it is missing";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder, not a program";
        QTest::newRow("not executable") << "not executable"
                                        << "it is not marked as a program that may be run";
        // The system's words for a file that has execute permission but no format it can run; they
        // also show that the name of the failed call is cut off.
        QTest::newRow("not a program") << "garbage"
                                       << "it does not run (Exec format error)";
    }
    void programThatCannotStartIsNamedInFull() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // A fresh folder for each row, so that nothing from an earlier row stands where the
        // program should be missing.
        const QTemporaryDir folder;
        const QString program = folder.filePath("tonegen");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(program));
        } else if (kind != "missing") {
            write_whole_file(program, "\x01\x02 not a program\n");
            // Only this row gets the execute permission; the same bytes without it make the "not
            // executable" row.
            if (kind == "garbage")
                std::filesystem::permissions(std_path(program), std::filesystem::perms::owner_all);
        }
        ToolProcess tool(program, QStringLiteral("the synthesizer"));
        // Even without waiting, a failure to start is returned and not signalled.
        QCOMPARE(said(tool.launch_tool(false)),
                 QStringLiteral("cannot start the synthesizer %1: %2; reinstall TONBRIX")
                     .arg(program, why));
        QVERIFY(!tool.running());
    }

    void boundedWaitStopsAHungTool() {
        ToolProcess tool(script("hang", "sleep 30"), role);
        const QString reason = said(tool.launch_tool(true, 300ms));
        // The bound of 300 ms is told in seconds: 300 / 1000.0 gives 0.3.
        QCOMPARE(reason, QStringLiteral("hang did not finish within 0.3 seconds"));
        QVERIFY(!tool.running());
    }

    void unwaitedFailureIsReportedLater() {
        // The short sleep keeps the script alive past the check that it is running, so the failure
        // can only come later, by signal.
        ToolProcess tool(script("late", "sleep 0.1; echo 'tonegen: no audio device' >&2; exit 1"),
                         role);
        QSignalSpy failed(&tool, &ToolProcess::failed);
        QCOMPARE(said(tool.launch_tool(false)), QString());
        QVERIFY(tool.running());
        QVERIFY(failed.wait(5000));
        QCOMPARE(failed.takeFirst().at(0).toString(), QStringLiteral("tonegen: no audio device"));
    }

    // The builder goes on when it is started again or its ToolProcess ends (the editor's
    // exit); the synthesizer is stopped.
    void onlyAToolThatMayBeStoppedIsStopped() {
        // The sleep leaves time for the second start and the end of the scope while the first run
        // is still going; the .done file appears only if the script is let live.
        const QString body = "sleep 0.4; echo done > \"$0.done\"";
        const QString builder = script("builder", body.toUtf8());
        const QString synthesizer = script("synthesizer", body.toUtf8());
        {
            ToolProcess building(builder, role, Interruption::never);
            QCOMPARE(said(building.launch_tool(false)), QString());
            QCOMPARE(said(building.launch_tool(false)),
                     QStringLiteral("builder is still running; try again once it has finished"));
            QVERIFY(building.running());
            ToolProcess playing(synthesizer, role, Interruption::stop);
            QCOMPARE(said(playing.launch_tool(false)), QString());
            QCOMPARE(said(playing.launch_tool(false)), QString()); // the first run is stopped
        }
        // Its ToolProcess is gone by now, so this file can only come from the program left to
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(builder + ".done"), 5000);
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(600);
        // The 600 ms waited are longer than the script's sleep of 0.4 s, so either synthesizer run
        // would have written its file by now had it not been killed.
        QVERIFY(!QFile::exists(synthesizer + ".done"));
    }

    void stoppedRunReportsNothing() {
        ToolProcess tool(script("long", "sleep 30"), role);
        QSignalSpy failed(&tool, &ToolProcess::failed);
        QSignalSpy finished(&tool, &ToolProcess::finished);
        QCOMPARE(said(tool.launch_tool(false)), QString());
        tool.stop();
        QVERIFY(!tool.running());
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 0);
    }

    // A run that ends by itself says so once, after its failure when it failed.
    void endedRunIsFinished_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failures");
        QTest::newRow("success") << QByteArray("sleep 0.1") << 0;
        QTest::newRow("failure") << QByteArray("sleep 0.1; exit 2") << 1;
    }
    void endedRunIsFinished() {
        QFETCH(QByteArray, body);
        QFETCH(int, failures);
        ToolProcess tool(script("tool", body), role);
        // One list for both signals records their order, which two separate spies would not show.
        QList<QString> heard;
        connect(&tool, &ToolProcess::failed, this, [&] { heard << "failed"; });
        connect(&tool, &ToolProcess::finished, this, [&] { heard << "finished"; });
        QCOMPARE(said(tool.launch_tool(false)), QString());
        QTRY_VERIFY(!heard.isEmpty() && heard.back() == "finished");
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(50);
        // One "finished" in either row, plus one "failed" for exit code 2: 1 entry for the
        // success, 2 for the failure.
        QCOMPARE(heard.size(), failures + 1);
    }

    // A program that is asked to stop gets SIGTERM and cleans up; one stopped at once does not.
    void askedToStopCleansUp_data() {
        QTest::addColumn<bool>("ask");
        QTest::newRow("asked") << true;
        QTest::newRow("stopped at once") << false;
    }
    void askedToStopCleansUp() {
        QFETCH(bool, ask);
        // The ready file is touched after the trap is set, because SIGTERM before that would end
        // the shell without cleaning up. The loop sleeps in steps of 0.05 s since a shell runs a
        // trap only once its current command has ended; one long sleep could outlast the 5 seconds
        // allowed.
        const QString tool = script("writer", "trap 'echo cleaned > \"$0.cleaned\"; exit 0' TERM\n"
                                              "touch \"$0.ready\"\n"
                                              "while :; do sleep 0.05; done");
        // Both rows use the same script path, so the first row's file would otherwise be taken for
        // the second's.
        QFile::remove(tool + ".cleaned");
        ToolProcess writing(tool, role, ask ? Interruption::ask : Interruption::stop);
        QSignalSpy failed(&writing, &ToolProcess::failed);
        QCOMPARE(said(writing.launch_tool(false)), QString());
        QTRY_VERIFY(QFile::exists(tool + ".ready"));
        writing.stop();
        QVERIFY(!writing.running());
        // SIGKILL cannot be trapped, so the file exists exactly when the program was asked.
        QCOMPARE(QFile::exists(tool + ".cleaned"), ask);
        QCOMPARE(failed.count(), 0);
    }

    // A descriptor passed is open in the next runs under its own number, and in no other.
    void passesTheDescriptorGiven() {
        int ends[2];
        // Both ends are closed on exec, so a script has the write end only if it was passed on.
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        // Takes the descriptor's number and a label: it writes the label to the descriptor or,
        // where that is not open, leaves a file named after the label.
        ToolProcess tool(
            script("teller", "echo \"told $2\" > /dev/fd/$1 || echo closed > \"$0.$2\""), role);
        const QString fd = QString::number(ends[1]);
        tool.pass_descriptor(ends[1]);
        QCOMPARE(said(tool.start({fd, "first"})), QString());
        QTRY_VERIFY(!tool.running());
        tool.pass_descriptor(-1);
        QCOMPARE(said(tool.start({fd, "again"})), QString());
        QTRY_VERIFY(!tool.running());
        ::close(ends[1]);
        char told[64] = {};
        // Our write end is closed before this, so an empty pipe would give 0 bytes here instead of
        // blocking the test.
        QVERIFY(::read(ends[0], told, sizeof told - 1) >= 0);
        ::close(ends[0]);
        QCOMPARE(QByteArray(told), QByteArray("told first\n"));
        QVERIFY(QFile::exists(dir.filePath("teller.again")));
    }
};

// Needs an event loop for the process signals but no display.
QTEST_GUILESS_MAIN(LaunchToolTest)
#include "launch_tool_test.moc"
