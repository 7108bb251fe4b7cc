#pragma once
// A line-per-step journal that tests switch on with $TALVIX_JOURNAL.
#include <string>

namespace talvix {

/// Appends `line` and a newline to the file named by $TALVIX_JOURNAL, in one
/// write, so several processes and threads may share the file. Does nothing
/// when the variable is unset or the file cannot be opened.
void JournalNote(const std::string& line);

}  // namespace talvix
