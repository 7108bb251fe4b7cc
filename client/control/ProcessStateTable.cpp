#include "ProcessStateTable.h"

#include <string>

#include "Journal.h"

// Seams: the table file; until it exists the calls are only recorded.
void SetAppStart(unsigned long pid) { talvix::JournalNote("SetAppStart " + std::to_string(pid)); }

void SetAppStop(unsigned long pid) { talvix::JournalNote("SetAppStop " + std::to_string(pid)); }
