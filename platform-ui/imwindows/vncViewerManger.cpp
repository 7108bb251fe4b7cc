/*
 * Releasing the assistance viewer writes a journal note and nothing more.
 */
#include "vncViewerManger.h"

#include "Journal.h"

void vncViewerManger::ReleaseClient() {
    talvix::JournalNote("vncViewerManger::ReleaseClient");
}
