/*
 * Helpers that windows share for placing controls, limiting what fields take, handling option
 * buttons and checking numbers. Field input passes two gates: KeyFilter's event filter sees a key
 * press before the field does, and its validator then judges the text that results, which also
 * covers pastes that bring no typed character. Number checks run later, on the finished text, and
 * lead to a message naming the field at fault.
 */
#include "ui/controls.h"

#include "base/quoted.h"
#include "ui/dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>
#include <vector>

namespace tonbrix {

// Each number is rounded by itself, so edges can shift by a pixel: left 22 and width 22 give 1 + 1
// = 2, while 44 twips round to 3.
QRect pixels(Twips place) {
    return {twips(place.left), twips(place.top), twips(place.width), twips(place.height)};
}

QFont ms_sans_serif(double points, bool bold) {
    // Of the faces at hand, Liberation Sans comes nearest in width; then any sans-serif.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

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
        // Undo is unavailable right after code sets the text, which lets that text through
        // unchecked. On Invalid the field goes back to its earlier text.
        if (field_->isUndoAvailable() && !replaying_history && !adds_only_allowed(input))
            return Invalid;
        // Each accepted text becomes the base for the next comparison, including text set from
        // code and undo states.
        last_ = input;
        return Acceptable;
    }

    bool replaying_history = false;

private:
    // What the change put between the unchanged start and end of the text.
    bool adds_only_allowed(const QString& input) const {
        // From "12" to "1a2", start and end both come to 1, leaving "a" to be checked. A pure
        // deletion leaves nothing, which passes.
        const qsizetype shorter = std::min(last_.size(), input.size());
        qsizetype start = 0;
        while (start < shorter && last_[start] == input[start])
            ++start;
        qsizetype end = 0;
        // Stopping at shorter - start keeps the two matches from overlapping: from "11" to "111"
        // start is 2 and end must stay 0, or the length below would turn negative.
        while (end < shorter - start &&
               last_[last_.size() - 1 - end] == input[input.size() - 1 - end])
            ++end;
        return all_allowed(QStringView(input).mid(start, input.size() - start - end), allowed_);
    }

    QLineEdit* field_;
    QString allowed_;
    mutable QString last_; // the text as last accepted
};

// The field owns both this filter and the validator. The validator must be given allowed_, as the
// parameter has been moved from; this relies on allowed_ being declared before changes_.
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
        // Undoing a deletion can bring back a character that code had set and allowed_ lacks, so
        // the validator is told to let it pass until this block ends.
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
    // all_of is true for an empty text, so without the isEmpty test an arrow key would count as a
    // character.
    const bool character =
        !text.isEmpty() && !(key->modifiers() & Qt::ControlModifier) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (character && !all_allowed(text, allowed_))
        return true;
    // The handler runs before the field has handled the key, so the field still holds its old text
    // then. Backspace counts even if there is nothing to delete.
    if ((character || key->key() == Qt::Key_Backspace) && accepted_)
        accepted_();
    return false;
}

void set_option(QRadioButton* option, bool selected) {
    if (selected) {
        option->setChecked(true);
        return;
    }
    if (!option->isChecked())
        return;
    // An exclusive group will not let its selected option go; clearing it runs no handler.
    option->setAutoExclusive(false);
    option->setChecked(false);
    // Needed so that the options exclude each other again.
    option->setAutoExclusive(true);
}

// toggled also fires when an option is cleared, which is ignored here. The connection ends when
// context is destroyed.
void on_selected(QRadioButton* option, QObject* context, std::function<void()> handler) {
    QObject::connect(option, &QRadioButton::toggled, context, [handler](bool checked) {
        if (checked)
            handler();
    });
}

QRadioButton* LoopTypeOptions::option_of(LoopType type) const {
    switch (type) {
    case LoopType::wave:
        return wave;
    case LoopType::stagger:
        return stagger;
    case LoopType::normal:
        return normal;
    default:
        return nullptr;
    }
}

// Nothing selected is a real state, since set_option can clear the last selected option.
std::optional<LoopType> LoopTypeOptions::selected() const {
    if (wave->isChecked())
        return LoopType::wave;
    if (stagger->isChecked())
        return LoopType::stagger;
    if (normal->isChecked())
        return LoopType::normal;
    return std::nullopt;
}

// Links neighbours from front to back: a, b, c gives (a, b), then (b, c). The other way round,
// moving b behind a would part it from c.
void set_tab_order(std::initializer_list<QWidget*> order) {
    for (auto it = order.begin(); it + 1 < order.end(); ++it)
        QWidget::setTabOrder(*it, *(it + 1));
}

void tab_stop_on_selected(std::initializer_list<QRadioButton*> options) {
    // Copied because the handlers outlive the caller's list. Every run touches all the options, so
    // they must live as long as one another.
    const std::vector<QRadioButton*> group(options);
    const auto follow = [group] {
        const bool any_selected =
            std::any_of(group.begin(), group.end(), [](QRadioButton* o) { return o->isChecked(); });
        for (QRadioButton* option : group) {
            const Qt::FocusPolicy policy = option->focusPolicy();
            // With none selected, every option stays a stop, so the group can still be reached.
            option->setFocusPolicy(option->isChecked() || !any_selected
                                       ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                       : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    };
    for (QRadioButton* option : group)
        QObject::connect(option, &QRadioButton::toggled, option, follow);
    // Sets the stops for the selection as it is now, before any option toggles.
    follow();
}

QString refusal(const QLabel* label, const QLineEdit* field, NumberKind kind) {
    const QString rule = kind == NumberKind::whole ? qt_text(whole_number_rule)
                         : kind == NumberKind::digits
                             ? QStringLiteral("a whole number from 0 to 32767")
                             : QStringLiteral("a number such as 440 or 0.25");
    // One arg call with three texts fills all places at once, so a "%2" typed into the field is
    // shown as typed and not replaced.
    return QStringLiteral("%1 must be %2, not %3.").arg(label->text(), rule, quoted(field->text()));
}

void refuse_field(QWidget* window, const QLabel* label, QLineEdit* field, NumberKind kind) {
    warn(window, refusal(label, field, kind));
    field->setFocus();
}

bool NumberField::empty() const {
    return field->text().isEmpty();
}

// Digits and whole convert alike; they differ only in the wording of the refusal.
std::optional<double> NumberField::value() const {
    const std::string text = field->text().toStdString();
    if (kind == NumberKind::decimal)
        return text_to_double(text);
    const auto whole = text_to_integer(text);
    return whole ? std::optional<double>(*whole) : std::nullopt;
}

std::optional<NumberField> first_fault(std::span<const NumberField> fields, EmptyFields empty) {
    for (const NumberField& number : fields) {
        // With "440", "" and "x" in decimal fields, at_fault returns the second and may_stand the
        // third.
        if (number.empty() ? empty == EmptyFields::at_fault : !number.value())
            return number;
    }
    return std::nullopt;
}

bool click_focused_button(QWidget& window, const QKeyEvent& key) {
    const bool enter =
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && !key.isAutoRepeat();
    // Null when nothing has the focus or when it is on something other than a push button, such as
    // an option button.
    auto* button = qobject_cast<QPushButton*>(window.focusWidget());
    if (!enter || !button)
        return false;
    button->click();
    return true;
}

} // namespace tonbrix
