// The user's folders outside the tool folder: the settings folder, and the runtime folder the
// toolkit is shown while it starts.
#include "testing/qt_files.h"
#include "ui/private_folders.h"
#include "ui/settings.h"
#include "ui/tests/window_test_support.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace tonbrix;

namespace {

// Gives the permission bits with setuid, setgid and sticky included, so a stray special bit also
// fails a comparison with 0700. stat follows links, so for a link this is the mode of its target.
// A path that cannot be read gives 0, which no test here expects.
unsigned mode_of(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The test's own XDG_RUNTIME_DIR, put back when it ends.
struct KeptRuntimeFolder {
    // Kept apart from the value because qgetenv returns an empty array both for an unset variable
    // and for one set to nothing. Both members read the environment on construction, so the object
    // has to exist before a test changes the variable.
    const bool set = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray value = qgetenv("XDG_RUNTIME_DIR");
    // A failed QCOMPARE or QVERIFY returns from the test function at once; a destructor still runs
    // then, where a last statement would be passed over.
    ~KeptRuntimeFolder() {
        if (set)
            qputenv("XDG_RUNTIME_DIR", value);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
};

} // namespace

class PrivateFoldersTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // A row that starts with 0 is the octal mode of a folder made beforehand; the other rows leave
    // the folder to be made.
    void settingsFolderIsTheUsersAlone_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("missing") << "missing";
        QTest::newRow("missing with its parent") << "no parent";
        QTest::newRow("readable by all, as an earlier run left it") << "0755";
        QTest::newRow("private already") << "0700";
    }
    void settingsFolderIsTheUsersAlone() {
        QFETCH(QString, before);
        const QTemporaryDir config;
        // Neither a nor b exists, so in that row the parents have to be made too; "." is the
        // temporary folder itself, which is there already.
        const QString parent = config.filePath(before == "no parent" ? "a/b" : ".");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(parent));
        const QString folder = QDir(parent).filePath("tonbrix");
        if (before.startsWith('0')) {
            QVERIFY(QDir().mkpath(folder));
            // The mode is set after mkpath because the umask has a say in what mkpath creates.
            // Read in base 8, "0755" becomes 0755, not decimal 755.
            QCOMPARE(chmod(QFile::encodeName(folder).constData(), before.toUInt(nullptr, 8)), 0);
        }
        const Result<QString> made = make_settings_folder();
        QVERIFY2(made, made.error().c_str());
        // With "." as parent the path reads <temporary folder>/./tonbrix, so both sides are
        // resolved before they are compared. Two missing folders would both resolve to an empty
        // string; the mode check that follows rules that out.
        QCOMPARE(QDir(*made).canonicalPath(), QDir(folder).canonicalPath());
        QCOMPARE(mode_of(folder), 0700u);
        // The settings are kept in it as it stands.
        remember_sound_folder(QStringLiteral("/x/beep.tnf"));
        QVERIFY(QFile::exists(QDir(folder).filePath("tonbrix.conf")));
        QCOMPARE(last_sound_folder(), QStringLiteral("/x"));
        // Checked a second time because saving a setting must not loosen the folder's mode.
        QCOMPARE(mode_of(folder), 0700u);
    }

    void settingsFolderThatIsAFileIsNamed() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        testing::write_whole_file(dir.filePath("tonbrix"), "not a folder");
        const Result<QString> made = make_settings_folder();
        QVERIFY(!made);
        QCOMPARE(QString::fromStdString(made.error()),
                 QStringLiteral("cannot make the settings folder %1: a file has its name")
                     .arg(dir.filePath("tonbrix")));
    }

    // A settings folder or file that another user could have put there or may change is
    // neither read nor written: the session starts from the defaults, keeps what it learns in
    // memory, and says so once, naming the folder. main takes the settings folder so.
    void settingsNotTheUsersAloneAreNotUsed_data() {
        // The first column picks the set-up branches in the test; the second is a fragment the
        // warning must contain.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the file a link to a private file")
            << "file link"
            << "tonbrix.conf: is a symbolic link, not a regular file";
        QTest::newRow("the folder a link") << "folder link"
                                           << "is a symbolic link";
        QTest::newRow("the folder opened to the group during the session")
            << "0770"
            << "the folder may be written by other users";
        QTest::newRow("the folder another user's") << "other user"
                                                   << "not the user's own";
    }
    void settingsNotTheUsersAloneAreNotUsed() {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        // The skip covers this row alone; the other rows need no privilege.
        if (planted == "other user" && geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        const QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        const QString folder = config.filePath("tonbrix");
        // What another user would have us read back: an Open Recent entry, a folder to open.
        const QString fed = config.filePath("fed");
        // The planted value differs from the default, so if the file were read,
        // last_sound_folder() would not come back empty.
        testing::write_whole_file(fed, "[General]\nsound_folder=/fed\n");
        const QByteArray fed_before = testing::read_whole_file(fed);
        const QString hers = config.filePath("hers");
        QVERIFY(QDir().mkpath(hers));
        QCOMPARE(chmod(QFile::encodeName(hers).constData(), 0755), 0);
        if (planted == "folder link") {
            QVERIFY(QFile::copy(fed, QDir(hers).filePath("tonbrix.conf")));
            QVERIFY(QFile::link(hers, folder));
        } else {
            // Skipped for the folder link, since the link itself must take the name tonbrix.
            QVERIFY(QDir().mkpath(folder));
        }
        if (planted == "file link")
            QVERIFY(QFile::link(fed, QDir(folder).filePath("tonbrix.conf")));
        if (planted == "other user") {
            QVERIFY(QFile::copy(fed, QDir(folder).filePath("tonbrix.conf")));
            QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        testing::FakeDialogs fake;
        // Installed before any settings call, so that the warning is caught whichever call raises
        // it.
        set_dialogs(&fake);
        start_settings_session();

        const Result<QString> made = make_settings_folder();
        // This folder passes make_settings_folder() and is opened up only afterwards, so the
        // refusal must come from a later look at it. In the other rows an error is handed on; a
        // success is passed over, leaving the refusal to the reads and writes below.
        if (planted == "0770")
            QCOMPARE(chmod(QFile::encodeName(folder).constData(), 0770), 0);
        else if (!made)
            stop_using_settings_file(made.error());
        QCOMPARE(last_sound_folder(), QString());
        remember_sound_folder(QStringLiteral("/x/beep.tnf"));
        QCOMPARE(last_sound_folder(), QStringLiteral("/x"));
        // A second change gives the warning a chance to appear twice; the count below allows one.
        remember_sound_folder(QStringLiteral("/y/beep.tnf"));
        // Lets a message that was queued arrive while the fake dialogs are still in place to count
        // it.
        QCoreApplication::processEvents();
        set_dialogs(nullptr);

        QCOMPARE(testing::read_whole_file(fed), fed_before);
        QVERIFY(!QFile::exists(QDir(hers).filePath("tonbrix.conf")) ||
                testing::read_whole_file(QDir(hers).filePath("tonbrix.conf")) == fed_before);
        QCOMPARE(mode_of(hers), 0755u); // a link's target is not made private either
        // In the file link row this path leads to the fed file, which has been compared already.
        if (planted != "file link")
            QVERIFY(!QFile::exists(QDir(folder).filePath("tonbrix.conf")) ||
                    testing::read_whole_file(QDir(folder).filePath("tonbrix.conf")) == fed_before);
        QCOMPARE(fake.messages.size(), std::size_t{1});
        const QString said = fake.messages.front().text;
        QVERIFY2(said.contains(folder) && said.contains(reason) && !said.contains('\n'),
                 qPrintable(said));
        if (planted == "other user")
            QCOMPARE(chown(QFile::encodeName(folder).constData(), 0, 0), 0);
        start_settings_session();
    }

    // The toolkit is shown our folder only where it would not take the session's, and the
    // session's value comes back afterwards, exactly.
    void runtimeFolderStandsInOnlyWhereTheSessionHasNone_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("none") << "unset" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("missing") << "missing" << true;
        QTest::newRow("readable by all") << "0755" << true;
        QTest::newRow("private, the user's") << "0700" << false;
    }
    void runtimeFolderStandsInOnlyWhereTheSessionHasNone() {
        QFETCH(QString, session);
        QFETCH(bool, replaced);
        const QTemporaryDir folders;
        const QString ours = folders.filePath("ours");
        QVERIFY(QDir().mkpath(ours));
        QCOMPARE(chmod(QFile::encodeName(ours).constData(), 0700), 0);
        // Only the "empty" row keeps this text as its value: the variable is then set, but to
        // nothing. For "missing" and the octal modes it is replaced by a path below.
        QByteArray given = session == "unset" ? QByteArray() : session.toUtf8();
        if (session == "missing") {
            given = QFile::encodeName(folders.filePath("gone"));
        } else if (session.startsWith('0')) {
            given = QFile::encodeName(folders.filePath("session"));
            QVERIFY(QDir().mkpath(QString::fromUtf8(given)));
            QCOMPARE(chmod(given.constData(), session.toUInt(nullptr, 8)), 0);
        }
        const KeptRuntimeFolder kept;
        if (session == "unset")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", given);

        const SessionRuntimeFolder stood_in = stand_in_runtime_folder(ours);
        const QByteArray during = qgetenv("XDG_RUNTIME_DIR");
        restore_runtime_folder(stood_in);
        const bool set_after = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        const QByteArray after = qgetenv("XDG_RUNTIME_DIR");

        QCOMPARE(stood_in.replaced, replaced);
        QCOMPARE(during, replaced ? QFile::encodeName(ours) : given);
        // Tells an unset variable from an empty one, which the comparison of values alone cannot
        // do.
        QCOMPARE(set_after, session != "unset");
        QCOMPARE(after, given);
        QVERIFY(!QFile::exists(folders.filePath("gone"))); // nothing made for the session
    }

    void aStandInThatIsNotPrivateIsNotTaken() {
        const QTemporaryDir folders;
        QCOMPARE(chmod(QFile::encodeName(folders.path()).constData(), 0755), 0);
        const KeptRuntimeFolder kept;
        qunsetenv("XDG_RUNTIME_DIR");
        const SessionRuntimeFolder stood_in = stand_in_runtime_folder(folders.path());
        QVERIFY(!stood_in.replaced);
        QVERIFY(!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"));
    }
};

// Runs with a QCoreApplication and no display, which is enough for the event processing above.
QTEST_GUILESS_MAIN(PrivateFoldersTest)
#include "private_folders_test.moc"
