/*
 * Drives the Archive Make dialog through its real widgets and checks what lands on disk, which
 * messages appear and which windows are enabled. Each test has its own program fixture, whose
 * folder serves as the tool folder and whose fake dialogs record messages. open_dialog reaches the
 * dialog through the wizard's menu, over a visible editor; the builder packmk is then the built
 * one, a stub or absent, as the test needs. The builder runs as a separate process, so its effects
 * are waited for and their absence is checked after a pause.
 */
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace tonbrix;
using namespace tonbrix::testing;

class ArchiveMakeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    QString tool_path(const QString& name) const { return program->folder.filePath(name); }

    void real_packmk() { QVERIFY(program->copy_built_file(QStringLiteral("packmk"))); }
    // A sound file waiting in arc/ to be archived.
    void waiting_sound(const QString& name, const QByteArray& line) {
        testing::write_whole_file(tool_path("arc/" + name + ".tnf"), line + "\r\n");
    }
    // File > Create Archive of a visible wizard, with the editor behind it.
    ArchiveMakeDialog& open_dialog() {
        // The editor is shown first because the wizard closes itself when its timer finds the
        // editor hidden.
        windows().show<EditorWindow>();
        windows().show<ArchiveWizard>();
        control<QAction>(windows().get<ArchiveWizard>(), "mnucreate")->trigger();
        auto& dialog = windows().get<ArchiveMakeDialog>();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }
    // Not the opposite of neither_enabled: with one window enabled and the other disabled, both
    // functions return false. Tests therefore name the state they expect instead of negating the
    // other.
    static bool both_enabled() {
        return windows().get<EditorWindow>().isEnabled() &&
               windows().get<ArchiveWizard>().isEnabled();
    }
    static bool neither_enabled() {
        return !windows().get<EditorWindow>().isEnabled() &&
               !windows().get<ArchiveWizard>().isEnabled();
    }

