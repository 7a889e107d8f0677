#include "ui/controls.h"

#include "ui/dialogs.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tonbrix {

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twips(left), twips(top), twips(width), twips(height));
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

KeyFilter::KeyFilter(QLineEdit* field, QString allowed, std::function<void()> accepted)
    : QObject(field), allowed_(std::move(allowed)), accepted_(std::move(accepted)) {
    field->installEventFilter(this);
    // Pasting and dropping would bring in what the keys may not.
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setAcceptDrops(false);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Keys that type nothing, and Tab, which moves the focus on, are no characters.
    if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    const bool backspace = text == QStringLiteral("\b");
    const bool allowed = backspace || (text.size() == 1 && allowed_.contains(text.at(0)));
    if (!allowed)
        return true;
    if (accepted_)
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
    option->setAutoExclusive(true);
}

void on_selected(QRadioButton* option, QObject* context, std::function<void()> handler) {
    QObject::connect(option, &QRadioButton::toggled, context, [handler](bool checked) {
        if (checked)
            handler();
    });
}

void refuse_field(QWidget* window, const QLabel* label, QLineEdit* field, NumberKind kind) {
    const QString must_be = kind == NumberKind::Whole
                                ? QStringLiteral("must be a whole number from 0 to 32767")
                                : QStringLiteral("must be a number such as 440 or 0.25");
    dialogs().message(
        window, QStringLiteral("%1 %2, not \"%3\".").arg(label->text(), must_be, field->text()),
        Dialogs::Icon::Exclamation);
    field->setFocus();
}

} // namespace tonbrix
