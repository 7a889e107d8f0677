// Every window's controls at their places, measured in the window's area below its menus, with
// the program's own face. A control placed inside a frame is given in the frame's coordinates,
// as its window's design gives it; the test turns that into the window's.
#include "ui/about.h"
#include "ui/archive_make.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/export_options.h"
#include "ui/geometry.h"
#include "ui/help.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <span>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

struct Place {
    const char* name;
    const char* frame;            // the frame it lies in; none for a control on the window
    int left, top, width, height; // twips
};

// Line1 to Line3 are the editor's top-edge decoration, one pixel each.
constexpr Place editor_places[] = {
    {"Line1", nullptr, 0, 0, 5055, 15},           {"Line2", nullptr, 0, 15, 5055, 15},
    {"Line3", nullptr, 0, 30, 5055, 15},          {"Frame1", nullptr, 240, 240, 4575, 3930},
    {"Label2", "Frame1", 360, 360, 1935, 255},    {"startfreq", nullptr, 2400, 600, 855, 375},
    {"Label1", "Frame1", 360, 960, 2055, 375},    {"numnotes", nullptr, 2400, 1200, 855, 375},
    {"Label3", "Frame1", 360, 1560, 2055, 375},   {"varfactor", nullptr, 2400, 1800, 855, 375},
    {"Label4", "Frame1", 360, 2160, 1935, 375},   {"delay", nullptr, 2400, 2400, 855, 375},
    {"Label5", "Frame1", 360, 2760, 1695, 375},   {"pause", nullptr, 2400, 3000, 855, 375},
    {"Option1", "Frame1", 360, 3240, 2415, 255},  {"Option2", "Frame1", 360, 3600, 1695, 255},
    {"Label7", "Frame1", 3240, 3360, 1215, 255},  {"Label6", "Frame1", 3240, 3600, 1335, 255},
    {"loopbut", nullptr, 2040, 3615, 1215, 375},  {"Command1", nullptr, 1305, 4320, 1230, 375},
    {"Command2", nullptr, 2865, 4320, 1230, 375},
};

constexpr Place loop_options_places[] = {
    {"Label1", nullptr, 240, 360, 2295, 375},     {"Text1", nullptr, 1920, 360, 855, 375},
    {"Option1", nullptr, 240, 840, 2055, 495},    {"Option2", nullptr, 240, 1440, 975, 495},
    {"Option3", nullptr, 240, 2040, 2415, 615},   {"Command1", nullptr, 240, 3000, 1215, 375},
    {"Command2", nullptr, 1920, 3000, 1215, 375},
};

constexpr Place stagger_places[] = {
    {"Label1", nullptr, 240, 360, 1455, 375},    {"Text1", nullptr, 2160, 360, 975, 375},
    {"Label2", nullptr, 240, 1080, 1695, 375},   {"Text2", nullptr, 2160, 1080, 975, 375},
    {"Command1", nullptr, 1560, 1800, 975, 375}, {"Command2", nullptr, 2880, 1800, 975, 375},
};

