#pragma once

#include "testing/built_file.h"
#include "testing/qt_files.h"
#include "ui/dialogs.h"
#include "ui/editor.h"
#include "ui/tests/control.h"
#include "ui/windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <deque>
#include <functional>
#include <string_view>

namespace tonbrix::testing {

// Answers message boxes and file choosers without showing them.
class FakeDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        Icon icon;
    };
    std::vector<Message> messages;
    std::vector<FileChooser> choosers;
    // The next choosers' answers; an empty optional is a cancel.
    std::deque<std::optional<QString>> file_answers;
    // The filter the user picks in a chooser that offers a choice, counted from 1.
    int chosen_filter = 1;
    // Runs while a message box would be open, e.g. to look at the focus behind it.
    std::function<void(const QString&)> on_message;

    void message(QWidget*, const QString& text, Icon icon) override {
        messages.push_back({text, icon});
        if (on_message)
            on_message(text);
    }
    std::optional<QString> choose_file(QWidget*, const FileChooser& chooser) override {
        choosers.push_back(chooser);
        if (chooser.chosen_filter)
            *chooser.chosen_filter = chosen_filter;
        if (file_answers.empty())
            return std::nullopt;
        std::optional<QString> answer;
        answer.swap(file_answers.front());
        file_answers.pop_front();
        return answer;
    }
    QString last_message() const { return messages.empty() ? QString() : messages.back().text; }

    struct Question {
        QString text;
        QString go;
        QString keep;
    };
    std::vector<Question> questions;
    // The next questions' answers, true for `go`; none left answers `keep`.
    std::deque<bool> question_answers;
    bool ask(QWidget*, const QString& text, const QString& go, const QString& keep) override {
        questions.push_back({text, go, keep});
        if (question_answers.empty())
            return false;
        const bool answer = question_answers.front();
        question_answers.pop_front();
        return answer;
    }

    // The object names of our own dialogs as they were shown.
    std::vector<QString> dialogs_run;
    // Answers one of them, having set its controls as a person would; unset, each is accepted
    // as it opened.
    std::function<bool(QDialog&)> on_dialog;
    bool run_dialog(QDialog& dialog) override {
        dialogs_run.push_back(dialog.objectName());
        return on_dialog ? on_dialog(dialog) : true;
    }
};

// A run under a decimal-comma locale (TONBRIX_TEST_DECIMAL_COMMA set) proves something only
// once the C library has taken the locale: called from initTestCase, it fails the whole run,
// saying why, when the locale is missing or its decimal point is no comma.
inline void require_asked_locale() {
    if (!qEnvironmentVariableIsSet("TONBRIX_TEST_DECIMAL_COMMA"))
        return;
    const char* locale = std::setlocale(LC_ALL, "");
    if (!locale)
        QFAIL(qPrintable(QStringLiteral("the locale LC_ALL=%1 is not installed (scripts/setup "
                                        "test makes it)")
                             .arg(qEnvironmentVariable("LC_ALL"))));
    const char* point = std::localeconv()->decimal_point;
    if (std::string_view(point) != ",")
        QFAIL(qPrintable(QStringLiteral("the locale %1 has the decimal point \"%2\", not a comma")
                             .arg(QString::fromLocal8Bit(locale), QString::fromLocal8Bit(point))));
}

// Whether a window shows its whole title under a window manager: the title in a bold face of
// 11 points, as title bars draw it, beside a close, a minimise and a maximise button of 24
// pixels each, with margins of 8 pixels.
inline bool title_fits(const QWidget& window) {
    QFont face = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    face.setBold(true);
    face.setPointSize(11);
    const int needed = QFontMetrics(face).horizontalAdvance(window.windowTitle()) + 3 * 24 + 2 * 8;
    if (window.width() >= needed)
        return true;
    qWarning("the window titled \"%s\" is %d pixels wide; its title needs %d",
             qUtf8Printable(window.windowTitle()), window.width(), needed);
    return false;
}

// A file of the tool folder the build lays out, as a path Qt takes.
inline QString built_file(const QString& name) {
    return qt_path(built_file_path(name.toStdString()));
}

// Sends a window what its close box sends; returns whether the window let itself be closed.
inline bool press_close_box(QWidget& window) {
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

// A playable sound in the editor's five fields: 12 notes from 440 Hz by 1.5, each 40 ms and
// followed by 10 ms of silence.
inline EditorWindow& fill_sound_fields(EditorWindow& form) {
    control<QLineEdit>(form, "startfreq")->setText("440");
    control<QLineEdit>(form, "numnotes")->setText("12");
    control<QLineEdit>(form, "varfactor")->setText("1.5");
    control<QLineEdit>(form, "delay")->setText("40");
    control<QLineEdit>(form, "pause")->setText("10");
    return form;
}

// The window shown and given the keyboard, as a person meets it.
template <class F> F& shown() {
    windows().show<F>();
    F& window = windows().get<F>();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    return window;
}

// A fresh program for each test: a temporary tool folder (and working folder), the fake
// dialogs, and an end that does not quit the test.
class ProgramFixture {
public:
    ProgramFixture() : previous_dir_(QDir::currentPath()) {
        QDir(folder.path()).mkpath(QStringLiteral("tmp"));
        QDir(folder.path()).mkpath(QStringLiteral("arc"));
        QDir(folder.path()).mkpath(QStringLiteral("work"));
        QDir::setCurrent(folder.filePath(QStringLiteral("work")));
        windows().set_tool_folder(ToolFolder(std_path(folder.path())));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))));
        windows().set_on_end([this] { ++ends; });
        set_dialogs(&fake);
    }
    ~ProgramFixture() {
        windows().set_on_end([] {});
        windows().end_program();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        set_dialogs(nullptr);
        QDir::setCurrent(previous_dir_);
    }

    // A tool program in the tool folder that records that it ran, and where.
    void stub_tool(const QString& name, const QByteArray& body = {}) {
        // Not checked: under a test's file size limit it is cut short, and such a test never runs
        // it.
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\npwd >> \"$(dirname \"$0\")/" + name.toUtf8() + ".ran\"\n" + body +
                   "\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }
    // A file of the built tool folder, copied into this one.
    bool copy_built_file(const QString& name) {
        return QFile::copy(built_file(name), folder.filePath(name));
    }
    bool copy_built_synthesizer() { return copy_built_file(QStringLiteral("tonegen")); }
    QStringList runs_of(const QString& name) const {
        return QString::fromLocal8Bit(read(folder.filePath(name + QStringLiteral(".ran"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString work_path(const QString& name) const {
        return folder.filePath(QStringLiteral("work/") + name);
    }
    static QByteArray read(const QString& path) { return testing::read_whole_file(path); }

    QTemporaryDir folder;
    FakeDialogs fake;
    int ends = 0;

private:
    QString previous_dir_;
};

} // namespace tonbrix::testing
