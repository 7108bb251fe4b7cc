/*
 * Reads and writes the keys of one section in an INI-style settings file. Each getter goes through
 * Lookup, which reads the whole file again and lets FindValue search it, so nothing is cached
 * between calls. Each setter ends in SetString, which refuses text that would break the line
 * format and applies SetValue to the file's text under UpdateFileLocked. Both directions share
 * Classify, so a written key is found by the same rules. Protected values pass through Protect
 * before writing and Reveal after reading.
 */
#include "ProfileConfig.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include <optional>
#include <vector>

#include "LockedFile.h"
#include "ProtectedText.h"

namespace {

void LogProblem(const std::string& text) { std::fprintf(stderr, "sipagent settings: %s\n", text.c_str()); }

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The sizes are compared first because strncasecmp looks at only that many characters; otherwise
// "Port" would match the start of "Ports".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

/// One line of the file as the profile functions see it.
struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section name or key
    std::string value;  // for keys: trimmed, outer quotes removed
};

// Sorts a raw line into section, key or other. " Port = 5060 " gives the key "Port" with the value
// "5060"; a line without "=" stays Other. Comment lines have no kind of their own: ";Port=1" is a
// key named ";Port", which does not match "Port".
Line Classify(const std::string& raw) {
    Line line;
    const std::string text = Trim(raw);
    if (!text.empty() && text.front() == '[') {
        line.kind = Line::Section;
        const size_t close = text.find(']');
        // In "[Audio]" the bracket is at 6, so 5 characters are taken from position 1. Without a
        // closing bracket the rest of the line is the name.
        line.name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    // Only the first "=" separates, so a value may contain more of them.
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return line;
    line.kind = Line::Key;
    line.name = Trim(text.substr(0, eq));
    line.value = Trim(text.substr(eq + 1));
    // One matching outer pair is removed after trimming, so blanks inside the quotes survive. The
    // size test keeps a lone quote from counting as its own partner.
    if (line.value.size() >= 2 && (line.value.front() == '"' || line.value.front() == '\'') &&
        line.value.back() == line.value.front())
        line.value = line.value.substr(1, line.value.size() - 2);
    return line;
}

/// Lines of a file without their line ends; a "\r" before "\n" goes too.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b". An empty text gives
    // no lines at all.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Finds the first key of that name in the first section of that name. Keys above any section
// header are never matched, and `*value` is left untouched when nothing is found.
bool FindValue(const std::string& text, const std::string& section, const std::string& key, std::string* value) {
    bool inSection = false;
    bool seenSection = false;
    for (const std::string& raw : SplitLines(text)) {
        const Line line = Classify(raw);
        if (line.kind == Line::Section) {
            if (seenSection && inSection) return false;  // only the first section of that name counts
            inSection = SameName(line.name, section);
            seenSection = seenSection || inSection;
        } else if (inSection && line.kind == Line::Key && SameName(line.name, key)) {
            *value = line.value;
            return true;
        }
    }
    return false;
}

/// `text` with the key set: its first line in the first section of that name
/// replaced, or a line added at the end of that section, or a new section.
std::string SetValue(const std::string& text, const std::string& section, const std::string& key,
                     const std::string& value) {
    std::vector<std::string> lines = SplitLines(text);
    const std::string entry = key + "=" + value;
    // sectionAt is -1 while the section has not been found, its line index once it has, and -2
    // when the key was replaced in place.
    long sectionAt = -1;
    long lastInSection = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line line = Classify(lines[i]);
        if (line.kind == Line::Section) {
            // The next header ends the section, so a later section of the same name is not
            // touched, just as FindValue does not read it.
            if (sectionAt >= 0) break;
            // Starting at the header itself lets an empty section take its first key directly
            // below it.
            if (SameName(line.name, section)) sectionAt = lastInSection = static_cast<long>(i);
        } else if (sectionAt >= 0) {
            if (line.kind == Line::Key && SameName(line.name, key)) {
                lines[i] = entry;
                sectionAt = -2;  // done
                break;
            }
            // Blank lines do not move the mark, so a new key lands before the gap that separates
            // sections. Adding y=2 to A in "[A]", "x=1", "", "[B]" leaves the mark at 1 and
            // inserts at 2, right after x=1.
            if (!Trim(lines[i]).empty()) lastInSection = static_cast<long>(i);
        }
    }
    if (sectionAt >= 0) {
        lines.insert(lines.begin() + lastInSection + 1, entry);
    } else if (sectionAt == -1) {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }
    // The file is rebuilt with "\n" after every line, so "\r\n" endings become "\n" and an
    // unfinished last line gets its end.
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace

ProfileConfig::ProfileConfig(std::string path, std::string section)
    : m_path(std::move(path)), m_section(std::move(section)) {}

// An unreadable file gives the same false as a missing key, so the getters fall back to their
// defaults in both cases.
bool ProfileConfig::Lookup(const std::string& key, std::string* value) const {
    std::string text;
    if (!talvix::ReadWholeFile(m_path, &text)) return false;
    return FindValue(text, m_section, key, value);
}

// True for a key with an empty value as well, which GetString alone cannot tell from a missing key
// with an empty default.
bool ProfileConfig::HasKey(const std::string& key) const {
    std::string value;
    return Lookup(key, &value);
}

std::string ProfileConfig::GetString(const std::string& key, const std::string& defaultValue) const {
    std::string value;
    return Lookup(key, &value) ? value : defaultValue;
}

// The default stands in only for a missing key. Text that is present goes through strtol, so
// "12ms" gives 12 and "abc" gives 0.
long ProfileConfig::GetInteger(const std::string& key, long defaultValue) const {
    std::string value;
    if (!Lookup(key, &value)) return defaultValue;
    return std::strtol(value.c_str(), nullptr, 10);
}

// The first letter decides, then the number: "yes" and "2" are true, "False" and "0" are false. A
// key that is present but empty is false even when the default is true.
bool ProfileConfig::GetBoolean(const std::string& key, bool defaultValue) const {
    std::string value;
    if (!Lookup(key, &value)) return defaultValue;
    if (value.empty()) return false;
    const char first = value.front();
    if (first == 'T' || first == 't' || first == 'Y' || first == 'y') return true;
    return std::strtol(value.c_str(), nullptr, 10) != 0;
}

bool ProfileConfig::SetString(const std::string& key, const std::string& value) {
    // Each refused character would make the line read back as something else. A line break would
    // start a new line, the key "a=b" would be read as "a", and a "]" would cut the section name
    // short.
    if (m_section.empty() || key.empty() || HasLineBreak(m_section) || HasLineBreak(key) || HasLineBreak(value) ||
        key.find('=') != std::string::npos || m_section.find(']') != std::string::npos) {
        LogProblem("refused to write [" + m_section + "] " + key + ": a name or the value does not fit on one line");
        return false;
    }
    std::string error;
    const bool ok = talvix::UpdateFileLocked(
        m_path,
        [&](std::string& text) {
            // Works on the text handed to the callback and not on an earlier read, so other keys
            // in it are carried over as they stand.
            text = SetValue(text, m_section, key, value);
            return true;
        },
        0600, &error);
    if (!ok) LogProblem("cannot write [" + m_section + "] " + key + ": " + error);
    return ok;
}

bool ProfileConfig::SetInteger(const std::string& key, long value) { return SetString(key, std::to_string(value)); }

// GetBoolean reads these words back: "True" by its first letter, "False" because strtol finds no
// number in it and gives 0.
bool ProfileConfig::SetBoolean(const std::string& key, bool value) { return SetString(key, value ? "True" : "False"); }

// Stores the sealed form of `plain`. When sealing fails, the old entry stays and the plain text is
// never written in its place. The log message names the key but not the value.
bool ProfileConfig::SetProtectedString(const std::string& key, const std::string& plain) {
    const std::optional<std::string> sealed = talvix::secrets::Protect(plain);
    if (!sealed) {
        LogProblem("cannot protect [" + m_section + "] " + key + ": the key file " + talvix::secrets::KeyFilePath() +
                   " cannot be read or made; nothing written");
        return false;
    }
    return SetString(key, *sealed);
}

std::string ProfileConfig::GetProtectedString(const std::string& key) const {
    // A failure is only logged, so the caller sees no error and receives whatever text Reveal
    // returned.
    const talvix::secrets::Revealed revealed = talvix::secrets::Reveal(GetString(key));
    if (revealed.status == talvix::secrets::RevealStatus::Failed)
        LogProblem("the protected value of [" + m_section + "] " + key +
                   " cannot be opened (changed, or protected with another key); it reads as empty");
    return revealed.text;
}