// The widths of Frame1's rows and the places of its options and of Frame3's contents are
// the program's own choice.
constexpr Place archive_wizard_places[] = {
    {"Frame4", nullptr, -120, 0, 7095, 135},     {"Label22", nullptr, 240, 600, 1695, 255},
    {"Label23", nullptr, 1800, 600, 2175, 255},  {"Label20", nullptr, 240, 960, 1455, 255},
    {"Label21", nullptr, 1920, 960, 2175, 255},  {"List1", nullptr, 4080, 240, 2655, 1035},
    {"Label11", nullptr, 4080, 1320, 2175, 255}, {"Label12", nullptr, 6240, 1320, 615, 255},
    {"Frame2", nullptr, 240, 1680, 6495, 5415},  {"Frame1", nullptr, 720, 2040, 6015, 2295},
    {"Label2", "Frame1", 120, 360, 1560, 255},   {"Label13", "Frame1", 1680, 360, 1215, 255},
    {"Label9", "Frame1", 120, 600, 1560, 255},   {"Label14", "Frame1", 1680, 600, 1215, 255},
    {"Label8", "Frame1", 120, 840, 1560, 255},   {"Label15", "Frame1", 1680, 840, 1215, 255},
    {"Label3", "Frame1", 120, 1080, 1560, 255},  {"Label16", "Frame1", 1680, 1080, 1215, 255},
    {"Label10", "Frame1", 120, 1320, 1560, 255}, {"Label17", "Frame1", 1680, 1320, 1215, 255},
    {"Option1", "Frame1", 3600, 360, 1455, 255}, {"Option2", "Frame1", 3600, 720, 1455, 255},
    {"Frame3", "Frame2", 240, 2760, 6015, 2535}, {"Option5", "Frame3", 240, 360, 1335, 255},
    {"Option4", "Frame3", 240, 720, 1335, 255},  {"Option3", "Frame3", 240, 1080, 1335, 255},
    {"Label1", "Frame3", 240, 1560, 1935, 255},  {"Label4", "Frame3", 2280, 1560, 615, 255},
    {"Label7", "Frame3", 3240, 360, 1935, 255},  {"Label6", "Frame3", 3240, 720, 1935, 255},
    {"Label18", "Frame3", 5280, 720, 615, 255},  {"Label5", "Frame3", 3240, 1080, 1935, 255},
    {"Label19", "Frame3", 5280, 1080, 615, 255}, {"Command1", nullptr, 2295, 7200, 975, 375},
    {"Command2", nullptr, 3480, 7200, 975, 375},
};

constexpr Place about_places[] = {
    {"Label1", nullptr, 360, 240, 4335, 975},
    {"Command1", nullptr, 1920, 1080, 975, 375},
    // Added below the title, beside OK.
    {"version", nullptr, 120, 1230, 1755, 255},
};

// The prompt is given 4215 twips, which would run past the window's edge at 4230: it keeps
// its left margin on the right too and takes two lines above the name field.
constexpr Place archive_make_places[] = {
    {"Label1", nullptr, 240, 120, 3750, 450},
    {"Text1", nullptr, 240, 600, 3135, 375},
    {"Command1", nullptr, 600, 1200, 1095, 375},
    {"Command2", nullptr, 1920, 1200, 1215, 375},
};

const Place* find_place(std::span<const Place> places, const QString& name) {
    for (const Place& place : places)
        if (name == QLatin1String(place.name))
            return &place;
    return nullptr;
}

// A place in the window's coordinates, still in twips.
QRect twips_rect(Twips place) {
    return {place.left, place.top, place.width, place.height};
}

Twips window_twips(std::span<const Place> places, const Place& place) {
    QPoint origin;
    for (const char* frame = place.frame; frame;) {
        const Place* outer = find_place(places, QLatin1String(frame));
        origin += QPoint(outer->left, outer->top);
        frame = outer->frame;
    }
    return {origin.x() + place.left, origin.y() + place.top, place.width, place.height};
}

QRect in_area(const Window& window, const QWidget* control) {
    return {control->mapTo(window.area(), QPoint(0, 0)), control->size()};
}

// The window's controls: its named widgets, not the parts Qt builds them of.
QList<QWidget*> controls(const Window& window) {
    QList<QWidget*> named;
    for (QWidget* widget : window.area()->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty() &&
            !widget->objectName().startsWith(QLatin1String("qt_")))
            named.append(widget);
    return named;
}

// Where a click must reach the control: its centre, and for a field, a button or a list every
// corner too, since a person may click anywhere on those.
QList<QPoint> click_points(const QWidget* control, const QRect& rect) {
    QList<QPoint> points{rect.center()};
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QPushButton*>(control) ||
        qobject_cast<const QListWidget*>(control))
        points << rect.topLeft() << rect.topRight() << rect.bottomLeft() << rect.bottomRight();
    return points;
}

void add_rows(std::span<const Place> places) {
    QTest::addColumn<QString>("name");
    for (const Place& place : places)
        QTest::newRow(place.name) << QString::fromLatin1(place.name);
}

