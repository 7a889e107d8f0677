#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace tonbrix {

// Every message box and file chooser of the program goes through here, so that tests can
// answer them without a modal loop.
class Dialogs {
public:
    enum class Icon { none, exclamation };

    // A file chooser set up as the windows ask for it: the filter in the "Name (*.ext)|*.ext"
    // form (several such pairs joined by '|' offer a choice), filter index 1, no default
    // extension, and no question before replacing a file unless it is to confirm one.
    struct FileChooser {
        QString title;
        QString filter = {};
        bool save = false;
        // Where the number (from 1) of the filter the user chose is put, when it matters.
        int* chosen_filter = nullptr;
        QString folder = {}; // where it opens; empty for the working folder
        // A save chooser that asks before it replaces an existing file, as a desktop's save
        // choosers do (Export); a name typed without an extension then takes the chosen
        // filter's first, so that the question is about the file written. Save asks nothing
        // and takes the name as typed, as it always has.
        bool confirm_overwrite = false;
        // An existing folder instead of a file; the filter is not shown.
        bool choose_folder = false;
    };

    virtual ~Dialogs() = default;

    // A message box titled "tonbrix" with an OK button; returns when it is answered.
    virtual void message(QWidget* parent, const QString& text, Icon icon) = 0;

    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> choose_file(QWidget* parent, const FileChooser& chooser) = 0;

    // A question titled "tonbrix" with two buttons: true when the first, `go`, is chosen. The
    // second, `keep`, is the answer that loses nothing; Esc and the close box give it.
    virtual bool ask(QWidget* parent, const QString& text, const QString& go,
                     const QString& keep) = 0;

    // One of our own modal dialogs, shown until it is answered; true when it was accepted.
    virtual bool run_dialog(QDialog& dialog) = 0;
};

// The seam in use; the real boxes and choosers unless a test has put its own.
Dialogs& dialogs();
void set_dialogs(Dialogs* replacement); // nullptr restores the real ones

// A warning: a message box titled "tonbrix" with the exclamation icon, as every failure and
// refusal is shown.
void warn(QWidget* parent, const QString& text);

// The filters as Qt's file chooser writes them: "Sound Files (*.tnf)", or
// "WAV (*.wav);;FLAC (*.flac)" for a choice.
QString qt_filter(const QString& filter);

} // namespace tonbrix
