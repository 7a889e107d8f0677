#include "ui/command_line.h"

#include <QTest>

using namespace tonbrix;
using Action = CommandLine::Action;

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void linesAreReadAsTheEditorTakesThem_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("file");
        const auto row = [](const char* name, QStringList arguments, bool strict, Action action,
                            QString file = {}) {
            arguments.prepend(QStringLiteral("tonbrix"));
            QTest::newRow(name) << arguments << strict << static_cast<int>(action) << file;
        };
        row("nothing", {}, true, Action::run);
        row("a sound", {"siren.tnf"}, true, Action::run, "siren.tnf");
        row("an archive", {"/tmp/mine.tna"}, true, Action::run, "/tmp/mine.tna");
        row("help", {"--help"}, true, Action::help);
        row("short help", {"-h"}, true, Action::help);
        row("version", {"--version"}, true, Action::version);
        row("help before a file", {"--help", "siren.tnf"}, true, Action::help);
        row("a file that looks like an option", {"--", "--odd.tnf"}, true, Action::run,
            "--odd.tnf");
        row("two files", {"a.tnf", "b.tnf"}, true, Action::refuse);
        row("an unknown option", {"--loud"}, true, Action::refuse);
        row("a value for a flag", {"--version=2"}, true, Action::refuse);
        // Before the toolkit has taken its own options out, only --help and --version count.
        row("the toolkit's option, early", {"-platform", "offscreen"}, false, Action::run);
        row("version among the toolkit's", {"-platform", "offscreen", "--version"}, false,
            Action::version);
        row("two files, early", {"a.tnf", "b.tnf"}, false, Action::run);
    }
    void linesAreReadAsTheEditorTakesThem() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, strict);
        QFETCH(int, action);
        QFETCH(QString, file);
        const CommandLine line = parse_command_line(arguments, strict);
        QCOMPARE(static_cast<int>(line.action), action);
        QCOMPARE(line.error.isEmpty(), line.action != Action::refuse);
        if (line.action == Action::run)
            QCOMPARE(line.file, strict ? file : QString());
    }

    void helpAndRefusalsSayWhatTheyAre() {
        QVERIFY(QString::fromLatin1(editor_usage).startsWith(QStringLiteral("usage: tonbrix ")));
        QCOMPARE(parse_command_line({"tonbrix", "a", "b"}, true).error,
                 QStringLiteral("opens one file, not 2"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
