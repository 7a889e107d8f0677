/*
 * Gives controls the name and description a screen reader reads, and ties a field to its caption
 * so that both carry the same name and unit.
 */
#include "ui/described.h"

#include <QLabel>
#include <QLineEdit>

namespace tonbrix {

void describe(QWidget* control, const QString& name, const QString& description) {
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
}

void describe_field(QLabel* caption, QLineEdit* field, const QString& unit) {
    caption->setBuddy(field);
    describe(caption, caption->text(), unit);
    describe(field, caption->text(), unit);
    field->setToolTip(unit);
}

} // namespace tonbrix
