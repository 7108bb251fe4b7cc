/*
 * Keeps one shared settings object, whose save just leaves a journal note.
 */
#include "DaxUserConfig.h"

#include "Journal.h"

DaxUserConfig* DaxUserConfig::GetInstance() {
    static DaxUserConfig instance;
    return &instance;
}

bool DaxUserConfig::SaveFile() {
    talvix::JournalNote("DaxUserConfig::SaveFile");
    return true;
}