// The control named in the row lies at its place, overlaps only what its place overlaps, and
// takes the clicks on it.
void check_place(const Window& window, std::span<const Place> places) {
    QFETCH(QString, name);
    const Place* place = find_place(places, name);
    auto* control = window.area()->findChild<QWidget*>(name);
    QVERIFY2(control, "no such control");
    const QRect rect = in_area(window, control);
    const Twips designed = window_twips(places, *place);
    QCOMPARE(rect, pixels(designed));

    for (const QWidget* other : controls(window)) {
        if (other == control || !rect.intersects(in_area(window, other)))
            continue;
        const Place* other_place = find_place(places, other->objectName());
        QVERIFY2(other_place, qPrintable(other->objectName() + QStringLiteral(" has no place")));
        // Compared in twips: two places that do not meet may touch once rounded to pixels.
        QVERIFY2(twips_rect(designed).intersects(twips_rect(window_twips(places, *other_place))),
                 qPrintable(QStringLiteral("overlaps ") + other->objectName()));
    }

    for (const QPoint& point : click_points(control, rect)) {
        const QWidget* hit = window.area()->childAt(point);
        QVERIFY2(hit == control || control->isAncestorOf(hit),
                 qPrintable(QStringLiteral("a click at %1,%2 reaches %3")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(hit ? hit->objectName() : QStringLiteral("nothing"))));
    }
}

// The inked part of a control as it draws itself, in the window's coordinates.
QRect ink(const Window& window, QWidget* control) {
    const QImage image = control->grab().toImage();
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                inked |= QRect(x, y, 1, 1);
    return inked.translated(control->mapTo(window.area(), QPoint(0, 0)));
}

using Loader = Window& (*)();
template <class W> Window& loaded() {
    return windows().get<W>();
}

} // namespace

Q_DECLARE_METATYPE(Loader)

class LayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

