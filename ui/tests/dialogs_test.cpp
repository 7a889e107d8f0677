// The real file chooser and question behind the dialogs seam, answered as a person would:
// Export's chooser asks before it replaces a file and gives a bare name its filter's
// extension; Save's asks nothing and takes the name as typed.
#include "testing/qt_files.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <deque>
#include <functional>

using namespace tonbrix;

namespace {

const QString sound_files = QStringLiteral("WAV (*.wav)|*.wav|FLAC (*.flac)|*.flac");

// Answers each modal dialog as it opens, in turn; what is left unanswered is counted.
class Answers {
public:
    explicit Answers(std::deque<std::function<void(QWidget&)>> answers)
        : answers_(std::move(answers)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_ || answers_.empty())
                return;
            last_ = modal;
            // Later, out of this timer: an answer that opens the next dialog waits in it.
            QTimer::singleShot(0, modal,
                               [modal, answer = std::move(answers_.front())] { answer(*modal); });
            answers_.pop_front();
        });
        timer_.start();
    }
    std::size_t left() const { return answers_.size(); }

private:
    std::deque<std::function<void(QWidget&)>> answers_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// Types a name into the chooser, picks the filter that many places down, and presses Return.
std::function<void(QWidget&)> type_name(const QString& name, int filter_downs = 0) {
    return [=](QWidget& chooser) {
        QVERIFY(qobject_cast<QFileDialog*>(&chooser));
        auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < filter_downs; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        field->setText(name);
        QTest::keyClick(field, Qt::Key_Return);
    };
}

std::function<void(QWidget&)> press(QMessageBox::StandardButton button, QString* text) {
    return [=](QWidget& box) {
        auto* question = qobject_cast<QMessageBox*>(&box);
        QVERIFY(question);
        *text = question->text();
        question->button(button)->click();
    };
}

std::function<void(QWidget&)> cancel() {
    return [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); };
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    QString path(const QString& name) const { return folder.filePath(name); }

