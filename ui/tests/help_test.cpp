/*
 * Opens help through the editor's own menu, sends mouse clicks at points of the help window, and
 * checks what they leave on screen. Two outcomes are followed throughout: whether Picture3, the
 * cover, is visible, and which page picture Image1 holds. Expected pages come from HelpPageStore,
 * looked up by name. Asking windows() for that store brings it into being, so a test that cares
 * whether the program itself loaded it must check is_present first.
 */
#include "ui/about.h"
#include "ui/editor.h"
#include "ui/help.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QSet>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTimer>

using namespace tonbrix;
using namespace tonbrix::testing;

// Qt Test runs each private slot as a test. A slot ending in _data fills the rows for the slot of
// the same name without the ending, and QFETCH reads a column by its exact name and type, so the
// two must change together.
class HelpTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& editor() { return shown<EditorWindow>(); }
    // Help > Help of the editor, as the user chooses it.
    HelpWindow& open_help() {
        // Triggering the action runs the program's own opening path, message included, so each
        // call adds an entry to the fake's messages.
        control<QAction>(editor(), "mnuhlp")->trigger();
        auto& help = windows().get<HelpWindow>();
        // The clicks need a window that is on screen. The result is dropped because QVERIFY leaves
        // with a bare return, which a function returning a reference cannot use.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&help);
        return help;
    }
    // A click at a point of the window: the control under it takes it.
    static void click(HelpWindow& help, QWidget* target, QPoint at) {
        // The click goes to the top-level window, not to the target, so Qt picks the receiver by
        // position. A control lying over the target would take the click, as it would for a user.
        QTest::mouseClick(help.windowHandle(), Qt::LeftButton, {}, target->mapTo(&help, at));
    }
    static void click(HelpWindow& help, const QString& hotspot) {
        // Looked up by object name and checked before use, so a misspelt hotspot is reported by
        // its name.
        QWidget* spot = control<QWidget>(help, hotspot);
        QVERIFY2(spot, qPrintable(hotspot));
        click(help, spot, spot->rect().center());
    }
    // Works without a help window, since get supplies the store. A failed lookup gives a null
    // pixmap, whose size of 0x0 matches none of the expected sizes.
    static QPixmap store_page(const QString& name) {
        const Result<HelpPageStore::Page> page = windows().get<HelpPageStore>().page(name);
        return page ? page->picture : QPixmap();
    }

