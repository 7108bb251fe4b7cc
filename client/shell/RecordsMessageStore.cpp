/*
 * Fills a MessageStore with three callbacks onto the message records. Each looks the record
 * manager up when it is called and keeps no pointer, so the store can be built before the manager
 * exists.
 */
#include "RecordsMessageStore.h"

#include "DaxRecordManager.h"

chatkernel::MessageStore RecordsMessageStore() {
    chatkernel::MessageStore store;
    store.afterStored = [](std::function<void(bool)> stored) {
        if (DaxRecordManager* records = DaxRecordManager::Find())
            records->AfterCommit(std::move(stored));
        else
            stored(false);  // no records: nothing is stored, nothing acknowledged
    };
    store.storeNow = [] {
        if (DaxRecordManager* records = DaxRecordManager::Find()) records->CommitBatch();
    };
    store.noteDelivery = [](uint64_t key) {
        DaxRecordManager* records = DaxRecordManager::Find();
        // Without records the answer is true, and no key is kept.
        return !records || records->NoteDelivery(key);
    };
    return store;
}
