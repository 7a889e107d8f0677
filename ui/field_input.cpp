#include "ui/field_input.h"

#include "ui/dialogs.h"
#include "ui/texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>

namespace tonbrix {

namespace {

bool all_allowed(QStringView text, const QString& allowed) {
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); });
}

} // namespace

// Judges every change made to the field's text: a change a person makes may add only allowed
// characters. Text set from code comes with an empty undo history and is taken as it is, as
// are the states of that history when a person undoes or redoes.
class KeyFilter::Changes final : public QValidator {
public:
    Changes(QLineEdit* field, QString allowed)
        : QValidator(field), field_(field), allowed_(std::move(allowed)), last_(field->text()) {}

    State validate(QString& input, int&) const override {
        if (field_->isUndoAvailable() && !replaying_history && !adds_only_allowed(input))
            return Invalid;
        last_ = input;
        return Acceptable;
    }

    bool replaying_history = false;

private:
    // What the change put between the unchanged start and end of the text.
    bool adds_only_allowed(const QString& input) const {
        const qsizetype shorter = std::min(last_.size(), input.size());
        qsizetype start = 0;
        while (start < shorter && last_[start] == input[start])
            ++start;
        qsizetype end = 0;
        while (end < shorter - start &&
               last_[last_.size() - 1 - end] == input[input.size() - 1 - end])
            ++end;
        return all_allowed(QStringView(input).mid(start, input.size() - start - end), allowed_);
    }

    QLineEdit* field_;
    QString allowed_;
    mutable QString last_; // the text as last accepted
};

KeyFilter::KeyFilter(QLineEdit* field, QString allowed, std::function<void()> accepted)
    : QObject(field), allowed_(std::move(allowed)), accepted_(std::move(accepted)),
      changes_(new Changes(field, allowed_)) {
    field->setValidator(changes_);
    field->installEventFilter(this);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
        auto* field = static_cast<QLineEdit*>(watched);
        const QScopedValueRollback replaying(changes_->replaying_history, true);
        if (key->matches(QKeySequence::Undo))
            field->undo();
        else
            field->redo();
        return true;
    }
    // Editing and moving keys carry no text, or a control character (Delete sends "\x7f"
    // under X11); a key with Ctrl is a command. Neither is a character.
    const QString text = key->text();
    const bool character =
        !text.isEmpty() && !(key->modifiers() & Qt::ControlModifier) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (character && !all_allowed(text, allowed_))
        return true;
    if ((character || key->key() == Qt::Key_Backspace) && accepted_)
        accepted_();
    return false;
}

QString refusal(const QLabel* label, const QLineEdit* field, NumberKind kind) {
    const QString rule = kind == NumberKind::digits
                             ? qt_text(digits_rule)
                             : QStringLiteral("a number such as 440 or 0.25");
    return QStringLiteral("%1 must be %2, not %3.").arg(label->text(), rule, quoted(field->text()));
}

void refuse_field(QWidget* window, const QLabel* label, QLineEdit* field, NumberKind kind) {
    warn(window, refusal(label, field, kind));
    field->setFocus();
}

bool NumberField::empty() const {
    return field->text().isEmpty();
}

std::optional<double> NumberField::value() const {
    const std::string text = field->text().toStdString();
    if (kind == NumberKind::decimal)
        return text_to_double(text);
    const auto whole = text_to_integer(text);
    return whole ? std::optional<double>(*whole) : std::nullopt;
}

std::optional<NumberField> first_fault(std::span<const NumberField> fields, EmptyFields empty) {
    for (const NumberField& number : fields) {
        if (number.empty() ? empty == EmptyFields::at_fault : !number.value())
            return number;
    }
    return std::nullopt;
}

} // namespace tonbrix