private slots:
    void init() { set_dialogs(nullptr); }

    // A bare name takes the chosen filter's extension; a file that is there is replaced only
    // once the user has said yes.
    void exportsChooserAsksBeforeReplacing() {
        const Dialogs::FileChooser chooser{.title = QStringLiteral("Export Sound"),
                                           .filter = sound_files,
                                           .save = true,
                                           .folder = folder.path(),
                                           .confirm_overwrite = true};
        {
            Answers answers({type_name(QStringLiteral("beep"), 1)});
            QCOMPARE(dialogs().choose_file(nullptr, chooser), path("beep.flac"));
            QCOMPARE(answers.left(), 0u);
        }
        testing::write_whole_file(path("beep.flac"), "EARLIER");
        QString asked;
        {
            Answers answers(
                {type_name(QStringLiteral("beep"), 1), press(QMessageBox::No, &asked), cancel()});
            QCOMPARE(dialogs().choose_file(nullptr, chooser), std::nullopt);
            QCOMPARE(answers.left(), 0u);
            QVERIFY2(asked.contains("beep.flac already exists"), qPrintable(asked));
        }
        {
            Answers answers(
                {type_name(QStringLiteral("beep.flac")), press(QMessageBox::Yes, &asked)});
            QCOMPARE(dialogs().choose_file(nullptr, chooser), path("beep.flac"));
            QCOMPARE(answers.left(), 0u);
        }
    }

    // Save's chooser replaces without a word and adds no extension.
    void savesChooserAsksNothing() {
        testing::write_whole_file(path("sound"), "EARLIER");
        Answers answers({type_name(QStringLiteral("sound"))});
        QCOMPARE(
            dialogs().choose_file(nullptr, {.title = QStringLiteral("Save Sound File"),
                                            .filter = QStringLiteral("Sound Files (*.tnf)|*.tnf"),
                                            .save = true,
                                            .folder = folder.path()}),
            path("sound"));
        QCOMPARE(answers.left(), 0u);
    }

    // A chooser without a folder opens in the working folder, whatever another one visited.
    void opensInTheWorkingFolder() {
        QDir(folder.path()).mkdir(QStringLiteral("visited"));
        {
            Answers answers({cancel()});
            static_cast<void>(dialogs().choose_file(
                nullptr, {.title = QStringLiteral("Load"), .folder = path("visited")}));
        }
        QString opened;
        Answers answers({[&](QWidget& chooser) {
            opened = static_cast<QFileDialog&>(chooser).directory().absolutePath();
            static_cast<QDialog&>(chooser).reject();
        }});
        static_cast<void>(dialogs().choose_file(nullptr, {.title = QStringLiteral("Load")}));
        QCOMPARE(opened, QDir::currentPath());
    }

    // The details show each column whole: a size, a type and a date are not cut to "248…KiB".
    void choosersColumnsShowTheirTexts() {
        // Whatever size of face the desktop gives: the columns follow what they show.
        const QFont face = QApplication::font();
        QFont larger = face;
        larger.setPointSizeF(face.pointSizeF() * 1.5);
        QApplication::setFont(larger);
        const auto restore = qScopeGuard([&face] { QApplication::setFont(face); });
        QTemporaryDir sounds;
        testing::write_whole_file(sounds.filePath(QStringLiteral("a sound of some length.wav")),
                                  QByteArray(253952, 'x'));
        QStringList shown;
        QStringList cut;
        Answers answers({[&](QWidget& chooser) {
            // Answered whatever it finds, so that no failure leaves it open.
            const auto close = qScopeGuard([&chooser] { static_cast<QDialog&>(chooser).reject(); });
            auto* details = chooser.findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!details)
                return;
            // As narrow as a window manager may make it.
            chooser.resize(chooser.minimumSizeHint());
            const QModelIndex file = details->model()->index(0, 0, details->rootIndex());
            // The model fills in the file's details a moment after its name.
            if (!QTest::qWaitFor([&] {
                    return details->model()->rowCount(details->rootIndex()) == 1 &&
                           !file.siblingAtColumn(1).data().toString().isEmpty();
                }))
                return;
            // The header sizes its columns to the new contents in a later layout pass, which
            // sends no signal to wait on.
            QTest::qWait(100);
            // As an item view lays a text out: a margin either side.
            const int margin =
                details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1;
            for (int column = 1; column < details->header()->count(); ++column) {
                const QString text = file.siblingAtColumn(column).data().toString();
                shown << text;
                if (details->header()->sectionSize(column) <
                    details->fontMetrics().horizontalAdvance(text) + 2 * margin)
                    cut << text;
            }
        }});
        static_cast<void>(dialogs().choose_file(nullptr, {.title = QStringLiteral("Export Sound"),
                                                          .filter = sound_files,
                                                          .save = true,
                                                          .folder = sounds.path(),
                                                          .confirm_overwrite = true}));
        QCOMPARE(answers.left(), 0u);
        QCOMPARE(shown.size(), 3); // the size, the type and the date
        QVERIFY2(shown.first().contains(QStringLiteral("KiB")), qPrintable(shown.first()));
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("cut: ") + cut.join(", ")));
    }

    // The folder chooser gives an existing folder.
    void choosesAFolder() {
        QDir(folder.path()).mkdir(QStringLiteral("sounds"));
        Answers answers({type_name(path("sounds"))});
        QCOMPARE(dialogs().choose_file(nullptr, {.title = QStringLiteral("Export All Sounds"),
                                                 .folder = folder.path(),
                                                 .choose_folder = true}),
                 path("sounds"));
    }

    // A question's first button goes ahead; the second, Esc and the close box keep.
    void questionGoesOnlyWhenToldTo_data() {
        QTest::addColumn<int>("answer"); // 0 the first button, 1 the second, 2 Esc
        QTest::addColumn<bool>("go");
        QTest::newRow("Stop") << 0 << true;
        QTest::newRow("Finish") << 1 << false;
        QTest::newRow("Esc") << 2 << false;
    }
    void questionGoesOnlyWhenToldTo() {
        QFETCH(int, answer);
        QFETCH(bool, go);
        QString title;
        Answers answers({[&](QWidget& box) {
            title = box.windowTitle();
            if (answer == 2) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            for (QPushButton* button : box.findChildren<QPushButton*>())
                if (button->text() == (answer == 0 ? "Stop" : "Finish"))
                    button->click();
        }});
        QCOMPARE(dialogs().ask(nullptr, QStringLiteral("Stop it?"), QStringLiteral("Stop"),
                               QStringLiteral("Finish")),
                 go);
        QCOMPARE(title, QStringLiteral("tonbrix"));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
