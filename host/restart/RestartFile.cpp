/*
 * Turns the text of the restart hand-over file into a pid and a program path, or into nothing.
 * ParseRestartFile walks the lines, tracks the current section and stops at the first matching
 * key. That key's value goes through Trim, Unescape and ParseCommandValue in this order, because
 * the last step expects quotes that are no longer escaped. The code works on text alone and does
 * not check that the process or the program exists.
 */
#include "RestartFile.h"

#include <cctype>
#include <climits>

namespace talvix::restart {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The ini writer escapes backslashes, quotes and control characters, and
// quotes a value that starts with a space or a quote.
std::string Unescape(std::string_view value) {
    // The outer pair goes before escapes are decoded, so an escaped quote inside stays part of the
    // text. A value such as 42 \"/opt/app\" starts with a digit and keeps all its characters here.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out.push_back(value[i]);
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case '\\':
            case '"': out.push_back(next); break;
            default:
                out.push_back('\\');
                out.push_back(next);
                break;
        }
    }
    return out;
}

}  // namespace

std::optional<RestartCommand> ParseCommandValue(std::string_view value) {
    size_t i = 0;
    long pid = 0;
    while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
        // Tested before the multiplication, so the product cannot overflow: the limit is
        // 214748363, which makes 2147483639 the largest pid accepted.
        if (pid > (INT_MAX - 9) / 10) return std::nullopt;  // pids fit an int
        pid = pid * 10 + (value[i] - '0');
        ++i;
    }
    if (i == 0 || pid <= 0) return std::nullopt;
    const size_t afterPid = i;
    while (i < value.size() && value[i] == ' ') ++i;
    if (i == afterPid || i >= value.size() || value[i] != '"') return std::nullopt;
    // The next quote must be the last character, so a path that itself contains a quote is
    // refused.
    const size_t close = value.find('"', i + 1);
    if (close == std::string_view::npos || close + 1 != value.size()) return std::nullopt;
    std::string program(value.substr(i + 1, close - i - 1));
    if (program.empty() || program.front() != '/' || program.size() >= PATH_MAX) return std::nullopt;
    // Unescape may have turned \n or \r in the file into real line breaks, so the decoded path is
    // checked.
    for (const char c : program)
        if (c == '\0' || c == '\n' || c == '\r') return std::nullopt;
    return RestartCommand{pid, std::move(program)};
}

std::optional<RestartCommand> ParseRestartFile(std::string_view text) {
    if (text.size() > kMaxRestartFileSize) return std::nullopt;
    std::string section;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            section = std::string(Trim(line.substr(1, close - 1)));
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (section != "restart" || Trim(line.substr(0, equals)) != "command") continue;
        // The first command key in the section decides: if its value is malformed the result is
        // empty, and later ones are not tried.
        return ParseCommandValue(Unescape(Trim(line.substr(equals + 1))));
    }
    return std::nullopt;
}

}  // namespace talvix::restart
