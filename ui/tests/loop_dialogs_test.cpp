// The Loop Options and Stagger dialogs, which open one another and share the editor's sound.
#include "ui/editor.h"
#include "ui/loop_options.h"
#include "ui/stagger.h"
#include "ui/tests/window_test_support.h"

#include <QAction>
#include <QCloseEvent>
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

bool close_box(QWidget& window) {
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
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

    Form1& editor() { return windows().get<Form1>(); }

    // The editor shown, then Loop Options opened from its button.
    Form2& open_loop_options() {
        windows().show<Form1>();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&editor());
        QTest::mouseClick(editor().loopbut, Qt::LeftButton);
        auto& dialog = windows().get<Form2>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }
    Form3& open_stagger_from(const QString& opener) {
        if (opener == "editor") {
            windows().show<Form1>();
            editor().mnustagger->setEnabled(true);
            editor().mnustagger->trigger();
        } else {
            open_loop_options().mnustagger->trigger();
        }
        auto& dialog = windows().get<Form3>();
        [[maybe_unused]] const bool shown = QTest::qWaitForWindowActive(&dialog);
        return dialog;
    }

private slots:
    void init() { program = std::make_unique<ProgramFixture>(); }
    void cleanup() { program.reset(); }

    void loopOptionsOnAFreshSound() {
        Form2& dialog = open_loop_options();
        QVERIFY(dialog.isVisible());
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Loop Options"));
        QCOMPARE(dialog.area()->size(), QSize(224, 234));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(dialog.Text1->geometry(), QRect(128, 24, 57, 25));
        QCOMPARE(dialog.Option3->geometry(), QRect(16, 136, 161, 41));
        QCOMPARE(dialog.Command2->text(), QStringLiteral("CANCEL"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("0"));
        for (QRadioButton* option : {dialog.Option1, dialog.Option2, dialog.Option3})
            QVERIFY(!option->isEnabled());
        QVERIFY(dialog.Option3->isChecked());
        QVERIFY(!dialog.Command1->isEnabled());
        QVERIFY(!dialog.mnustagger->isEnabled());
        QCOMPARE(menu_items(dialog), QStringList({"mnustagopts=&Options", "mnustagger=&Stagger",
                                                  "mnulooping=&Looping On"}));
        QCOMPARE(dialog.focusWidget(), dialog.Text1);
        QVERIFY(!close_box(dialog));
        QVERIFY(windows().is_present<Form2>());

        dialog.Text1->setText(QStringLiteral("2"));
        dialog.Command1->setEnabled(true);
        QCOMPARE(tab_stops(dialog.Text1, 6),
                 QStringList({"Text1", "Command1", "Command2", "Option1", "Option2", "Option3"}));
    }

    void loopingOnAndOffFromTheMenu() {
        Form2& dialog = open_loop_options();
        dialog.mnulooping->trigger();
        QCOMPARE(dialog.Text1->text(), QStringLiteral("1"));
        QCOMPARE(dialog.mnulooping->text(), QStringLiteral("&Looping Off"));
        QCOMPARE(editor().Label6->text(), QStringLiteral("     Looping On"));
        QVERIFY(dialog.Command1->isEnabled());
        for (QRadioButton* option : {dialog.Option1, dialog.Option2, dialog.Option3})
            QVERIFY(option->isEnabled());

        click_option(dialog.Option1);
        QVERIFY(dialog.Option1->isChecked());
        editor().sound().set_stype(1);
        dialog.Command1->setEnabled(false);
        dialog.mnulooping->trigger();
        QCOMPARE(dialog.Text1->text(), QStringLiteral("0"));
        QCOMPARE(dialog.mnulooping->text(), QStringLiteral("&Looping On"));
        QCOMPARE(editor().Label6->text(), QStringLiteral("     Looping Off"));
        QVERIFY(dialog.Option3->isChecked());
        QVERIFY(!dialog.Option1->isChecked());
        QVERIFY(!dialog.Option1->isEnabled());
        QVERIFY(dialog.Command1->isEnabled());
        // Switched off at once; CANCEL does not undo it.
        QCOMPARE(editor().sound().stype(), Integer{0});
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QCOMPARE(editor().sound().stype(), Integer{0});
        QCOMPARE(editor().Label6->text(), QStringLiteral("     Looping Off"));
    }

    void iterationsField() {
        Form2& dialog = open_loop_options();
        QTest::keyClicks(dialog.Text1, QStringLiteral("a-"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("0"));
        QVERIFY(!dialog.Command1->isEnabled()); // a refused key enables nothing
        QTest::keyClicks(dialog.Text1, QStringLiteral("5"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("05"));
        QVERIFY(dialog.Command1->isEnabled());
        QVERIFY(dialog.Option2->isEnabled());
        QCOMPARE(dialog.mnulooping->text(), QStringLiteral("&Looping Off"));

        // Cleared, it still counts as looping until the focus leaves it and "0" comes back.
        QTest::keyClick(dialog.Text1, Qt::Key_Backspace);
        QTest::keyClick(dialog.Text1, Qt::Key_Backspace);
        QCOMPARE(dialog.Text1->text(), QString());
        QVERIFY(dialog.Option2->isEnabled());
        // Opening the menu or another window is not leaving the field.
        for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
            QFocusEvent away(QEvent::FocusOut, reason);
            QCoreApplication::sendEvent(dialog.Text1, &away);
            QCOMPARE(dialog.Text1->text(), QString());
        }
        QTest::keyClick(dialog.Text1, Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(), dialog.Command1);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("0"));
        QVERIFY(!dialog.Option2->isEnabled());
        QCOMPARE(dialog.mnulooping->text(), QStringLiteral("&Looping On"));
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
        Form2& dialog = open_loop_options();
        dialog.Text1->clear();
        QTest::keyClicks(dialog.Text1, iterations);
        click_option(dialog.findChild<QRadioButton*>(option));
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<Form2>());
        QVERIFY(editor().isEnabled());
        QCOMPARE(editor().sound().stype(), Integer(stype));
        QCOMPARE(editor().sound().nloops(), Integer(iterations.toInt()));
        QCOMPARE(editor().Label6->text(), status);
    }

    void okRefusesIterationsThatDoNotFit_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("beyond an Integer") << "40000";
        QTest::newRow("empty, the focus never left") << "";
    }
    void okRefusesIterationsThatDoNotFit() {
        QFETCH(QString, text);
        Form2& dialog = open_loop_options();
        editor().sound().set_nloops(4);
        dialog.Text1->setText(text);
        dialog.Command1->setEnabled(true);
        dialog.Text1->setFocus();
        dialog.Command1->click(); // from code: the focus stays in the field
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QCOMPARE(program->fake.last_message(),
                 QStringLiteral("Number of Iterations must be a whole number from 0 to 32767, "
                                "not \"%1\".")
                     .arg(text));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), dialog.Text1);
        QVERIFY(!editor().isEnabled());
        QCOMPARE(editor().sound().nloops(), Integer{4});
    }

    void cancelPutsNormalBackAndStoresNothing() {
        editor().sound().set_stype(2);
        editor().sound().set_nloops(5);
        editor().mnustagger->setEnabled(true);
        Form2& dialog = open_loop_options();
        // A Stagger sound opens on "Stagger" without opening the Stagger dialog.
        QVERIFY(dialog.Option2->isChecked());
        QVERIFY(!windows().is_present<Form3>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(dialog.mnustagger->isEnabled());
        QVERIFY(dialog.Command1->isEnabled());
        QCOMPARE(dialog.mnulooping->text(), QStringLiteral("&Looping Off"));
        QTest::keyClicks(dialog.Text1, QStringLiteral("9"));

        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QVERIFY(!windows().is_present<Form2>());
        QVERIFY(editor().isEnabled());
        QCOMPARE(editor().sound().stype(), Integer{2});
        QCOMPARE(editor().sound().nloops(), Integer{5});
        // Normal's handler ran as the design state came back.
        QVERIFY(!editor().mnustagger->isEnabled());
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
            editor().sound().set_stype(2);
        Form2& dialog = open_loop_options();
        dialog.mnulooping->trigger();
        if (by_menu) {
            dialog.mnustagger->trigger();
        } else {
            click_option(dialog.Option2);
            QVERIFY(dialog.mnustagger->isEnabled());
            QVERIFY(editor().mnustagger->isEnabled());
        }
        auto& stagger = windows().get<Form3>();
        QVERIFY(stagger.isVisible());
        QVERIFY(!dialog.isEnabled());
        QVERIFY(!editor().isEnabled());

        // Cancel gives Loop Options back, on "Normal".
        QTest::mouseClick(stagger.Command2, Qt::LeftButton);
        QVERIFY(!windows().is_present<Form3>());
        QVERIFY(dialog.isEnabled());
        QVERIFY(!editor().isEnabled());
        QVERIFY(dialog.Option3->isChecked());
        QVERIFY(!dialog.Option2->isChecked());
        QVERIFY(!editor().mnustagger->isEnabled());
        QVERIFY(!dialog.mnustagger->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // Chosen again by hand, it opens the dialog again.
        click_option(dialog.Option2);
        QVERIFY(windows().is_visible<Form3>());
    }

    void staggerDialogAsOpened() {
        editor().sound().set_staggernumiters(3);
        editor().sound().set_staggervarfactor(0.5);
        Form3& dialog = open_stagger_from("editor");
        QVERIFY(!editor().isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Stagger"));
        QCOMPARE(dialog.area()->size(), QSize(367, 152));
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Number of Iterations"));
        QCOMPARE(dialog.Label2->text(), QStringLiteral("Variance Factor"));
        QCOMPARE(dialog.Text2->geometry(), QRect(144, 72, 65, 25));
        QCOMPARE(dialog.Command2->geometry(), QRect(192, 120, 65, 25));
        QCOMPARE(dialog.Command2->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("3"));
        QCOMPARE(dialog.Text2->text(), QStringLiteral("0.5"));
        QCOMPARE(dialog.focusWidget(), dialog.Text1);
        QCOMPARE(tab_stops(dialog.Text1, 4),
                 QStringList({"Text1", "Text2", "Command1", "Command2"}));
        QVERIFY(!close_box(dialog));

        dialog.Text1->clear();
        dialog.Text2->clear();
        QTest::keyClicks(dialog.Text1, QStringLiteral("1.a-2"));
        QTest::keyClicks(dialog.Text2, QStringLiteral("1.5x.,"));
        QCOMPARE(dialog.Text1->text(), QStringLiteral("12"));
        QCOMPARE(dialog.Text2->text(), QStringLiteral("1.5."));
        QTest::keyClick(dialog.Text2, Qt::Key_Backspace);
        QCOMPARE(dialog.Text2->text(), QStringLiteral("1.5"));
    }

    void staggerOkReturnsToItsOpener_data() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("Edit > Stagger") << "editor";
        QTest::newRow("Loop Options") << "loop options";
    }
    void staggerOkReturnsToItsOpener() {
        QFETCH(QString, opener);
        Form3& dialog = open_stagger_from(opener);
        dialog.Text1->setText(QStringLiteral("4"));
        dialog.Text2->setText(QStringLiteral("1.25"));
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QVERIFY(program->fake.messages.empty());
        QVERIFY(!windows().is_present<Form3>());
        QCOMPARE(editor().sound().staggernumiters(), Integer{4});
        QCOMPARE(editor().sound().staggervarfactor(), 1.25);
        if (opener == "editor") {
            QVERIFY(editor().isEnabled());
            QVERIFY(!windows().is_present<Form2>());
        } else {
            QVERIFY(windows().get<Form2>().isEnabled());
            QVERIFY(!editor().isEnabled());
        }
    }

    void staggerCancelFromTheEditor() {
        Form3& dialog = open_stagger_from("editor");
        dialog.Text1->setText(QStringLiteral("4"));
        QTest::mouseClick(dialog.Command2, Qt::LeftButton);
        QVERIFY(!windows().is_present<Form3>());
        QVERIFY(editor().isEnabled());
        QVERIFY(!windows().is_present<Form2>());
        QCOMPARE(editor().sound().staggernumiters(), Integer{0});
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
        Form3& dialog = open_stagger_from("editor");
        dialog.Text1->setText(iterations);
        dialog.Text2->setText(variance);
        dialog.Command2->setFocus();
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QCOMPARE(program->fake.messages.size(), 1u);
        QCOMPARE(program->fake.last_message(), message);
        QCOMPARE(program->fake.messages.back().icon, Dialogs::Icon::Exclamation);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget()->objectName(), focus);
        QVERIFY(!editor().isEnabled());
        QCOMPARE(editor().sound().staggernumiters(), Integer{0});
        QCOMPARE(editor().sound().staggervarfactor(), 0.0);
    }
};

QTEST_MAIN(LoopDialogsTest)
#include "loop_dialogs_test.moc"
