// Any arguments given to tonegen, split at NUL bytes: a refusal is one line without control
// bytes; an accepted command keeps every value in its range, and written out again as
// arguments it reads back as the same command, whose arguments are the same bytes again.
#include "base/quoted.h"
#include "tonegen/tonegen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace tonbrix;
using namespace tonbrix::tonegen;

namespace {

std::string option_name(Action action) {
    switch (action) {
    case Action::play:
        return "";
    case Action::write_file:
        return "--out";
    case Action::write_wav:
        return "--wav";
    case Action::speaker:
        return "--speaker";
    case Action::picture:
        return "--picture";
    case Action::notes:
        return "--notes";
    case Action::help:
        return "--help";
    case Action::version:
        return "--version";
    }
    std::abort();
}

std::string level_of(double peak) {
    char text[64];
    const double level = std::clamp(20 * std::log10(peak), -120.0, 0.0);
    return std::string(text, std::to_chars(text, text + sizeof text, level).ptr);
}

// The command as arguments; --peak only when asked, since its level in dB is compared apart:
// a level written as text and read again may differ in its last bit.
std::vector<std::string> arguments_of(const Command& command, bool with_peak = false) {
    std::vector<std::string> arguments;
    const std::string name = option_name(command.action);
    if (command.action == Action::help || command.action == Action::version)
        return {name};
    if (command.action == Action::notes)
        arguments.push_back(name + "=" + std::string(name_of(command.notes)));
    else if (command.action == Action::speaker)
        arguments.push_back(command.output.empty() ? name : name + "=" + command.output.string());
    else if (!name.empty())
        arguments.push_back(name + "=" + command.output.string());
    if (command.action == Action::write_file || command.action == Action::write_wav) {
        arguments.push_back("--rate=" + std::to_string(command.format.rate));
        arguments.push_back("--depth=" + std::string(name_of(command.format.depth).option));
        if (with_peak)
            arguments.push_back("--peak=" + level_of(command.format.peak));
    }
    if (command.type)
        arguments.push_back("--type=" + std::string(format_of(*command.type).extension));
    if (command.progress)
        arguments.push_back("--progress=" + std::to_string(*command.progress));
    arguments.push_back("--");
    arguments.push_back(command.sound);
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const Result<Command> parsed = parse_arguments(arguments);
    if (!parsed) {
        if (!is_one_line(parsed.error()))
            std::abort();
        return 0;
    }
    const Command& command = *parsed;
    const OutputFormat& format = command.format;
    if (format.rate < lowest_rate || format.rate > highest_rate || !(format.peak > 0) ||
        format.peak > 1 || 20 * std::log10(format.peak) < -120 - 1e-9)
        std::abort();
    if (command.action == Action::help || command.action == Action::version)
        return 0;
    if (command.sound.empty() || (command.action == Action::write_file && command.output.empty()))
        std::abort();

    const Result<Command> again = parse_arguments(arguments_of(command, true));
    if (!again || again->action != command.action || arguments_of(*again) != arguments_of(command))
        std::abort();
    if (std::fabs(again->format.peak - format.peak) > 1e-12 * format.peak)
        std::abort();
    return 0;
}
