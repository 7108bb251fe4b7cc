/*
 * Holds one process-wide set of store callbacks and lets a stanza's ticket wait on them; each
 * callback may be unset.
 */
#include "MessageStore.h"

#include <memory>

namespace chatkernel {

namespace {
MessageStore& Store() {
    static MessageStore store;
    return store;
}
}  // namespace

void SetMessageStore(MessageStore store) { Store() = std::move(store); }

void FinishWhenStored(StanzaTicket ticket) {
    if (!ticket) return;
    if (!Store().afterStored) {
        ticket.Finish();
        return;
    }
    // std::function needs a copyable callable, so the copies share one ticket. If storing failed,
    // it goes unfinished with the last copy.
    auto waiting = std::make_shared<StanzaTicket>(std::move(ticket));
    Store().afterStored([waiting](bool stored) {
        if (stored) waiting->Finish();
    });
}

void StoreRecordedMessages() {
    if (Store().storeNow) Store().storeNow();
}

// noteDelivery returns true for a new key, hence the negation; without it nothing counts as a
// repeat.
bool DeliveredBefore(uint64_t key) { return Store().noteDelivery && !Store().noteDelivery(key); }

}  // namespace chatkernel
