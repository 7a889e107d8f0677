// The windows on a Wayland compositor (weston, started by wayland.sh): the title bar buttons
// their border gives and no others, and a maximise request that leaves every window of the
// program as it was, the toolkit's dialogs and choosers included.
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/export_options.h"
#include "ui/loop_options.h"
#include "ui/sound_export.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

using Shower = Window& (*)();
template <class W> Window& opened() {
    windows().show<W>();
    return windows().get<W>();
}

// Notes each state the window system gives the window.
class StateWatch : public QObject {
public:
    explicit StateWatch(QWidget& window) { window.installEventFilter(this); }
    bool maximized_seen = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange &&
            static_cast<QWidget*>(object)->windowState() & Qt::WindowMaximized)
            maximized_seen = true;
        return false;
    }
};

// What a title bar's maximise button asks; the compositor answers with a maximised
// configuration, and ends a client whose window then keeps another size. A window of fixed
// size comes back to it by itself; a sizable one stays maximised until it is asked back. Either
// way the program stays connected.
void maximise_and_see_it_return(QWidget& window, bool fixed) {
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize size = window.size();
    StateWatch watch(window);
    window.windowHandle()->setWindowStates(Qt::WindowMaximized);
    QTRY_VERIFY(watch.maximized_seen);
    if (!fixed) {
        QTRY_VERIFY(window.size() != size);
        window.windowHandle()->setWindowStates(Qt::WindowNoState);
    }
    QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(window.size(), size);
    // Still connected: a round trip through the compositor answers.
    window.update();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Nothing more may come within a while: the wait is the test.
    QTest::qWait(300);
    QCOMPARE(window.size(), size);
}

// The windows that are not the registry's: each is opened as the program opens it, checked
// while it is shown, then closed. The modal ones are checked from inside their own loop.
using Check = std::function<void(QWidget&)>;
using Opener = void (*)(ProgramFixture&, const Check&);

// Checks the modal dialog `open` shows, once it is up, and rejects it.
void check_modal(const Check& check, const std::function<void()>& open) {
    QTimer::singleShot(0, [check] {
        QWidget* modal = nullptr;
        [[maybe_unused]] const bool shown =
            QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
        if (!modal) {
            QFAIL("the dialog was not shown");
            return;
        }
        check(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    open();
}

// The editor, shown by the test before each row.
EditorWindow& editor() {
    return windows().get<EditorWindow>();
}

void message_box(ProgramFixture&, const Check& check) {
    check_modal(check, [] { warn(&editor(), QStringLiteral("The file cannot be read.")); });
}
void question(ProgramFixture&, const Check& check) {
    check_modal(check, [] {
        dialogs().ask(&editor(), QStringLiteral("Replace it?"), QStringLiteral("&Replace"),
                      QStringLiteral("&Keep"));
    });
}
void file_chooser(ProgramFixture&, const Check& check) {
    check_modal(check, [] {
        dialogs().choose_file(&editor(), {.title = QStringLiteral("Open"),
                                          .filter = QStringLiteral("Sound Files (*.tnf)|*.tnf")});
    });
}
void folder_chooser(ProgramFixture&, const Check& check) {
    check_modal(check, [] {
        dialogs().choose_file(
            &editor(), {.title = QStringLiteral("Export All Sounds"), .choose_folder = true});
    });
}
void export_options(ProgramFixture&, const Check& check) {
    check_modal(check, [] {
        ExportOptionsDialog dialog(&editor(), ExportOptions{}, SoundFileType::wav);
        dialogs().run_dialog(dialog);
    });
}
void export_progress(ProgramFixture& program, const Check& check) {
    // A synthesizer that runs until it is stopped.
    program.stub_tool(QStringLiteral("tonegen"), "exec sleep 60");
    SoundExport sound_export(&editor());
    QVERIFY(sound_export.start({QStringLiteral("--out"), QStringLiteral("long.wav")},
                               QStringLiteral("Export Sound"), QStringLiteral("long.wav"),
                               QStringLiteral("long.wav")));
    QProgressDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = editor().findChild<QProgressDialog*>(
                     QStringLiteral("export_progress"))) != nullptr &&
                dialog->isVisible());
    check(*dialog);
    sound_export.cancel();
}
void sound_picture(ProgramFixture&, const Check& check) {
    control<QAction>(editor(), "mnupicture")->trigger();
    auto* window = control<QWidget>(editor(), QStringLiteral("SoundPicture"));
    QVERIFY(window);
    check(*window);
    window->close();
}

} // namespace

