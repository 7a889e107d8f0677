#include "model/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

// Numbers go through std::from_chars and std::to_chars, which never look at the C library's
// locale: Qt sets that from the environment, and a decimal comma there must not change a sound.

namespace tonbrix {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A number text taken apart: its exact value is the mantissa's digits, read as a decimal
// with its point, times 10 to the exponent.
struct NumberParts {
    std::string_view number; // from the minus sign, or else the mantissa, to the end
    bool negative = false;
    std::string_view mantissa; // the digits and the point
    long long exponent = 0;    // held within a bound far beyond any text's length
};

std::optional<NumberParts> split_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    NumberParts parts;
    const std::size_t sign = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    parts.number = text.substr(parts.negative ? sign : i); // from_chars takes no plus sign
    const std::size_t mantissa_start = i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return std::nullopt;
    parts.mantissa = text.substr(mantissa_start, i - mantissa_start);
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negative_exponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            negative_exponent = text[i] == '-';
            ++i;
        }
        constexpr long long exponent_bound = 1'000'000'000'000'000;
        std::size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i, ++exponent_digits)
            parts.exponent = std::min(parts.exponent * 10 + (text[i] - '0'), exponent_bound);
        if (exponent_digits == 0)
            return std::nullopt;
        if (negative_exponent)
            parts.exponent = -parts.exponent;
    }
    if (i != text.size())
        return std::nullopt;
    return parts;
}

// Where a digit of the mantissa sits: 0 for units, 1 for tens, -1 for tenths.
struct PlacedDigit {
    int digit;
    long long place;
};

template <typename Visit> void for_each_digit(const NumberParts& parts, Visit visit) {
    const std::size_t point = parts.mantissa.find('.');
    const long long whole_digits =
        static_cast<long long>(point == std::string_view::npos ? parts.mantissa.size() : point);
    long long place = whole_digits - 1 + parts.exponent;
    for (char c : parts.mantissa)
        if (c != '.')
            visit(PlacedDigit{c - '0', place--});
}

} // namespace

std::optional<double> text_to_double(std::string_view text) {
    const auto parts = split_number(text);
    if (!parts)
        return std::nullopt;
    const std::string_view number = parts->number;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is refused.
        bool below_one = true;
        for_each_digit(*parts, [&](PlacedDigit d) { below_one &= d.digit == 0 || d.place < 0; });
        if (!below_one)
            return std::nullopt;
        return parts->negative ? -0.0 : 0.0;
    }
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

std::optional<Integer> text_to_integer(std::string_view text) {
    const auto parts = split_number(text);
    if (!parts)
        return std::nullopt;
    // Exact: a nonzero digit below the units is a fraction; one at 10^5 or above is out of
    // range whatever its sign.
    constexpr long powers_of_ten[] = {1, 10, 100, 1000, 10000};
    long value = 0;
    bool whole_and_small = true;
    for_each_digit(*parts, [&](PlacedDigit d) {
        if (d.digit == 0)
            return;
        if (d.place < 0 || d.place > 4)
            whole_and_small = false;
        else
            value += d.digit * powers_of_ten[d.place];
    });
    if (parts->negative)
        value = -value;
    if (!whole_and_small || value < std::numeric_limits<Integer>::min() ||
        value > std::numeric_limits<Integer>::max())
        return std::nullopt;
    return static_cast<Integer>(value);
}

char* write_number_text(char* out, double value) {
    if (value == 0) {
        *out = '0'; // also for -0
        return out + 1;
    }
    // As "%.15G" in the C locale: 15 significant digits, trailing zeros dropped, exponent form
    // exactly below 1E-4 and from 1E15 on. Made from the shortest digits that read back as the
    // value, far faster than rounding to 15 digits is: a normal double lies nearer to them than
    // to any other decimal of as many digits, so that 15 of them are the 15 rounded, and 16 or
    // 17 of them round to 15 as the value does, except on a tie, ...5, where the value itself
    // is rounded.
    char shortest[number_text_room];
    const char* const shortest_end =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific)
            .ptr;
    const std::string_view scientific(shortest, static_cast<std::size_t>(shortest_end - shortest));
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    char digits[20];
    std::size_t count = 0;
    for (const char c : scientific.substr(negative, e - negative))
        if (c != '.')
            digits[count++] = c;
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), scientific.end(),
                    exponent);
    const bool subnormal = std::abs(value) < std::numeric_limits<double>::min();
    if (subnormal || (count == 16 && digits[15] == '5')) {
        char* const end =
            std::to_chars(out, out + number_text_room, value, std::chars_format::general, 15).ptr;
        std::transform(out, end, out, [](char c) { return c == 'e' ? 'E' : c; });
        return end;
    }
    if (count > 15) {
        const bool up = digits[15] >= '5';
        count = 15;
        if (up) {
            while (count > 0 && digits[count - 1] == '9')
                --count;
            if (count == 0) {
                digits[count++] = '0';
                ++exponent;
            }
            ++digits[count - 1];
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char* at = out;
    if (negative)
        *at++ = '-';
    if (exponent < -4 || exponent >= 15) {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = '.';
            at = std::copy(digits + 1, digits + count, at);
        }
        *at++ = 'E';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            *at++ = '0';
        return std::to_chars(at, at + 4, magnitude).ptr;
    }
    if (exponent < 0) {
        *at++ = '0';
        *at++ = '.';
        at = std::fill_n(at, -exponent - 1, '0');
        return std::copy_n(digits, count, at);
    }
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    at = std::copy_n(digits, std::min(count, whole), at);
    if (count <= whole)
        return std::fill_n(at, whole - count, '0');
    *at++ = '.';
    return std::copy(digits + whole, digits + count, at);
}

std::string number_text(double value) {
    char buffer[number_text_room];
    return std::string(buffer, write_number_text(buffer, value));
}

std::string number_text(Integer value) {
    return std::to_string(value);
}

std::string print_form(double value) {
    std::string digits = number_text(std::fabs(value));
    if (digits.starts_with("0."))
        digits.erase(0, 1);
    return (value < 0 ? "-" : " ") + digits + " ";
}

} // namespace tonbrix
