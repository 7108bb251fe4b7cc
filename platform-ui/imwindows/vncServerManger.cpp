/*
 * Releasing the assistance server writes a journal note and nothing more.
 */
#include "vncServerManger.h"

#include "Journal.h"

void vncServerManger::ReleaseServer() {
    talvix::JournalNote("vncServerManger::ReleaseServer");
}
