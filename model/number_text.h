#pragma once

#include "model/sound_effect.h"

#include <optional>
#include <string>
#include <string_view>

namespace tonbrix {

// Numbers are read and written the same whatever the C library's locale.

// Text to number: leading blanks are skipped; then digits with at most one decimal point,
// optionally signed and followed by an exponent (the forms number_text writes). Anything
// else, including trailing characters, fails. The nearest double is taken; a text too large
// for a double fails, one too small for it reads as 0.
std::optional<double> text_to_double(std::string_view text);

// As text_to_double, but decided by the exact decimal value the text writes, never by a
// rounded double: it must be whole and within the 16-bit signed range. "2.0", "2.", "2e0" and
// "20E-1" are 2; "2.0000000000000001" and "1e-400" hold a fraction and are refused, not rounded.
std::optional<Integer> text_to_integer(std::string_view text);

// What a text_to_integer text must be, as every message says it: one range for every whole
// number a sound line carries, negative ones included (a negative delay plays as none).
inline constexpr std::string_view whole_number_rule = "a whole number from -32768 to 32767";

// What a field that takes only digits takes typed, as its tooltip and its refusal say it.
inline constexpr std::string_view digits_rule = "a whole number from 0 to 32767";

// The text a field or label shows: the shortest decimal of at most 15 significant digits,
// "0.5" for one half; exponent form ("1E+15", "2.5E-05") from 1E15 up and below 1E-4.
std::string number_text(double value);
std::string number_text(Integer value);
// The same text written at out, which has room for number_text_room characters; returns its
// end. For writers of many numbers.
inline constexpr std::size_t number_text_room = 32;
char* write_number_text(char* out, double value);

// The print form of a sound line's numbers: a blank (or the minus sign), the number with no
// zero before the decimal point, and one blank after it: " 0 ", " .5 ", "-2 ".
std::string print_form(double value);

} // namespace tonbrix
