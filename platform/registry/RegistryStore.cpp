/*
 * Keeps registry values in an ini-style text file, looked up and edited line by line. Reading
 * loads the whole file and scans for the key's section, then for the value. Writing checks its
 * arguments, then edits the text inside the callback given to UpdateFileLocked, replacing the
 * value's line or inserting a new one. Both directions share the same line splitting and matching
 * helpers, so what is written can be found again by the same rules.
 */
#include "RegistryStore.h"

#include "AppFolder.h"
#include "LockedFile.h"

#include <vector>

namespace talvix {

namespace {

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Accepts LF and CRLF endings. A final newline adds no empty last line, but blank lines inside the
// text are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The match is exact: a space after the closing bracket makes it an ordinary line. "[]" is a
// section with an empty name.
bool IsSection(const std::string& line, std::string* name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    *name = line.substr(1, line.size() - 2);
    return true;
}

/// Whether `line` is "name=..." for exactly `name`.
bool IsValueLine(const std::string& line, const std::string& name)
{
    return line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=';
}

// Ends each line with LF, so a rewrite turns CRLF into LF and gives an unterminated last line its
// newline.
std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

}  // namespace

std::string RegistryStorePath()
{
    return ApplicationFolder() + "/registry.ini";
}

// The first match wins. Each header sets `inKey` anew, so a section that occurs twice is searched
// in both places. The value is all that follows the first "=" after the name: "A=b=c" gives "b=c"
// for "A".
bool FindRegistryValue(const std::string& text, const std::string& key, const std::string& name,
                       std::string* value)
{
    value->clear();
    if (name.empty())
        return false;
    bool inKey = false;
    for (const auto& line : SplitLines(text)) {
        std::string section;
        if (IsSection(line, &section)) {
            inKey = section == key;
            continue;
        }
        if (inKey && IsValueLine(line, name)) {
            *value = line.substr(name.size() + 1);
            return true;
        }
    }
    return false;
}

bool ReadRegistryValue(const std::string& key, const std::string& name, std::string* value)
{
    std::string text;
    // Cleared here too, since a failed file read returns before FindRegistryValue can do it.
    value->clear();
    if (!ReadWholeFile(RegistryStorePath(), &text))
        return false;
    return FindRegistryValue(text, key, name, value);
}

bool WriteRegistryValue(const std::string& key, const std::string& name, const std::string& value,
                        std::string* error)
{
    // These inputs would not read back as written. Name "a=b" with value "c" would be found as "a"
    // holding "b=c", and a line break in a value could start a new section.
    if (key.empty() || name.empty() || HasLineBreak(key) || HasLineBreak(name) || HasLineBreak(value) ||
        name.find('=') != std::string::npos || name.front() == '[' || name.front() == ';') {
        if (error)
            *error = "refused: a line break, an empty name or a name the store cannot hold";
        return false;
    }
    if (PrivateApplicationFolder().empty()) {
        if (error)
            *error = "no application folder";
        return false;
    }
    const std::string entry = name + "=" + value;
    return UpdateFileLocked(
        RegistryStorePath(),
        [&](std::string& text) {
            std::vector<std::string> lines = SplitLines(text);
            bool inKey = false;
            size_t keyEnd = lines.size();
            bool keyFound = false;
            for (size_t i = 0; i < lines.size(); ++i) {
                std::string section;
                if (IsSection(lines[i], &section)) {
                    // The next header ends the key's section, so a new entry must go in above it.
                    if (inKey) {
                        keyEnd = i;
                        break;
                    }
                    inKey = section == key;
                    keyFound = keyFound || inKey;
                    continue;
                }
                if (inKey && IsValueLine(lines[i], name)) {
                    lines[i] = entry;
                    text = JoinLines(lines);
                    return true;
                }
            }
            if (!keyFound) {
                // `keyEnd` moves past the new header; otherwise the entry would land above it, in
                // the preceding section.
                lines.push_back("[" + key + "]");
                keyEnd = lines.size();
            }
            // After the key's last value line, before any blank lines ending it.
            while (keyEnd > 0 && lines[keyEnd - 1].empty())
                --keyEnd;
            // For "[K]", "a=1", "", "[M]" and a new "b=2" under K, `keyEnd` starts at 3 and backs
            // up to 2, so the entry follows "a=1" and the blank line still separates the sections.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(keyEnd), entry);
            text = JoinLines(lines);
            return true;
        },
        0600, error);
}

}  // namespace talvix
