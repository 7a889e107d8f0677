// Edit > Sound Picture: the bars of the sound in the editor, as it will play.
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/sound_picture.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using namespace tonbrix;
using namespace tonbrix::testing;

// QTest columns and QFETCH carry their values through QVariant, so both enums have to be known to
// Qt's meta type system.
Q_DECLARE_METATYPE(LoopType)
Q_DECLARE_METATYPE(Direction)

class SoundPictureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& editor() { return shown<EditorWindow>(); }

    // Takes the five texts in the order of the data rows: frequency, notes, variance, delay,
    // pause. The list must hold at least five. Each `setText` is a change of its own, so an open
    // picture would follow every step on the way.
    void fill(const QStringList& fields) {
        EditorWindow& form = editor();
        QLineEdit* order[] = {control<QLineEdit>(form, "startfreq"),
                              control<QLineEdit>(form, "numnotes"),
                              control<QLineEdit>(form, "varfactor"),
                              control<QLineEdit>(form, "delay"), control<QLineEdit>(form, "pause")};
        for (int i = 0; i < 5; ++i)
            order[i]->setText(fields[i]);
    }

    SoundPictureWindow& open_picture() {
        control<QAction>(editor(), "mnupicture")->trigger();
        // The picture is looked up by name below the editor and not through `windows()`, so it
        // belongs to the editor and does not disable it as the dialogs do.
        auto* window = control<SoundPictureWindow>(editor(), QStringLiteral("SoundPicture"));
        [[maybe_unused]] const bool exposed = window && QTest::qWaitForWindowExposed(window);
        return *window;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void barsFollowTheSchedule_data() {
        QTest::addColumn<QStringList>("fields"); // frequency, notes, variance, delay, pause
        QTest::addColumn<LoopType>("loop_type");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<int>("loops");
        QTest::addColumn<int>("stagger_iterations");
        QTest::addColumn<double>("stagger_variance");
        QTest::addColumn<QList<double>>("frequencies");
        QTest::addColumn<QList<int>>("passes"); // -1 for a silent note
        // Each note is the one before times the variance: 100, 200, 400, 800, 1600. A loop count
        // of 0 still plays the notes once, as pass 0.
        QTest::newRow("five notes from 100 by 2")
            << QStringList{"100", "5", "2", "100", "50"} << LoopType::normal << Direction::ascend
            << 0 << 0 << 0.0 << QList<double>{100, 200, 400, 800, 1600}
            << QList<int>{0, 0, 0, 0, 0};
        // Descending divides by the variance: 1000 / 4 = 250. A wave goes there and back, 1000,
        // 250, 250, 1000, with the turning note played twice, and two loops make 8 bars in passes
        // 0 and 1.
        QTest::newRow("a wave, descending, twice")
            << QStringList{"1000", "2", "4", "60", "20"} << LoopType::wave << Direction::descend
            << 2 << 0 << 0.0 << QList<double>{1000, 250, 250, 1000, 1000, 250, 250, 1000}
            << QList<int>{0, 0, 0, 0, 1, 1, 1, 1};
        // The first pass is 500, 1500, 4500. Each stagger iteration multiplies the starting
        // frequency by 2.0, giving 1000 and then 2000, so two iterations on top of the first pass
        // make 3 x 3 = 9 bars.
        QTest::newRow("stagger") << QStringList{"500", "3", "3", "40", "10"} << LoopType::stagger
                                 << Direction::ascend << 1 << 2 << 2.0
                                 << QList<double>{500,  1500, 4500, 1000, 3000,
                                                  9000, 2000, 6000, 18000}
                                 << QList<int>{0, 0, 0, 1, 1, 1, 2, 2, 2};
        // 5 and 50000 are silent while 50, 500 and 5000 sound. Silent notes keep their bar and
        // their frequency, so the timing of the rest does not shift.
        QTest::newRow("beyond the speaker's range")
            << QStringList{"5", "5", "10", "80", "40"} << LoopType::normal << Direction::ascend << 0
            << 0 << 0.0 << QList<double>{5, 50, 500, 5000, 50000} << QList<int>{-1, 0, 0, 0, -1};
    }

    void barsFollowTheSchedule() {
        QFETCH(QStringList, fields);
        QFETCH(LoopType, loop_type);
        QFETCH(Direction, direction);
        QFETCH(int, loops);
        QFETCH(int, stagger_iterations);
        QFETCH(double, stagger_variance);
        QFETCH(QList<double>, frequencies);
        QFETCH(QList<int>, passes);
        // As the loop dialogs leave the sound.
        editor().set_loop(loop_type, static_cast<Integer>(loops));
        editor().set_stagger(static_cast<Integer>(stagger_iterations), stagger_variance);
        editor().show_sound({}, direction);
        // Comes after `show_sound`, so the fields hold the row's texts whatever that call put into
        // them.
        fill(fields);

        SoundPictureView& view = *control<SoundPictureView>(open_picture(), "picture");
        QVERIFY(!view.greyed());
        const auto& bars = view.bars().bars;
        QCOMPARE(static_cast<qsizetype>(bars.size()), frequencies.size());
        const picture::Layout layout = view.layout();
        QCOMPARE(layout.bar_boxes.size(), bars.size());
        const QImage drawn = view.grab().toImage();
        const picture::Style style;
        const double delay = fields[3].toDouble();
        const double pause = fields[4].toDouble();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const auto at = static_cast<qsizetype>(i);
            QCOMPARE(bars[i].frequency, frequencies[at]);
            // For a silent note -1 only says that it is silent; the pass of its bar is left
            // unchecked.
            QCOMPARE(bars[i].silent, passes[at] < 0);
            if (passes[at] >= 0)
                QCOMPARE(bars[i].pass, passes[at]);
            // In order, each as long as the delay, with a gap as long as the pause.
            const picture::Box& box = layout.bar_boxes[i];
            if (i > 0) {
                const picture::Box& before = layout.bar_boxes[i - 1];
                const double gap = box.x - (before.x + before.width);
                // Checked before the division below, which needs a gap that is not zero.
                QVERIFY(gap > 0);
                // Bar to gap is as delay to pause: 100 / 50 gives 2 and 60 / 20 gives 3. The ratio
                // does not depend on the scale of the picture, so the window may have any size.
                QVERIFY(std::abs(before.width / gap - delay / pause) < 0.05);
                QVERIFY(std::abs(box.width - before.width) < 1e-6);
            }
            // Painted in the colour of its pass, or as silent.
            const QColor expected(QString::fromStdString(
                bars[i].silent ? style.silent_fill
                : bars[i].stagger_iteration > 0
                    ? style
                          .stagger_colours[static_cast<std::size_t>(bars[i].stagger_iteration - 1) %
                                           2]
                    : style.loop_colours[static_cast<std::size_t>(bars[i].pass) % 2]));
            // The centre is sampled to stay clear of the edges. Colours alternate between two:
            // stagger iterations 1 and 2 take entries 0 and 1, and a bar with iteration 0 takes
            // its loop colour by its pass. Silence overrides both.
            const QPoint centre(qRound(box.x + box.width / 2), qRound(box.y + box.height / 2));
            QCOMPARE(drawn.pixelColor(centre), expected);
        }
    }

    // Keeps one picture window open while the sound changes through typing, through bad fields,
    // through Loop Options and while it is closed, and counts the bars after each step.
    void followsTheFieldsAndTheLoopSettings() {
        fill({"100", "3", "2", "50", "50"});
        SoundPictureWindow& window = open_picture();
        SoundPictureView& view = *control<SoundPictureView>(window, "picture");
        QCOMPARE(view.bars().bars.size(), 3u);
        QCOMPARE(window.windowTitle(), QStringLiteral("Sound Picture"));

        // A typed field is drawn at once.
        control<QLineEdit>(editor(), "numnotes")->selectAll();
        // The old text was selected first, so the key replaces the "3"; otherwise the field would
        // read "34".
        QTest::keyClicks(control<QLineEdit>(editor(), "numnotes"), "4");
        QCOMPARE(view.bars().bars.size(), 4u);
        QVERIFY(!view.greyed());

        // A field that cannot be converted keeps the last good picture, greyed.
        control<QLineEdit>(editor(), "startfreq")->setText(QStringLiteral("."));
        QVERIFY(view.greyed());
        QCOMPARE(view.bars().bars.size(), 4u);
        // The old 100 Hz bars are still held, which shows that the bad text did not replace them
        // with an empty picture.
        QCOMPARE(view.bars().bars[0].frequency, 100.0);
        control<QLineEdit>(editor(), "numnotes")->clear();
        QVERIFY(view.greyed());
        // This mends only one of two bad fields. The picture can recover only after the next line,
        // when every field converts again.
        control<QLineEdit>(editor(), "startfreq")->setText(QStringLiteral("300"));
        control<QLineEdit>(editor(), "numnotes")->setText(QStringLiteral("2"));
        QVERIFY(!view.greyed());
        QCOMPARE(view.bars().bars[0].frequency, 300.0);

        // Loop settings made in Loop Options: Wave, twice.
        QTest::mouseClick(control<QPushButton>(editor(), "loopbut"), Qt::LeftButton);
        auto& dialog = windows().get<LoopOptionsDialog>();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&dialog);
        control<QLineEdit>(dialog, "Text1")->selectAll();
        QTest::keyClicks(control<QLineEdit>(dialog, "Text1"), "2");
        control<QRadioButton>(dialog, "Option1")->click();
        control<QPushButton>(dialog, "Command1")->click();
        // Told by the editor at once, not found later.
        QCOMPARE(view.bars().bars.size(), 8u);
        // Two notes from 300 by 2 as a wave give 300, 600, 600, 300, so bar 3 is 300 again and bar
        // 4 begins pass 1. Two passes of four make the 8 bars.
        QCOMPARE(view.bars().bars[3].frequency, 300.0);
        QCOMPARE(view.bars().bars[4].pass, 1);

        // Opened again, it is the same window; closed, it draws nothing more.
        window.close();
        // Closing only hides the window; `window` and `view` are used again below, so it must not
        // be deleted on close.
        QVERIFY(!window.isVisible());
        control<QLineEdit>(editor(), "numnotes")->setText(QStringLiteral("3"));
        control<QAction>(editor(), "mnupicture")->trigger();
        QCOMPARE(editor().findChildren<SoundPictureWindow*>().size(), 1);
        QVERIFY(window.isVisible());
        // The field changed while the window was closed, and opening it brings the picture up to
        // date: 3 notes, there and back, twice, make 12 bars.
        QCOMPARE(view.bars().bars.size(), 12u);
    }
};

// Painting and grabbing the view need the application object that this macro creates.
QTEST_MAIN(SoundPictureTest)
#include "sound_picture_test.moc"