private slots:
    // The face the editor's main sets for the whole program.
    void initTestCase() { QApplication::setFont(ms_sans_serif(8.25)); }
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void editor_data() { add_rows(editor_places); }
    void editor() { check_place(shown<EditorWindow>(), editor_places); }
    void loopOptions_data() { add_rows(loop_options_places); }
    void loopOptions() { check_place(shown<LoopOptionsDialog>(), loop_options_places); }
    void stagger_data() { add_rows(stagger_places); }
    void stagger() { check_place(shown<StaggerDialog>(), stagger_places); }
    void archiveWizard_data() { add_rows(archive_wizard_places); }
    void archiveWizard() { check_place(shown<ArchiveWizard>(), archive_wizard_places); }
    void about_data() { add_rows(about_places); }
    void about() { check_place(shown<AboutWindow>(), about_places); }
    void archiveMake_data() { add_rows(archive_make_places); }
    void archiveMake() { check_place(shown<ArchiveMakeDialog>(), archive_make_places); }

    void borders_data() {
        QTest::addColumn<Loader>("load");
        QTest::addColumn<bool>("close_box");
        QTest::addColumn<bool>("minimize");
        QTest::newRow("editor") << Loader(&loaded<EditorWindow>) << true << true;
        QTest::newRow("loop options") << Loader(&loaded<LoopOptionsDialog>) << false << false;
        QTest::newRow("stagger") << Loader(&loaded<StaggerDialog>) << false << false;
        QTest::newRow("archive wizard") << Loader(&loaded<ArchiveWizard>) << true << false;
        QTest::newRow("about") << Loader(&loaded<AboutWindow>) << false << false;
        QTest::newRow("archive make") << Loader(&loaded<ArchiveMakeDialog>) << false << false;
    }
    // No window has a maximise button, the sizable Archive Make included.
    void borders() {
        QFETCH(Loader, load);
        QFETCH(bool, close_box);
        QFETCH(bool, minimize);
        const Qt::WindowFlags flags = load().windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // only the buttons asked for
        QCOMPARE(flags.testFlag(Qt::WindowCloseButtonHint), close_box);
        QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimize);
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    // Every window is wide enough for the window manager to show its title whole.
    void titlesFit_data() {
        QTest::addColumn<Loader>("load");
        QTest::newRow("editor") << Loader(&loaded<EditorWindow>);
        QTest::newRow("loop options") << Loader(&loaded<LoopOptionsDialog>);
        QTest::newRow("stagger") << Loader(&loaded<StaggerDialog>);
        QTest::newRow("archive wizard") << Loader(&loaded<ArchiveWizard>);
        QTest::newRow("about") << Loader(&loaded<AboutWindow>);
        QTest::newRow("archive make") << Loader(&loaded<ArchiveMakeDialog>);
        QTest::newRow("help") << Loader(&loaded<HelpWindow>);
    }
    void titlesFit() {
        QFETCH(Loader, load);
        shown<EditorWindow>(); // help closes itself without it
        Window& window = load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(title_fits(window));
    }
    void titlesOfAddedWindowsFit() {
        for (const std::optional<SoundFileType> type :
             {std::optional<SoundFileType>(SoundFileType::wav), std::optional<SoundFileType>()}) {
            ExportOptionsDialog options(nullptr, ExportOptions{}, type);
            options.show();
            QVERIFY(QTest::qWaitForWindowExposed(&options));
            QVERIFY(title_fits(options));
        }
        EditorWindow& editor = shown<EditorWindow>();
        control<QAction>(editor, "mnupicture")->trigger();
        auto* picture = editor.findChild<QWidget*>(QStringLiteral("SoundPicture"));
        QVERIFY(picture && QTest::qWaitForWindowExposed(picture));
        QVERIFY(title_fits(*picture));
    }

    // The prompt's words, wrapped at its width, all lie inside it and inside the window. The
    // prompt keeps a place of its own only while its design's, 240,240 4215x375, cannot show it:
    // that place runs past the window's right edge, which would cut the line's end.
    void archiveMakePromptFits() {
        ArchiveMakeDialog& dialog = shown<ArchiveMakeDialog>();
        const QLabel* prompt = control<QLabel>(dialog, "Label1");
        const int room = dialog.area()->width() - pixels({240, 240, 4215, 375}).left();
        const int line = prompt->fontMetrics().horizontalAdvance(prompt->text());
        QVERIFY2(line > room, qPrintable(QStringLiteral("the prompt's %1 pixels fit the %2 the "
                                                        "design leaves: place it as designed")
                                             .arg(line)
                                             .arg(room)));
        QVERIFY(dialog.area()->rect().contains(in_area(dialog, prompt)));
        const QRect words = prompt->fontMetrics().boundingRect(
            prompt->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            prompt->text());
        QVERIFY2(prompt->contentsRect().contains(words),
                 qPrintable(QStringLiteral("the words take %1x%2 pixels")
                                .arg(words.width())
                                .arg(words.height())));
    }

    // The count stands two spaces apart from its caption, on its baseline though its face is
    // larger; neither is cut off. Neither text has a descender, so the ink ends on the baseline.
    void archiveWizardCountBesideItsCaption_data() {
        QTest::addColumn<QString>("count");
        QTest::newRow("19") << "19";
        QTest::newRow("100") << "100";
    }
    void archiveWizardCountBesideItsCaption() {
        QFETCH(QString, count);
        ArchiveWizard& wizard = shown<ArchiveWizard>();
        control<QLabel>(wizard, "Label12")->setText(count);
        const QRect caption = ink(wizard, control<QLabel>(wizard, "Label11"));
        const QRect number = ink(wizard, control<QLabel>(wizard, "Label12"));
        const int space = control<QLabel>(wizard, "Label11")->fontMetrics().horizontalAdvance(' ');
        QVERIFY2(number.left() - caption.right() - 1 >= 2 * space,
                 qPrintable(QStringLiteral("caption ends at %1, count starts at %2")
                                .arg(caption.right())
                                .arg(number.left())));
        QCOMPARE(number.bottom(), caption.bottom());
        QVERIFY(caption.right() < in_area(wizard, control<QLabel>(wizard, "Label11")).right());
        QVERIFY(number.right() < in_area(wizard, control<QLabel>(wizard, "Label12")).right());
    }
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
