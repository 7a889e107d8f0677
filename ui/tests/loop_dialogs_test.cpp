// The Loop Options and Stagger dialogs, which open one another and share the editor's sound.
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

using namespace tonbrix;
using namespace tonbrix::testing;

namespace {

QStringList tab_stops(QWidget* first, int count) {
    QStringList order;
    for (QWidget* w = first; order.size() < count; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            order << w->objectName();
    return order;
}

QStringList menu_items(QWidget& window) {
    QStringList items;
    for (QAction* menu : window.findChild<QMenuBar*>()->actions()) {
        items << menu->menu()->objectName() + QLatin1Char('=') + menu->text();
        for (QAction* item : menu->menu()->actions())
            items << item->objectName() + QLatin1Char('=') + item->text();
    }
    return items;
}

void click_option(QRadioButton* option) {
    // On the circle, apart from any earlier click by more than a double click.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, 8),
                      QApplication::doubleClickInterval() + 50);
}

} // namespace

class LoopDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> program;

    EditorWindow& editor() { return windows().get<EditorWindow>(); }

    // The editor shown, then Loop Options opened from its button.
    LoopOptionsDialog& open_loop_options() {
        windows().show<EditorWindow>();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&editor());
        QTest::mouseClick(editor().loop_options_button, Qt::LeftButton);
        auto& dialog = windows().get<LoopOptionsDialog>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }
    StaggerDialog& open_stagger_from(const QString& opener) {
        if (opener == "editor") {
            windows().show<EditorWindow>();
            editor().stagger_item->setEnabled(true);
            editor().stagger_item->trigger();
        } else {
            open_loop_options().stagger_item->trigger();
        }
        auto& dialog = windows().get<StaggerDialog>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void loopOptionsOnAFreshSound() {
        LoopOptionsDialog& dialog = open_loop_options();
        QVERIFY(dialog.isVisible());
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Loop Options"));
        QCOMPARE(dialog.area()->size(), QSize(224, 234));
        QCOMPARE(dialog.iterations_label->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(dialog.iterations_field->geometry(), QRect(128, 24, 57, 25));
        QCOMPARE(dialog.normal_option->geometry(), QRect(16, 136, 161, 41));
        QCOMPARE(dialog.cancel_button->text(), QStringLiteral("CANCEL"));
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("0"));
        for (QRadioButton* option :
             {dialog.wave_option, dialog.stagger_option, dialog.normal_option})
            QVERIFY(!option->isEnabled());
        QVERIFY(dialog.normal_option->isChecked());
        QVERIFY(!dialog.ok_button->isEnabled());
        QVERIFY(!dialog.stagger_item->isEnabled());
        QCOMPARE(menu_items(dialog), QStringList({"mnustagopts=&Options", "mnustagger=&Stagger",
                                                  "mnulooping=&Looping On"}));
        QCOMPARE(dialog.focusWidget(), dialog.iterations_field);
        QVERIFY(!press_close_box(dialog));
        QVERIFY(windows().is_present<LoopOptionsDialog>());

        dialog.iterations_field->setText(QStringLiteral("2"));
        dialog.ok_button->setEnabled(true);
        // The option group is one stop, at its selected option.
        QCOMPARE(tab_stops(dialog.iterations_field, 5),
                 QStringList({"Text1", "Command1", "Command2", "Option3", "Text1"}));
    }

    void loopingOnAndOffFromTheMenu() {
        LoopOptionsDialog& dialog = open_loop_options();
        dialog.looping_item->trigger();
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("1"));
        QCOMPARE(dialog.looping_item->text(), QStringLiteral("&Looping Off"));
        QCOMPARE(editor().looping_status_label->text(), QStringLiteral("     Looping On"));
        QVERIFY(dialog.ok_button->isEnabled());
        for (QRadioButton* option :
             {dialog.wave_option, dialog.stagger_option, dialog.normal_option})
            QVERIFY(option->isEnabled());

        click_option(dialog.wave_option);
        QVERIFY(dialog.wave_option->isChecked());
        editor().sound().loop_type = LoopType::wave;
        dialog.ok_button->setEnabled(false);
        dialog.looping_item->trigger();
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("0"));
        QCOMPARE(dialog.looping_item->text(), QStringLiteral("&Looping On"));
        QCOMPARE(editor().looping_status_label->text(), QStringLiteral("     Looping Off"));
        QVERIFY(dialog.normal_option->isChecked());
        QVERIFY(!dialog.wave_option->isChecked());
        QVERIFY(!dialog.wave_option->isEnabled());
        QVERIFY(dialog.ok_button->isEnabled());
        // Switched off at once; CANCEL does not undo it.
        QCOMPARE(editor().sound().loop_type, LoopType::normal);
        QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
        QCOMPARE(editor().sound().loop_type, LoopType::normal);
        QCOMPARE(editor().looping_status_label->text(), QStringLiteral("     Looping Off"));
    }

    void iterationsField() {
        LoopOptionsDialog& dialog = open_loop_options();
        QTest::keyClicks(dialog.iterations_field, QStringLiteral("a-"));
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("0"));
        QVERIFY(!dialog.ok_button->isEnabled()); // a refused key enables nothing
        QTest::keyClicks(dialog.iterations_field, QStringLiteral("5"));
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("05"));
        QVERIFY(dialog.ok_button->isEnabled());
        QVERIFY(dialog.stagger_option->isEnabled());
        QCOMPARE(dialog.looping_item->text(), QStringLiteral("&Looping Off"));

        // Cleared, it still counts as looping until the focus leaves it and "0" comes back.
        QTest::keyClick(dialog.iterations_field, Qt::Key_Backspace);
        QTest::keyClick(dialog.iterations_field, Qt::Key_Backspace);
        QCOMPARE(dialog.iterations_field->text(), QString());
        QVERIFY(dialog.stagger_option->isEnabled());
        // Opening the menu or another window is not leaving the field.
        for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
            QFocusEvent away(QEvent::FocusOut, reason);
            QCoreApplication::sendEvent(dialog.iterations_field, &away);
            QCOMPARE(dialog.iterations_field->text(), QString());
        }
        QTest::keyClick(dialog.iterations_field, Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), dialog.ok_button);
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("0"));
        QVERIFY(!dialog.stagger_option->isEnabled());
        QCOMPARE(dialog.looping_item->text(), QStringLiteral("&Looping On"));
    }

    void okStoresTheLoop_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("iterations");
        QTest::addColumn<int>("stype");
        QTest::addColumn<QString>("status");
        QTest::newRow("wave, 3 times") << "Option1"
                                       << "3" << 1 << "     Looping On";
        QTest::newRow("normal, 12 times") << "Option3"
                                          << "12" << 0 << "     Looping On";
        QTest::newRow("no looping") << "Option3"
                                    << "0" << 0 << "     Looping Off";
        QTest::newRow("largest Integer") << "Option1"
                                         << "32767" << 1 << "     Looping On";
    }
    void okStoresTheLoop() {
        QFETCH(QString, option);
        QFETCH(QString, iterations);
        QFETCH(int, stype);
        QFETCH(QString, status);
        LoopOptionsDialog& dialog = open_loop_options();
        dialog.iterations_field->clear();
        QTest::keyClicks(dialog.iterations_field, iterations);
        click_option(dialog.findChild<QRadioButton*>(option));
        QTest::mouseClick(dialog.ok_button, Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QVERIFY(editor().isEnabled());
        QCOMPARE(editor().sound().loop_type, static_cast<LoopType>(stype));
        QCOMPARE(editor().sound().loop_iterations, Integer(iterations.toInt()));
        QCOMPARE(editor().looping_status_label->text(), status);
    }

    void okRefusesIterationsThatDoNotFit_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond an Integer") << "40000";
        QTest::newRow("empty, the focus never left") << "";
    }
    void okRefusesIterationsThatDoNotFit() {
        QFETCH(QString, text);
        LoopOptionsDialog& dialog = open_loop_options();
        editor().sound().loop_iterations = 4;
        dialog.iterations_field->setText(text);
        dialog.ok_button->setEnabled(true);
        dialog.iterations_field->setFocus();
        dialog.ok_button->click(); // from code: the focus stays in the field
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Number of Iterations must be a whole number from 0 to 32767, "
                                "not \"%1\".")
                     .arg(text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), dialog.iterations_field);
        QVERIFY(!editor().isEnabled());
        QCOMPARE(editor().sound().loop_iterations, Integer{4});
    }

    void cancelPutsNormalBackAndStoresNothing() {
        editor().sound().loop_type = LoopType::stagger;
        editor().sound().loop_iterations = 5;
        editor().stagger_item->setEnabled(true);
        LoopOptionsDialog& dialog = open_loop_options();
        // A Stagger sound opens on "Stagger" without opening the Stagger dialog.
        QVERIFY(dialog.stagger_option->isChecked());
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(dialog.stagger_item->isEnabled());
        QVERIFY(dialog.ok_button->isEnabled());
        QCOMPARE(dialog.looping_item->text(), QStringLiteral("&Looping Off"));
        QTest::keyClicks(dialog.iterations_field, QStringLiteral("9"));

        QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QVERIFY(editor().isEnabled());
        QCOMPARE(editor().sound().loop_type, LoopType::stagger);
        QCOMPARE(editor().sound().loop_iterations, Integer{5});
        // Normal's handler ran as the design state came back.
        QVERIFY(!editor().stagger_item->isEnabled());
        QVERIFY(program->fake.messages.empty());
    }

    void choosingStaggerOpensTheStaggerDialog_data() {
        QTest::addColumn<bool>("by_menu");
        QTest::newRow("Stagger option") << false;
        QTest::newRow("Options > Stagger") << true;
    }
    void choosingStaggerOpensTheStaggerDialog() {
        QFETCH(bool, by_menu);
        // Options > Stagger is offered once the sound is a Stagger sound.
        if (by_menu)
            editor().sound().loop_type = LoopType::stagger;
        LoopOptionsDialog& dialog = open_loop_options();
        dialog.looping_item->trigger();
        if (by_menu) {
            dialog.stagger_item->trigger();
        } else {
            click_option(dialog.stagger_option);
            QVERIFY(dialog.stagger_item->isEnabled());
            QVERIFY(editor().stagger_item->isEnabled());
        }
        auto& stagger = windows().get<StaggerDialog>();
        QVERIFY(stagger.isVisible());
        QVERIFY(!dialog.isEnabled());
        QVERIFY(!editor().isEnabled());

        // Cancel gives Loop Options back, on "Normal".
        QTest::mouseClick(stagger.cancel_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(!editor().isEnabled());
        QVERIFY(dialog.normal_option->isChecked());
        QVERIFY(!dialog.stagger_option->isChecked());
        QVERIFY(!editor().stagger_item->isEnabled());
        QVERIFY(!dialog.stagger_item->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Chosen again by hand, it opens the dialog again.
        click_option(dialog.stagger_option);
        QVERIFY(windows().is_visible<StaggerDialog>());
    }

    void staggerDialogAsOpened() {
        editor().sound().stagger_iterations = 3;
        editor().sound().stagger_variance = 0.5;
        StaggerDialog& dialog = open_stagger_from("editor");
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stagger"));
        QCOMPARE(dialog.area()->size(), QSize(367, 152));
        QCOMPARE(dialog.iterations_label->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(dialog.variance_label->text(), QStringLiteral("Variance Factor"));
        QCOMPARE(dialog.variance_field->geometry(), QRect(144, 72, 65, 25));
        QCOMPARE(dialog.cancel_button->geometry(), QRect(192, 120, 65, 25));
        QCOMPARE(dialog.cancel_button->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("3"));
        QCOMPARE(dialog.variance_field->text(), QStringLiteral("0.5"));
        QCOMPARE(dialog.focusWidget(), dialog.iterations_field);
        QCOMPARE(tab_stops(dialog.iterations_field, 4),
                 QStringList({"Text1", "Text2", "Command1", "Command2"}));
        QVERIFY(!press_close_box(dialog));

        dialog.iterations_field->clear();
        dialog.variance_field->clear();
        QTest::keyClicks(dialog.iterations_field, QStringLiteral("1.a-2"));
        QTest::keyClicks(dialog.variance_field, QStringLiteral("1.5x.,"));
        QCOMPARE(dialog.iterations_field->text(), QStringLiteral("12"));
        QCOMPARE(dialog.variance_field->text(), QStringLiteral("1.5."));
        QTest::keyClick(dialog.variance_field, Qt::Key_Backspace);
        QCOMPARE(dialog.variance_field->text(), QStringLiteral("1.5"));
    }

    void staggerOkReturnsToItsOpener_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("Edit > Stagger") << "editor";
        QTest::newRow("Loop Options") << "loop options";
    }
    void staggerOkReturnsToItsOpener() {
        QFETCH(QString, opener);
        StaggerDialog& dialog = open_stagger_from(opener);
        dialog.iterations_field->setText(QStringLiteral("4"));
        dialog.variance_field->setText(QStringLiteral("1.25"));
        QTest::mouseClick(dialog.ok_button, Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<StaggerDialog>());
        QCOMPARE(editor().sound().stagger_iterations, Integer{4});
        QCOMPARE(editor().sound().stagger_variance, 1.25);
        if (opener == "editor") {
            QVERIFY(editor().isEnabled());
            QVERIFY(!windows().is_present<LoopOptionsDialog>());
        } else {
            QVERIFY(windows().get<LoopOptionsDialog>().isEnabled());
            QVERIFY(!editor().isEnabled());
        }
    }

    void staggerCancelFromTheEditor() {
        StaggerDialog& dialog = open_stagger_from("editor");
        dialog.iterations_field->setText(QStringLiteral("4"));
        QTest::mouseClick(dialog.cancel_button, Qt::LeftButton);
        QVERIFY(!windows().is_present<StaggerDialog>());
        QVERIFY(editor().isEnabled());
        QVERIFY(!windows().is_present<LoopOptionsDialog>());
        QCOMPARE(editor().sound().stagger_iterations, Integer{0});
    }

    void staggerOkRefusesWhatItCannotStore_data() {
        QTest::addColumn<QString>("iterations");
        QTest::addColumn<QString>("variance");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Please Enter Data in all feilds.");
        QTest::newRow("variance empty") << "3"
                                        << ""
                                        << "Text1" << empty;
        QTest::newRow("iterations empty") << ""
                                          << "2"
                                          << "Text1" << empty;
        QTest::newRow("iterations beyond an Integer")
            << "40000"
            << "2"
            << "Text1"
            << "Number of Iterations must be a whole number from 0 to 32767, not \"40000\".";
        QTest::newRow("two decimal points")
            << "3"
            << "1.2.3"
            << "Text2"
            << "Variance Factor must be a number such as 440 or 0.25, not \"1.2.3\".";
        QTest::newRow("lone decimal point")
            << "3"
            << "."
            << "Text2"
            << "Variance Factor must be a number such as 440 or 0.25, not \".\".";
    }
    void staggerOkRefusesWhatItCannotStore() {
        QFETCH(QString, iterations);
        QFETCH(QString, variance);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        StaggerDialog& dialog = open_stagger_from("editor");
        dialog.iterations_field->setText(iterations);
        dialog.variance_field->setText(variance);
        dialog.cancel_button->setFocus();
        QTest::mouseClick(dialog.ok_button, Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(!editor().isEnabled());
        QCOMPARE(editor().sound().stagger_iterations, Integer{0});
        QCOMPARE(editor().sound().stagger_variance, 0.0);
    }
};

QTEST_MAIN(LoopDialogsTest)
#include "loop_dialogs_test.moc"
