// Edit > Sound Picture: the bars of the sound in the editor, as it will play.
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/sound_picture.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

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

    // While a field is empty or cannot be converted, the picture says which, by the caption
    // the editor shows, over the last picture, greyed; and says nothing once it is mended.
    void saysWhichFieldIsAtFault_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("starting frequency, empty") << "startfreq"
                                                   << ""
                                                   << "Starting Frequency is empty";
        QTest::newRow("number of notes, empty") << "numnotes"
                                                << ""
                                                << "Number of Notes is empty";
        QTest::newRow("variance factor, no number")
            << "varfactor"
            << "."
            << "Variance Factor must be a number such as 440 or 0.25, not \".\".";
        QTest::newRow("delay, a fraction")
            << "delay"
            << "1.5"
            << "Delay must be a whole number from 0 to 32767, not \"1.5\".";
        QTest::newRow("pause, empty") << "pause"
                                      << ""
                                      << "Pause is empty";
    }
    void saysWhichFieldIsAtFault() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        fill({"100", "3", "2", "50", "50"});
        SoundPictureView& view = *control<SoundPictureView>(open_picture(), "picture");
        QVERIFY(view.problem().isEmpty());
        auto* edited = control<QLineEdit>(editor(), field);
        const QString good = edited->text();
        edited->setText(text);
        QCOMPARE(view.problem(), problem);
        QVERIFY(view.greyed());
        QCOMPARE(view.bars().bars.size(), 3u);
        edited->setText(good);
        QVERIFY(view.problem().isEmpty());
        QVERIFY(!view.greyed());
    }

    // Opened before the fields are filled, it says what is missing and draws no empty axes.
    void openedOnEmptyFieldsSaysWhatIsMissing() {
        fill({"", "", "", "", ""});
        SoundPictureView& view = *control<SoundPictureView>(open_picture(), "picture");
        QCOMPARE(view.problem(), QStringLiteral("Starting Frequency is empty"));
        const picture::Box plot = view.layout().plot;
        const QImage drawn = view.grab().toImage();
        const QPoint on_the_axis(qRound(plot.x), qRound(plot.y + plot.height / 4));
        QCOMPARE(drawn.pixelColor(on_the_axis), drawn.pixelColor(1, 1));
    }

    // While the sound plays, the playhead follows what the synthesizer tells on its progress
    // pipe: still until the first sample is heard, then on at the pace of the sound between
    // lines, a frame of 16 ms at most; the note that sounds lit. It is gone over a picture of
    // another sound, once the sound has been heard in full, and when it is stopped.
    void playheadFollowsWhatTheSynthesizerTells() {
        program->stub_tool("tonegen",
                           "for a; do case $a in --progress=*) fd=${a#--progress=};; esac; done\n"
                           "here=$(dirname \"$0\")\n"
                           "printf '0 66150\\n' > /dev/fd/$fd\n"
                           "while [ ! -e \"$here/heard\" ]; do sleep 0.01; done\n"
                           "printf '4410 66150\\n' > /dev/fd/$fd\n"
                           "while [ ! -e \"$here/end\" ]; do sleep 0.01; done\n"
                           "printf '66150 66150\\n' > /dev/fd/$fd\n"
                           "while [ ! -e \"$here/go\" ]; do sleep 0.01; done");
        const auto create = [&](const char* name) {
            testing::write_whole_file(program->folder.filePath(name), {});
        };
        // Three notes of half a second: 66150 samples.
        fill({"100", "3", "2", "500", "0"});
        SoundPictureView& view = *control<SoundPictureView>(open_picture(), "picture");
        editor().play_sound();
        QTRY_COMPARE(view.playhead(), std::optional(0.0));
        // Time is what this waits for: the line does not move before the sound is heard.
        // The wait is the test: no line has come, so the playhead stays where it began.
        QTest::qWait(60);
        QCOMPARE(view.playhead(), std::optional(0.0));

        create("heard");
        QTRY_VERIFY(view.playhead().value_or(0) >= 0.1);
        // On with the sound, though no line comes; and lit, the first note sounding.
        QTRY_VERIFY(view.playhead().value_or(0) > 0.1 + 0.008);
        // The wait is the test: without a line the playhead goes on for one frame at most.
        QTest::qWait(100);
        QVERIFY(view.playhead().value_or(1) <= 0.1 + 0.016);
        const QImage drawn = view.grab().toImage();
        const picture::Layout layout = view.layout();
        const picture::Box& first = layout.bar_boxes[0];
        const QColor lit =
            drawn.pixelColor(qRound(first.x + 2), qRound(first.y + first.height / 2));
        QVERIFY2(lit != QColor(QString::fromStdString(picture::Style().loop_colours[0])),
                 qPrintable(lit.name()));
        const double x =
            layout.plot.x + *view.playhead() / view.bars().duration * layout.plot.width;
        // Two pixels wide: the column it starts in is covered whole.
        QCOMPARE(drawn.pixelColor(static_cast<int>(std::floor(x)), qRound(layout.plot.y + 2)),
                 QColor(QString::fromStdString(picture::Style().playhead)));

        // A picture of another sound has none, and that of the sound playing has it again.
        control<QLineEdit>(editor(), "pause")->setText(QStringLiteral("1"));
        QTRY_VERIFY(!view.playhead());
        control<QLineEdit>(editor(), "pause")->setText(QStringLiteral("0"));
        QTRY_VERIFY(view.playhead());

        create("end");
        QTRY_VERIFY(!view.playhead());
        QFile::remove(program->folder.filePath("end"));
        editor().play_sound();
        QTRY_VERIFY(view.playhead().value_or(0) > 0);
        editor().stop_sound();
        QVERIFY(!view.playhead());
        create("go");
    }

    // Played by the synthesizer through SDL's disk driver, from the editor and from the
    // Archive Wizard, the sound shows a playhead while it plays, which goes when it ends.
    void playheadShowsWhileTheSoundPlays_data() {
        QTest::addColumn<bool>("from_wizard");
        QTest::newRow("the editor's Play") << false;
        QTest::newRow("the Archive Wizard's PLAY") << true;
    }
    void playheadShowsWhileTheSoundPlays() {
        QFETCH(bool, from_wizard);
        QVERIFY(program->copy_built_synthesizer());
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", program->folder.filePath("heard.raw").toLocal8Bit());
        const auto restore = qScopeGuard([] {
            qunsetenv("SDL_AUDIODRIVER");
            qunsetenv("SDL_DISKAUDIOFILE");
        });
        SoundPictureView* view = nullptr;
        if (from_wizard) {
            for (const char* tool : {"packls", "samples.tna"})
                QVERIFY(program->copy_built_file(tool));
            control<QAction>(editor(), "mnusamples")->trigger();
            ArchiveWizard& wizard = windows().get<ArchiveWizard>();
            auto* list = control<QListWidget>(wizard, "List1");
            // The longest sound of the samples.
            int longest = 0;
            double longest_seconds = 0;
            for (int row = 0; row < list->count(); ++row) {
                list->setCurrentRow(row);
                control<QPushButton>(wizard, "Command2")->click();
                view = control<SoundPictureView>(open_picture(), "picture");
                if (view->bars().duration > longest_seconds) {
                    longest_seconds = view->bars().duration;
                    longest = row;
                }
            }
            QVERIFY(longest_seconds >= 0.3);
            list->setCurrentRow(longest);
            control<QPushButton>(wizard, "Command1")->click();
        } else {
            fill({"400", "4", "1.5", "100", "20"});
            view = control<SoundPictureView>(open_picture(), "picture");
            control<QPushButton>(editor(), "Command1")->click();
        }
        QTRY_VERIFY(view->playhead().value_or(0) > 0);
        const double seen = *view->playhead();
        QTRY_VERIFY(view->playhead().value_or(view->bars().duration) > seen);
        QTRY_VERIFY_WITH_TIMEOUT(!view->playhead(), 10000);
        QVERIFY(QFileInfo(program->folder.filePath("heard.raw")).size() > 0);
        QCOMPARE(program->fake.messages.size(), 0u);
    }

    // Right of its owner when it fits there, else left, else below; always on the screen,
    // covering as little of the owner as it can; never larger than the screen.
    void placesItselfBesideItsOwner_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("place");
        const QRect full_hd(0, 0, 1920, 1080);
        const QSize picture(640, 320);
        QTest::newRow("right") << QRect(234, 159, 337, 350) << picture << full_hd
                               << QRect(571, 159, 640, 320);
        QTest::newRow("left, no room on the right")
            << QRect(1400, 100, 337, 350) << picture << full_hd << QRect(760, 100, 640, 320);
        QTest::newRow("below, no room on either side")
            << QRect(200, 50, 600, 300) << picture << QRect(0, 0, 1000, 800)
            << QRect(200, 350, 640, 320);
        QTest::newRow("up from the screen's foot, right")
            << QRect(234, 900, 337, 150) << picture << full_hd << QRect(571, 760, 640, 320);
        QTest::newRow("no room anywhere: below, moved up as little as it must")
            << QRect(234, 159, 337, 350) << picture << QRect(0, 0, 800, 600)
            << QRect(160, 280, 640, 320);
        QTest::newRow("on a second screen")
            << QRect(2000, 100, 337, 350) << picture << QRect(1920, 0, 1280, 1024)
            << QRect(2337, 100, 640, 320);
        QTest::newRow("larger than the screen")
            << QRect(100, 100, 337, 350) << QSize(2000, 1200) << full_hd << full_hd;
    }
    void placesItselfBesideItsOwner() {
        QFETCH(QRect, owner);
        QFETCH(QSize, size);
        QFETCH(QRect, screen);
        QFETCH(QRect, place);
        QCOMPARE(frame_beside(owner, size, screen), place);
    }

    // The window itself opens beside the editor on the editor's screen, clear of it.
    void opensBesideTheEditor_data() {
        QTest::addColumn<QPoint>("editor_at");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("right");
        QTest::newRow("where the editor opens") << QPoint() << "first" << true;
        QTest::newRow("at the second screen's right edge")
            << QPoint(2800, 100) << "second" << false;
    }
    void opensBesideTheEditor() {
        QFETCH(QPoint, editor_at);
        QFETCH(QString, screen);
        QFETCH(bool, right);
        QCOMPARE(QGuiApplication::screens().size(), 2);
        if (!editor_at.isNull())
            editor().move(editor_at);
        QCOMPARE(editor().screen()->name(), screen);
        fill({"100", "3", "2", "50", "50"});
        SoundPictureWindow& window = open_picture();
        const QRect owner = editor().frameGeometry();
        const QRect place = window.frameGeometry();
        QVERIFY(editor().screen()->availableGeometry().contains(place));
        QVERIFY(!place.intersects(owner));
        QCOMPARE(place.top(), owner.top());
        QCOMPARE(right ? place.left() : place.right(),
                 right ? owner.right() + 1 : owner.left() - 1);
        QCOMPARE(window.size(), window.sizeHint());
    }
};

int main(int argc, char* argv[]) {
    // Two screens side by side, large enough to open the picture beside the editor.
    const QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile config(screens);
    if (!folder.isValid() || !config.open(QIODevice::WriteOnly) || config.write(R"({"screens": [
            {"name": "first", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96},
            {"name": "second", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}
        ]})") < 0)
        qFatal("cannot write the screens' configuration %s", qPrintable(screens));
    config.close();
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    QApplication app(argc, argv);
    SoundPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sound_picture_test.moc"
