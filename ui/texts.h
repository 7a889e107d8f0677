#pragma once

// The texts the windows show: the libraries' texts, quoted values and numbers.
#include "base/quoted.h"
#include "model/number_text.h"

#include <QString>

#include <string_view>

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

} // namespace tonbrix
