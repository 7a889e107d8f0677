/*
 * Checks how the editor reads its command line, first by calling the parser directly and then by
 * running the built program. The table of lines goes through parse_command_line and is compared as
 * an action and a file, with a refusal written as -1 in the action column. The process tests start
 * the real executable with no display settings in its environment and compare its exit code,
 * standard error and the start of its standard output. Nothing is shared between the tests, so
 * they can run in any order.
 */
#include "qtpath/qt_path.h"
#include "testing/built_file.h"
#include "ui/command_line.h"

#include <QProcess>
#include <QTest>

using namespace tonbrix;
using Action = CommandLine::Action;

namespace {
// In the table's action column: no action, the line is refused.
constexpr int refused = -1;
} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreReadAsTheEditorTakesThem_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        // Takes the action as auto because a row gives either an Action or the plain int refused;
        // the cast makes one int column of both.
        const auto row = [](const char* name, QStringList arguments, auto action,
                            QString file = {}) {
            // The parser is handed the whole list with the program's name first, so {"siren.tnf"}
            // is tested as {"tonbrix", "siren.tnf"}.
            arguments.prepend(QStringLiteral("tonbrix"));
            QTest::newRow(name) << arguments << static_cast<int>(action) << file;
        };
        row("nothing", {}, Action::run);
        row("a sound", {"siren.tnf"}, Action::run, "siren.tnf");
        row("an archive", {"/tmp/mine.tna"}, Action::run, "/tmp/mine.tna");
        row("help", {"--help"}, Action::help);
        row("short help", {"-h"}, Action::help);
        row("version", {"--version"}, Action::version);
        row("help before a file", {"--help", "siren.tnf"}, Action::help);
        // After "--" nothing is an option any more, which is how a file whose name starts with
        // dashes can be opened.
        row("a file that looks like an option", {"--", "--odd.tnf"}, Action::run, "--odd.tnf");
        row("two files", {"a.tnf", "b.tnf"}, refused);
        row("an unknown option", {"--loud"}, refused);
        row("a value for a flag", {"--version=2"}, refused);
        // The toolkit's options are its own: their values are no files.
        row("the toolkit's platform", {"-platform", "offscreen", "a.tnf"}, Action::run, "a.tnf");
        row("the toolkit's style, with =", {"-style=fusion", "a.tnf"}, Action::run, "a.tnf");
        row("the toolkit's display, two dashes", {"--display", ":1", "a.tnf"}, Action::run,
            "a.tnf");
        row("the toolkit's flag", {"-reverse", "a.tnf"}, Action::run, "a.tnf");
        row("version among the toolkit's", {"-platform", "offscreen", "--version"},
            Action::version);
        // The option is the last word, so there is no value to take with it and the line is
        // refused rather than run without a file.
        row("the toolkit's option without its value", {"-platform"}, refused);
    }
    void linesAreReadAsTheEditorTakesThem() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, file);
        const Result<CommandLine> line = parse_command_line(arguments);
        // An error result has no action to read, so the refusal's -1 stands in for it and a single
        // comparison covers both outcomes.
        QCOMPARE(line ? static_cast<int>(line->action) : refused, action);
        QCOMPARE(line.error().empty(), action != refused);
        QCOMPARE(line ? line->file : QString(), file);
    }

    void helpAndRefusalsSayWhatTheyAre() {
        QVERIFY(QString::fromLatin1(editor_usage).startsWith(QStringLiteral("usage: tonbrix ")));
        QCOMPARE(parse_command_line({"tonbrix", "a", "b"}).error(), "opens one file, not 2");
    }

    // The editor itself, where no display can be opened: the line is answered without one.
    void theProgramAnswersItsLineWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out_start");
        QTest::addColumn<QString>("error");
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << 1 << QString()
            << "tonbrix: bad arguments: Unknown option 'bogus'. (see tonbrix --help)\n";
        QTest::newRow("two files")
            << QStringList{"a.tnf", "b.tnf"} << 1 << QString()
            << "tonbrix: bad arguments: opens one file, not 2 (see tonbrix --help)\n";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "usage: tonbrix " << QString();
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tonbrix " << QString();
    }
    void theProgramAnswersItsLineWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exit_code);
        QFETCH(QString, out_start);
        QFETCH(QString, error);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited value would let the editor find a display, or a platform plugin that needs
        // none, and the test would prove nothing.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess editor;
        editor.setProcessEnvironment(environment);
        editor.start(qt_path(testing::built_file_path("tonbrix")), arguments);
        // Ten seconds is the limit for a program that should answer and end; one that opened its
        // window instead would run into it.
        QVERIFY2(editor.waitForFinished(10000), qPrintable(editor.errorString()));
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        // Compared before the exit code, so that a failure shows what the program said.
        QCOMPARE(QString::fromUtf8(editor.readAllStandardError()), error);
        QCOMPARE(editor.exitCode(), exit_code);
        const QString out = QString::fromUtf8(editor.readAllStandardOutput());
        // Each string starts with an empty one, so an empty out_start has to be checked the other
        // way: a refused line must print nothing at all on standard output.
        QVERIFY2(out_start.isEmpty() ? out.isEmpty() : out.startsWith(out_start), qPrintable(out));
    }
};

// Runs under a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