private slots:
    // Runs before every test and every data row, so no window, message or loaded store carries
    // over from one row to the next.
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void opensAsDesignedWithoutDisablingAnything() {
        HelpWindow& help = open_help();
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("One moment to load help file please."));
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::none);
        QCOMPARE(help.windowTitle(), QStringLiteral("TONBRIX HELP"));
        const Qt::WindowFlags flags = help.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The whole type field is compared because Qt's window types share bits: a splash screen
        // (0x0f) contains all the bits of a tool window (0x0b), so testing the flag alone would
        // accept both.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // kept out of the taskbar
        QCOMPARE(help.area()->size(), QSize(602, 538));
        QCOMPARE(help.pos(), QPoint(67, 27));
        // geometry() is relative to each control's parent, so these rectangles are not all in the
        // window's coordinates. The negative corner of Picture3 is expected.
        QCOMPARE(control<Picture>(help, "Picture1")->geometry(), QRect(9, 8, 585, 521));
        QCOMPARE(control<Picture>(help, "Image6")->geometry(), QRect(0, 4, 255, 589));
        QCOMPARE(control<Picture>(help, "Picture2")->geometry(), QRect(174, 103, 397, 406));
        QCOMPARE(control<Picture>(help, "Picture3")->geometry(), QRect(-3, -1, 397, 433));
        QCOMPARE(control<Picture>(help, "Image21")->geometry(), QRect(64, 200, 288, 202));
        QCOMPARE(control<QTimer>(help, "Timer1")->interval(), 50);
        QVERIFY(control<QTimer>(help, "Timer1")->isActive());
        // Image3, which brings back the cover, and the thirteen topics listed in
        // hotspotClicks_data.
        QCOMPARE(help.findChildren<Hotspot*>().size(), 14);
        QVERIFY(windows().get<EditorWindow>().isEnabled());
        QVERIFY(help.isEnabled());
        // Opening help alone must not load the pages; the first topic click does that. Nothing
        // earlier in this test may ask for the store, or this check would fail.
        QVERIFY(!windows().is_present<HelpPageStore>());
    }

    // What a run of clicks on hotspots leaves: the cover or a page, and the page held by
    // the page picture, seen or under the cover.
    void hotspotClicks_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("cover");
        // An empty page means that no topic was clicked, so neither a picture nor a store is
        // expected.
        QTest::addColumn<QString>("page");
        QTest::newRow("first opening") << QStringList() << true << QString();
        QTest::newRow("title on the cover") << QStringList{"Image3"} << true << QString();
        // Hotspot first, page in the store second. The same names serve both sides for different
        // things: hotspot Image7 shows page Image1, while page Image7 belongs to hotspot Image4.
        // Some topics share a page, such as Image16, Image17 and Image19 with Image22.
        const std::pair<const char*, const char*> topics[] = {
            {"Image7", "Image1"},   {"Image4", "Image7"},   {"Image2", "Image5"},
            {"Image8", "Image3"},   {"Image10", "Image2"},  {"Image9", "Image11"},
            {"Image13", "Image12"}, {"Image14", "Image23"}, {"Image15", "Image23"},
            {"Image16", "Image22"}, {"Image17", "Image22"}, {"Image18", "Image6"},
            {"Image19", "Image22"}};
        for (const auto& [hotspot, page] : topics)
            QTest::addRow("%s shows %s", hotspot, page)
                << QStringList{hotspot} << false << QString::fromLatin1(page);
        QTest::newRow("page then title: cover, page kept under it")
            << QStringList{"Image10", "Image3"} << true << QStringLiteral("Image2");
        // Image7 shows page Image1, Image3 covers it, and Image4 then shows page Image7. The
        // expected name is thus that of the page, not of the first hotspot clicked.
        QTest::newRow("page, title, another page")
            << QStringList{"Image7", "Image3", "Image4"} << false << QStringLiteral("Image7");
        QTest::newRow("Ascend then Descend")
            << QStringList{"Image14", "Image15"} << false << QStringLiteral("Image23");
        QTest::newRow("Stagger then Normal")
            << QStringList{"Image18", "Image19"} << false << QStringLiteral("Image22");
    }
    void hotspotClicks() {
        QFETCH(QStringList, clicks);
        QFETCH(bool, cover);
        QFETCH(QString, page);
        HelpWindow& help = open_help();
        for (const QString& hotspot : clicks)
            click(help, hotspot);
        QCOMPARE(control<Picture>(help, "Picture3")->isVisible(), cover);
        // Must come before any call of store_page, which would create the store and make this true
        // whatever the clicks did.
        QCOMPARE(windows().is_present<HelpPageStore>(), !page.isEmpty());
        if (page.isEmpty()) {
            QVERIFY(control<Picture>(help, "Image1")->picture().isNull());
            return;
        }
        QCOMPARE(control<Picture>(help, "Image1")->picture().toImage(), store_page(page).toImage());
        // The picture control takes the size of its page, with its corner fixed at 11,9: page
        // Image2 gives 361x348 there. This holds under the cover too, since geometry does not
        // depend on visibility.
        QCOMPARE(control<Picture>(help, "Image1")->geometry(),
                 QRect(QPoint(11, 9), store_page(page).deviceIndependentSize().toSize()));
        // The store is kept among the windows but only supplies pictures; it must never appear
        // itself.
        QVERIFY(!windows().get<HelpPageStore>().isVisible());
    }

    void storePagesAtTheirSizes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("TONBRIX") << "Image1" << QSize(351, 287);
        QTest::newRow("ARCHIVE WIZARD") << "Image7" << QSize(351, 477);
        QTest::newRow("STARTING FREQUENCY") << "Image5" << QSize(351, 148);
        QTest::newRow("NUMBER OF NOTES") << "Image3" << QSize(351, 125);
        QTest::newRow("VARIANCE FACTOR") << "Image2" << QSize(361, 348);
        QTest::newRow("DELAY") << "Image11" << QSize(362, 105);
        QTest::newRow("PAUSE") << "Image12" << QSize(364, 121);
        QTest::newRow("DIRECTION") << "Image23" << QSize(364, 121);
        QTest::newRow("LOOP OPTIONS") << "Image22" << QSize(364, 372);
        QTest::newRow("STAGGER OPTIONS") << "Image6" << QSize(361, 248);
    }
    void storePagesAtTheirSizes() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QPixmap page = store_page(name);
        // Sizes are in device-independent pixels. Checking them first also stops a null page
        // before its pixels are read.
        QCOMPARE(page.deviceIndependentSize().toSize(), size);
        // Dark text on a transparent page: the page area's white shows through.
        const QImage image = page.toImage();
        // The bottom right pixel stands for the page's background.
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);
        bool ink = false;
        // Looks for one fully opaque pixel; the half-transparent edges of smoothed text do not
        // count. Both loops test ink, so the search ends at the first find.
        for (int y = 0; y < image.height() && !ink; ++y)
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = image.pixelColor(x, y).alpha() == 255;
        QVERIFY(ink);
    }

    void windowPicturesAtTheirSizes() {
        HelpWindow& help = open_help();
        // The picture's own size, apart from the control's: Image21 holds a 400x237 picture in a
        // 288x202 control, so the geometry checks elsewhere would not notice a wrong picture.
        const auto natural = [](const QPixmap& picture) {
            return picture.deviceIndependentSize().toSize();
        };
        QCOMPARE(natural(control<Picture>(help, "Picture1")->picture()), QSize(583, 520));
        QCOMPARE(natural(control<Picture>(help, "Image6")->picture()), QSize(255, 589));
        QCOMPARE(natural(control<Picture>(help, "Picture3")->picture()), QSize(400, 237));
        QCOMPARE(natural(control<Picture>(help, "Image21")->picture()), QSize(400, 237));
        QCOMPARE(QSvgRenderer(QStringLiteral(":/assets/help/cursor_key_32.svg")).defaultSize(),
                 QSize(32, 32));
        QCOMPARE(QSvgRenderer(QStringLiteral(":/assets/help/cursor_key_16.svg")).defaultSize(),
                 QSize(16, 16));
        // The sidebar shows through where it has no ink, and the cover's black around its
        // artwork, top left and bottom left.
        QCOMPARE(control<Picture>(help, "Image6")->picture().toImage().pixelColor(250, 580).alpha(),
                 0);
        // Grabbed from the whole window, so the pixel read below is the final result after all the
        // layers are drawn, not the colour of one picture.
        const QImage window = help.grab().toImage();
        const QPoint cover = control<Picture>(help, "Picture3")->mapTo(&help, QPoint(5, 380));
        QCOMPARE(window.pixelColor(cover), QColor(Qt::black));
    }

    void keyPointerOverHotspotsOnly() {
        HelpWindow& help = open_help();
        for (Hotspot* hotspot : help.findChildren<Hotspot*>()) {
            const QPoint centre = hotspot->mapTo(&help, hotspot->rect().center());
            QWidget* under = help.childAt(centre);
            // childAt gives the topmost visible child, so equality proves that nothing covers the
            // hotspot, even with the cover showing. It also rules out null before the cursor is
            // read.
            QCOMPARE(under, hotspot);
            const QCursor pointer = under->cursor();
            QCOMPARE(pointer.shape(), Qt::BitmapCursor);
            QCOMPARE(pointer.pixmap().size(), QSize(32, 32));
            QCOMPARE(pointer.hotSpot(), QPoint(2, 2));
        }
        // Flat colours: each pixel is clear or one of the key's few opaque colours.
        const QImage key =
            control<QWidget>(help, QStringLiteral("Image10"))->cursor().pixmap().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < key.height(); ++y)
            for (int x = 0; x < key.width(); ++x) {
                const QRgb pixel = key.pixel(x, y);
                // A smoothed edge would give an alpha between 0 and 255 and fail here.
                QVERIFY(qAlpha(pixel) == 0 || qAlpha(pixel) == 255);
                if (qAlpha(pixel) == 255)
                    colours.insert(pixel);
            }
        // At least two colours, so the key is not a plain silhouette, and few enough to rule out
        // shading.
        QVERIFY(colours.size() >= 2 && colours.size() <= 16);
        QVERIFY(qAlpha(key.pixel(31, 0)) == 0);

        const QPoint off_hotspots[] = {
            control<Picture>(help, "Picture1")->mapTo(&help, QPoint(578, 60)), // the frame
            control<Picture>(help, "Picture1")
                ->mapTo(&help, QPoint(40, 170)), // DATA FIELDS heading
            control<Picture>(help, "Picture1")
                ->mapTo(&help, QPoint(60, 512)), // the sidebar below Normal
            control<Picture>(help, "Picture2")->mapTo(&help, QPoint(200, 100)), // the cover
        };
        for (const QPoint& at : off_hotspots) {
            QWidget* under = help.childAt(at);
            QVERIFY(under && !qobject_cast<Hotspot*>(under));
            // A widget without a cursor of its own takes its parent's, so this also catches a key
            // pointer set on a container instead of on the hotspots.
            QCOMPARE(under->cursor().shape(), Qt::ArrowCursor);
        }
    }

    // Clicks away from the hotspots change nothing, on the cover or on a page.
    void clicksElsewhereDoNothing_data() {
        // A hotspot to click beforehand, to leave the cover; empty means the test stays on the
        // cover.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("frame") << QString() << "Picture1" << QPoint(578, 60);
        QTest::newRow("DATA FIELDS heading") << QString() << "Picture1" << QPoint(40, 170);
        QTest::newRow("MAIN SPECS heading") << QString() << "Picture1" << QPoint(40, 213);
        QTest::newRow("LOOP OPTIONS heading") << "Image2"
                                              << "Picture1" << QPoint(40, 400);
        QTest::newRow("cover") << QString() << "Picture3" << QPoint(200, 100);
        QTest::newRow("cover artwork") << QString() << "Image21" << QPoint(144, 100);
        QTest::newRow("page text") << "Image2"
                                   << "Image1" << QPoint(100, 60);
        // Image2 shows page Image5, which is 148 high, so y 132 still lies on the page, near its
        // foot.
        QTest::newRow("Back to Main Page line") << "Image2"
                                                << "Image1" << QPoint(40, 132);
        // Image8 shows page Image3, only 125 high, which leaves y 300 of the page area bare.
        QTest::newRow("page area below a page") << "Image8"
                                                << "Picture2" << QPoint(200, 300);
    }
    void clicksElsewhereDoNothing() {
        QFETCH(QString, first);
        QFETCH(QString, target);
        QFETCH(QPoint, at);
        HelpWindow& help = open_help();
        if (!first.isEmpty())
            click(help, first);
        // The state before the clicks is the expected result. Rows that start on the cover compare
        // two null images, which count as equal, and the store is only asked for its presence so
        // that the test does not load it.
        const bool cover = control<Picture>(help, "Picture3")->isVisible();
        const QImage page = control<Picture>(help, "Image1")->picture().toImage();
        const bool store = windows().is_present<HelpPageStore>();
        click(help, control<QWidget>(help, target), at);
        click(help, control<QWidget>(help, target), at);
        QCOMPARE(control<Picture>(help, "Picture3")->isVisible(), cover);
        QCOMPARE(control<Picture>(help, "Image1")->picture().toImage(), page);
        QCOMPARE(windows().is_present<HelpPageStore>(), store);
        QVERIFY(windows().is_present<HelpWindow>());
    }

    void everyOpeningStartsOnTheCoverWhileTheStoreStays() {
        HelpWindow* help = &open_help();
        click(*help, QStringLiteral("Image18"));
        QVERIFY(!control<Picture>(help, "Picture3")->isVisible());
        // The address is kept to show later that the same store lived on, rather than a new one
        // loaded in its place.
        HelpPageStore* store = &windows().get<HelpPageStore>();

        press_close_box(*help);
        QVERIFY(!windows().is_present<HelpWindow>());
        QVERIFY(windows().is_present<HelpPageStore>());
        // Carries out deletions still pending from the close, so the next opening starts without
        // the old window. The help pointer must not be used again until it is reassigned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        help = &open_help();
        QVERIFY(control<Picture>(help, "Picture3")->isVisible());
        QVERIFY(control<Picture>(help, "Image1")->picture().isNull());
        QVERIFY(windows().is_present<HelpPageStore>());
        QCOMPARE(&windows().get<HelpPageStore>(), store);
        // One loading message for each of the two openings.
        QCOMPARE(program->fake.messages.size(), std::size_t{2});
    }

    void helpAgainKeepsThePageAndComesToTheFront() {
        HelpWindow& help = open_help();
        click(help, QStringLiteral("Image9"));
        // The editor must really be in front first, or finding help active afterwards would prove
        // nothing.
        editor().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&windows().get<EditorWindow>()));
        control<QAction>(windows().get<EditorWindow>(), "mnuhlp")->trigger();
        // The message comes again although help is already open, but the window is the same object
        // and keeps its page.
        QCOMPARE(program->fake.messages.size(), std::size_t{2});
        QCOMPARE(&windows().get<HelpWindow>(), &help);
        QVERIFY(QTest::qWaitForWindowActive(&help));
        QVERIFY(!control<Picture>(help, "Picture3")->isVisible());
        QCOMPARE(control<Picture>(help, "Image1")->picture().toImage(),
                 store_page(QStringLiteral("Image11")).toImage());
    }

    // A page the store lacks is a failure to say, not the end of the program.
    void aMissingPageIsAFailure() {
        const Result<HelpPageStore::Page> page = windows().get<HelpPageStore>().page("Image99");
        // Success is ruled out before the error text is read.
        QVERIFY(!page);
        QCOMPARE(QString::fromStdString(page.error()), QStringLiteral("Help has no page Image99."));
    }

    void closesItselfOnceTheEditorIsGone() {
        HelpWindow& help = open_help();
        // Showing a page loads the store, which the check further down expects to outlive the
        // window.
        click(help, QStringLiteral("Image7"));
        // While the editor is visible the ticks leave help alone.
        QSignalSpy ticks(control<QTimer>(help, "Timer1"), &QTimer::timeout);
        // At least one tick must have passed, or help still being visible would say nothing about
        // what a tick does.
        QTRY_VERIFY(ticks.count() >= 1);
        QVERIFY(windows().is_visible<HelpWindow>());
        // The editor is hidden, not destroyed: its visibility is what help watches. The 200 ms
        // allowed below make room for about four ticks of 50 ms.
        windows().get<EditorWindow>().hide();
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<HelpWindow>(), 200);
        QVERIFY(windows().is_present<HelpPageStore>());
        // A hidden help window ticks too.
        windows().load<HelpWindow>();
        // The editor is still hidden, so this help window, loaded but never shown, must go as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(!windows().is_present<HelpWindow>(), 200);
    }

    // Help is opened before About, while the editor and its menu are still enabled.
    void takesClicksWhileAboutDisablesTheEditor() {
        HelpWindow& help = open_help();
        control<QAction>(windows().get<EditorWindow>(), "mnuabout")->trigger();
        QVERIFY(windows().is_visible<AboutWindow>());
        QVERIFY(!windows().get<EditorWindow>().isEnabled());
        QVERIFY(help.isEnabled());
        // Qt gives no mouse clicks to disabled widgets, so the page appearing shows that help
        // really stayed usable.
        click(help, QStringLiteral("Image13"));
        QVERIFY(!control<Picture>(help, "Picture3")->isVisible());
        QCOMPARE(control<Picture>(help, "Image1")->picture().toImage(),
                 store_page(QStringLiteral("Image12")).toImage());
        click(help, QStringLiteral("Image3"));
        QVERIFY(control<Picture>(help, "Picture3")->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source file, and its generated code must see the full class.
QTEST_MAIN(HelpTest)
#include "help_test.moc"
