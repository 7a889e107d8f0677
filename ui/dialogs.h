#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tonbrix {

// Every message box and file chooser of the program goes through here, so that tests can
// answer them without a modal loop.
class Dialogs {
public:
    enum class Icon { none, exclamation };

    // A file chooser set up as the windows ask for it: the filter in the "Name (*.ext)|*.ext"
    // form (several such pairs joined by '|' offer a choice), filter index 1, no default
    // extension, and no question before replacing a file.
    struct FileChooser {
        QString title;
        QString filter;
        bool save = false;
        // Where the number (from 1) of the filter the user chose is put, when it matters.
        int* chosen_filter = nullptr;
        QString folder = {}; // where it opens; empty for the working folder
    };

    virtual ~Dialogs() = default;

    // A message box titled "tonbrix" with an OK button; returns when it is answered.
    virtual void message(QWidget* parent, const QString& text, Icon icon) = 0;

    // The chosen file's full path, or nothing when the user cancelled.
    virtual std::optional<QString> choose_file(QWidget* parent, const FileChooser& chooser) = 0;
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
