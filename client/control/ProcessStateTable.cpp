#include "ProcessStateTable.h"

#include <string>

#include "Journal.h"

void SetAppStop(unsigned long pid) {
    // Seam: the table file; until it exists the call is only recorded.
    talvix::JournalNote("SetAppStop " + std::to_string(pid));
}