private slots:
    // Runs before each test function and each data row, so messages, files and builder runs do not
    // carry over from one row to the next.
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void startsAsDesigned() {
        ArchiveMakeDialog& dialog = open_dialog();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Archive Make"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Window); // in the task bar
        QCOMPARE(dialog.area()->size(), QSize(282, 113));
        QVERIFY(dialog.maximumSize().width() > 282); // a sizable border
        QCOMPARE(control<QLabel>(dialog, "Label1")->text(),
                 QStringLiteral("Enter a name for your Archive (8 characters maximum)"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->geometry(), QRect(16, 40, 209, 25));
        QCOMPARE(control<QPushButton>(dialog, "Command1")->text(), QStringLiteral("Create"));
        QCOMPARE(control<QPushButton>(dialog, "Command2")->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        QCOMPARE(control<QLineEdit>(dialog, "Text1")->nextInFocusChain(),
                 control<QPushButton>(dialog, "Command1"));
        QCOMPARE(control<QPushButton>(dialog, "Command1")->nextInFocusChain(),
                 control<QPushButton>(dialog, "Command2"));
        QVERIFY(neither_enabled());

        QVERIFY(!press_close_box(dialog)); // no control box: only its buttons close it
        QVERIFY(windows().is_visible<ArchiveMakeDialog>());
    }

    void namesUpToEightCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("builder_says"); // what the editor shows later; "" nothing
        // The dialog checks the length: "Sounds_8" has exactly 8 characters and passes,
        // "Sounds_09" has 9 and is stopped before the name is written. A name such as "a b" is
        // short enough for the dialog, and packmk is the one to refuse it later.
        QTest::newRow("8 characters") << "Sounds_8" << true << "";
        QTest::newRow("9 characters") << "Sounds_09" << false << "";
        QTest::newRow("empty") << "" << true << "packmk: the archive name \"\" is not 1 to 8";
        QTest::newRow("refused by packmk")
            << "a b" << true << "packmk: the archive name \"a b\" is not 1 to 8";
    }
    void namesUpToEightCharacters() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, builder_says);
        real_packmk();
        waiting_sound(QStringLiteral("laser"), "10,5,2,0,1,0,0,0,440.5,1.5");
        ArchiveMakeDialog& dialog = open_dialog();
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), name);
        // Focus leaves the text field first, so that the check after a refusal proves the dialog
        // put it back.
        control<QPushButton>(dialog, "Command1")->setFocus();
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);

        if (!accepted) {
            QCOMPARE(program->fake.messages.size(), 1u);
            QCOMPARE(program->fake.last_message(),
                     QStringLiteral("Please enter a maximum of 8 characters"));
            QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::exclamation);
            QVERIFY(windows().is_visible<ArchiveMakeDialog>());
            QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
            QVERIFY(!QFile::exists(tool_path("tmp/farcname")));
            QVERIFY(neither_enabled());
            return;
        }
        QVERIFY(program->fake.messages.empty());
        // The name reaches packmk through this file as one line: "Sounds_8" is stored followed by
        // CR LF. It is compared right after the click, so it must be written before the button's
        // handler returns.
        QCOMPARE(program->read(tool_path("tmp/farcname")), (name + "\r\n").toUtf8());
        QVERIFY(!windows().is_present<ArchiveMakeDialog>());
        QVERIFY(both_enabled());
        if (builder_says.isEmpty()) {
            // packmk works on after the dialog has closed, so its archive, Sounds_8.tna for the
            // first row, is polled for rather than expected at once.
            QTRY_VERIFY(QFile::exists(tool_path(name + ".tna")));
            // Nothing more may come within a while: the wait is the test.
            QTest::qWait(100);
            QVERIFY(program->fake.messages.empty());
        } else {
            QTRY_COMPARE(program->fake.messages.size(), 1u);
            QVERIFY2(program->fake.last_message().startsWith(builder_says),
                     qPrintable(program->fake.last_message()));
        }
        // The new archive is not listed; the user loads it.
        QCOMPARE(control<QListWidget>(windows().get<ArchiveWizard>(), "List1")->count(), 0);
    }

    void createFailuresKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no builder") << "no packmk"
                                    << "cannot start the archive builder ";
        QTest::newRow("name file blocked") << "farcname a folder"
                                           << "Cannot name the archive for packmk: ";
        QTest::newRow("name file a link")
            << "farcname a link"
            << "Cannot name the archive for packmk: TOOL/tmp/farcname: is a symbolic link, not a "
               "regular file";
        QTest::newRow("exchange folder loose")
            << "tmp writable by others"
            << "Cannot name the archive for packmk: TOOL/tmp: the folder may be written by other "
               "users";
    }
    void createFailuresKeepTheDialogOpen() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // The fixture's folder is not known when the rows are written, so they say TOOL/ and the
        // real path is put in here.
        reason.replace(QStringLiteral("TOOL/"), program->folder.path() + QLatin1Char('/'));
        // A folder of that name cannot be opened as a file, so the name cannot be written. The row
        // "no packmk" matches none of these branches: without a stub there is no builder to start.
        if (fault == "farcname a folder") {
            program->stub_tool(QStringLiteral("packmk"));
            QVERIFY(QDir().mkpath(tool_path("tmp/farcname")));
        }
        // A link planted in the exchange folder to a file of the user's elsewhere.
        QFile own(tool_path("own"));
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("hers") == 4);
        own.close();
        if (fault == "farcname a link") {
            program->stub_tool(QStringLiteral("packmk"));
            QVERIFY(QFile::link(tool_path("own"), tool_path("tmp/farcname")));
        }
        if (fault == "tmp writable by others") {
            program->stub_tool(QStringLiteral("packmk"));
            // Qt's permission bits give a hex digit each to owner, user, group and others, with 4
            // for read, 2 for write and 1 for execute. 0x7777 sets the three for each of them,
            // including the write bit for others that the dialog refuses.
            QVERIFY(QFile::setPermissions(tool_path("tmp"), QFileDevice::Permissions(0x7777)));
        }
        ArchiveMakeDialog& dialog = open_dialog();
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("mine"));
        QTest::mouseClick(control<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QVERIFY2(program->fake.last_message().startsWith(reason),
                 qPrintable(program->fake.last_message()));
        QVERIFY(windows().is_visible<ArchiveMakeDialog>());
        QCOMPARE(dialog.focusWidget(), control<QLineEdit>(dialog, "Text1"));
        QVERIFY(neither_enabled());
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(100);
        // In the stubbed rows an empty record shows that packmk is not started when its name file
        // could not be written.
        QVERIFY(program->runs_of("packmk").isEmpty());
        // In the link row this file would change if the write followed the link.
        QCOMPARE(program->read(tool_path("own")), QByteArray("hers"));
    }

    // A builder reads farcname when it runs, after a wait for the folder: a second Create
    // while it runs must not change the name under it.
    void aSecondCreateWhileTheBuilderRunsChangesNothing() {
        // The stub sleeps 2 seconds before it copies farcname to read, which leaves time for the
        // second Create to try to change the name.
        program->stub_tool(
            QStringLiteral("packmk"),
            "sleep 2\ncp \"$(dirname \"$0\")/tmp/farcname\" \"$(dirname \"$0\")/read\"");
        ArchiveMakeDialog& first = open_dialog();
        control<QLineEdit>(first, "Text1")->setText(QStringLiteral("first"));
        QTest::mouseClick(control<QPushButton>(first, "Command1"), Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveMakeDialog>());

        ArchiveMakeDialog& second = open_dialog();
        control<QLineEdit>(second, "Text1")->setText(QStringLiteral("second"));
        QTest::mouseClick(control<QPushButton>(second, "Command1"), Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(
            program->fake.last_message(),
            QStringLiteral("packmk is still building an archive; try again once it has finished"));
        QVERIFY(windows().is_visible<ArchiveMakeDialog>());
        // The copy holds "first", so the refused Create left farcname alone. The limit of 20
        // seconds leaves ample room beyond the stub's sleep.
        QTRY_COMPARE_WITH_TIMEOUT(program->read(tool_path("read")), QByteArray("first\r\n"), 20000);
        QCOMPARE(program->runs_of("packmk").size(), 1);
    }

    void cancelMakesNothing() {
        program->stub_tool(QStringLiteral("packmk"));
        ArchiveMakeDialog& dialog = open_dialog();
        control<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("mine"));
        QTest::mouseClick(control<QPushButton>(dialog, "Command2"), Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveMakeDialog>());
        QVERIFY(both_enabled());
        QVERIFY(!QFile::exists(tool_path("tmp/farcname")));
        // Nothing more may come within a while: the wait is the test.
        QTest::qWait(100);
        QVERIFY(program->runs_of("packmk").isEmpty());
        QVERIFY(program->fake.messages.empty());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(ArchiveMakeTest)
#include "archive_make_test.moc"
