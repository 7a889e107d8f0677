#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace tonbrix {

// What a screen reader says of a control: its name, then what it takes or does.
void describe(QWidget* control, const QString& name, const QString& description);

// A field named by its caption, which is its buddy, with its unit and range as its tooltip
// and description: a screen reader reads "Starting Frequency, Hz, …".
void describe_field(QLabel* caption, QLineEdit* field, const QString& unit);

} // namespace tonbrix