Q_DECLARE_METATYPE(Shower)
Q_DECLARE_METATYPE(Opener)

class WaylandTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;

private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("wayland"),
                 "runs on a Wayland compositor only (wayland.sh starts one)");
    }
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void titleBarsHaveTheirWindowsButtons_data() {
        QTest::addColumn<Shower>("show");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("editor") << Shower(&opened<EditorWindow>)
                                << QStringList{"minimize_button", "close_button"};
        QTest::newRow("Loop Options") << Shower(&opened<LoopOptionsDialog>) << QStringList{};
        QTest::newRow("Stagger") << Shower(&opened<StaggerDialog>) << QStringList{};
        QTest::newRow("About") << Shower(&opened<AboutWindow>) << QStringList{};
        QTest::newRow("Archive Wizard")
            << Shower(&opened<ArchiveWizard>) << QStringList{"close_button"};
    }
    void titleBarsHaveTheirWindowsButtons() {
        QFETCH(Shower, show);
        QFETCH(QStringList, buttons);
        Window& window = show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt's own title bar, which always offers maximise, is not drawn.
        QVERIFY(window.windowHandle()->flags() & Qt::FramelessWindowHint);
        auto* title_bar = window.findChild<QWidget*>(QStringLiteral("title_bar"));
        QVERIFY(title_bar);
        QVERIFY(title_bar->isVisible());
        QStringList found;
        for (const QToolButton* button : title_bar->findChildren<QToolButton*>())
            found << button->objectName();
        QCOMPARE(found, buttons);
    }

    // The buttons do what the window system's would: close as the close box does.
    void theTitleBarsCloseButtonClosesAsTheCloseBoxDoes() {
        Window& wizard = opened<ArchiveWizard>();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QTest::mouseClick(wizard.findChild<QToolButton*>(QStringLiteral("close_button")),
                          Qt::LeftButton);
        QVERIFY(!windows().is_present<ArchiveWizard>());
        Window& editor = opened<EditorWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("close_button")),
                          Qt::LeftButton);
        QCOMPARE(program->ends, 1);
    }

    void aMaximiseRequestLeavesTheWindowAsItWas_data() {
        QTest::addColumn<Shower>("show");
        QTest::newRow("editor") << Shower(&opened<EditorWindow>);
        QTest::newRow("Loop Options") << Shower(&opened<LoopOptionsDialog>);
    }
    void aMaximiseRequestLeavesTheWindowAsItWas() {
        QFETCH(Shower, show);
        maximise_and_see_it_return(show(), true);
    }

    void aMaximiseRequestLeavesOtherWindowsAsTheyWere_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("message box") << Opener(&message_box) << true;
        QTest::newRow("question") << Opener(&question) << true;
        QTest::newRow("Export Options") << Opener(&export_options) << true;
        QTest::newRow("file chooser") << Opener(&file_chooser) << false;
        QTest::newRow("folder chooser") << Opener(&folder_chooser) << false;
        QTest::newRow("export progress") << Opener(&export_progress) << false;
        QTest::newRow("Sound Picture") << Opener(&sound_picture) << false;
    }
    void aMaximiseRequestLeavesOtherWindowsAsTheyWere() {
        QFETCH(Opener, open);
        QFETCH(bool, fixed);
        QVERIFY(QTest::qWaitForWindowExposed(&opened<EditorWindow>()));
        // The real boxes and choosers, as the program shows them.
        set_dialogs(nullptr);
        open(*program, [fixed](QWidget& window) { maximise_and_see_it_return(window, fixed); });
        set_dialogs(&program->fake);
    }
};

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
