#pragma once

#include "base/quoted.h"
#include "model/number_text.h"
#include "model/sound_effect.h"
#include "tools/qt_path.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

class QKeyEvent;

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tonbrix {

// A text of the libraries below the windows, which hold theirs as UTF-8.
inline QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A value as every message of the editor quotes it: through quoted_value, so that it is one
// line, holds no control character and is cut with "…" when long.
inline QString quoted(const QString& value) {
    return qt_text(quoted_value(value.toStdString()));
}

// The number text a field or label shows.
template <class Number> QString shown_number(Number value) {
    return QString::fromStdString(number_text(value));
}

// Window and control geometry is measured in twips, 15 to a pixel.
constexpr int twips(int value) {
    return (value + (value >= 0 ? 7 : -7)) / 15;
}

// A place on a window, or a window's on the screen, in twips.
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

// The same place in pixels.
QRect pixels(Twips place);

// A control of a window, known by its name.
template <class Widget> Widget* add_control(QWidget* parent, const char* name, Twips place) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(pixels(place));
    return widget;
}

// "MS Sans Serif", or the platform's sans-serif face where it is missing.
QFont ms_sans_serif(double points, bool bold = false);

// Lets only the given characters into a field, whichever way they come: typed, pasted (by
// keys or the middle button), dropped or from an input method; a paste that holds a refused
// character is refused whole. Editing and moving keys (Backspace, Delete, the arrows, Home,
// End, Tab and their Ctrl forms) are no characters and always work. Text set from code is not
// filtered: the characters it brought stay while the rest of it is edited.
// `accepted` runs for every accepted character typed, and for Backspace.
class KeyFilter : public QObject {
public:
    KeyFilter(QLineEdit* field, QString allowed, std::function<void()> accepted = {});

    static QString digits() { return QStringLiteral("0123456789"); }
    static QString decimal() { return QStringLiteral("0123456789."); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Changes;
    QString allowed_;
    std::function<void()> accepted_;
    Changes* changes_;
};

// Selects an option (running its handler when it was not selected already) or clears it
// without running anything, as code can do with an option button.
void set_option(QRadioButton* option, bool selected);

// Runs `handler` whenever the option becomes selected, by the user or by code.
void on_selected(QRadioButton* option, QObject* context, std::function<void()> handler);

// The three options that show a loop type, Wave, Stagger and Normal.
struct LoopTypeOptions {
    QRadioButton* wave;
    QRadioButton* stagger;
    QRadioButton* normal;

    // The option of a loop type; none for a loop type that no option shows.
    QRadioButton* option_of(LoopType type) const;
    // The selected option's loop type; nothing when none is selected.
    std::optional<LoopType> selected() const;
};

// Tab takes the keyboard through the controls in this order.
void set_tab_order(std::initializer_list<QWidget*> order);

// The keyboard enters a group of options on its selected one: Tab stops there alone, and the
// arrows move the selection within the group.
void tab_stop_on_selected(std::initializer_list<QRadioButton*> group);

// Refuses a field's text that does not convert: says what the field, named by its label, must
// be and what it holds, and puts the focus in it. A field that takes only digits says so by
// the range it takes typed (0 to 32767), though it holds any whole number a sound line
// carries, set from code.
enum class NumberKind { whole, digits, decimal };
void refuse_field(QWidget* window, const QLabel* label, QLineEdit* field, NumberKind kind);
// What refuse_field says.
QString refusal(const QLabel* label, const QLineEdit* field, NumberKind kind);

// A typed value of the sound in its field, named by its caption.
struct NumberField {
    QLineEdit* field;
    QLabel* caption;
    NumberKind kind;

    bool empty() const;
    // As the sound line reads it back: a whole kind takes a whole number of the Integer range.
    std::optional<double> value() const;
};
// The first of the fields, in their order, that is empty or does not convert; nothing when all
// convert. Where empty fields may stand (a sound file keeps them as typed), only a filled field
// that does not convert is at fault.
enum class EmptyFields { at_fault, may_stand };
std::optional<NumberField> first_fault(std::span<const NumberField> fields, EmptyFields empty);

// A focused button answers Return and Enter as well as Space, as on every desktop. Nothing
// else does: no window has a default button, so Return in a text field does nothing. Held
// down, it clicks once, as Space does. Returns whether the key clicked a button.
bool click_focused_button(QWidget& window, const QKeyEvent& key);

} // namespace tonbrix
