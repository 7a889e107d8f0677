// The windows on a Wayland compositor (weston, started by wayland.sh): the title bar buttons
// their border gives and no others, and a maximise request that leaves them as they were.
#include "ui/about.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QGuiApplication>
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

} // namespace

Q_DECLARE_METATYPE(Shower)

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

    void titleBarsHaveTheDescribedButtons_data() {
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
    void titleBarsHaveTheDescribedButtons() {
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
        Window& window = show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize size = window.size();
        StateWatch watch(window);
        // What a title bar's maximise button asks; the compositor answers with a maximised
        // configuration, and ends a client whose window then keeps another size.
        window.windowHandle()->setWindowStates(Qt::WindowMaximized);
        QTRY_VERIFY(watch.maximized_seen);
        QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
        QTRY_COMPARE(window.size(), size);
        // Still connected: a round trip through the compositor answers.
        window.update();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300);
        QCOMPARE(window.size(), size);
    }
};

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
