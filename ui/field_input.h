#pragma once

// What the number fields take, and what is said of a field that does not convert.
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <span>

class QLabel;
class QLineEdit;

namespace tonbrix {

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

// Refuses a field's text that does not convert: says what the field, named by its label, must
// be and what it holds, and puts the focus in it. A field that takes only digits says so by
// the range it takes typed (0 to 32767), though it holds any whole number a sound line
// carries, set from code.
enum class NumberKind { digits, decimal };
void refuse_field(QWidget* window, const QLabel* label, QLineEdit* field, NumberKind kind);
// What refuse_field says.
QString refusal(const QLabel* label, const QLineEdit* field, NumberKind kind);

// A typed value of the sound in its field, named by its caption.
struct NumberField {
    QLineEdit* field;
    QLabel* caption;
    NumberKind kind;

    bool empty() const;
    // As the sound line reads it back: a digits field takes a whole number of the Integer range.
    std::optional<double> value() const;
};
// The first of the fields, in their order, that is empty or does not convert; nothing when all
// convert. Where empty fields may stand (a sound file keeps them as typed), only a filled field
// that does not convert is at fault.
enum class EmptyFields { at_fault, may_stand };
std::optional<NumberField> first_fault(std::span<const NumberField> fields, EmptyFields empty);

} // namespace tonbrix
