/*
 * Provides one shared instance, whose Release writes a line to the journal.
 */
#include "OuterLinkerManager.h"

#include "Journal.h"

OuterLinkerManager* OuterLinkerManager::GetInstance() {
    static OuterLinkerManager instance;
    return &instance;
}

void OuterLinkerManager::Release() {
    talvix::JournalNote("OuterLinkerManager::Release");
}
