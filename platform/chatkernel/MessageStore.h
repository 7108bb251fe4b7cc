#pragma once
// Where the IM core's received messages are recorded, as far as their
// acknowledgement to the server depends on it.
#include <cstdint>
#include <functional>

#include "StanzaAcks.h"

namespace chatkernel {

/// The message records, seen from the IM core (they live in a layer above
/// it). Unset, a message counts as stored once handled.
struct MessageStore {
    /// Runs `stored` with whether what was recorded so far is stored for
    /// good, once that is known (at once when nothing waits to be).
    std::function<void(std::function<void(bool stored)> stored)> afterStored;
    /// Stores for good what was recorded so far.
    std::function<void()> storeNow;
    /// Notes a delivery by its key; false when that key was noted before
    /// (the server delivered the same message again).
    std::function<bool(uint64_t key)> noteDelivery;
};

void SetMessageStore(MessageStore store);

/// A handled message's ticket is finished once its record is stored for
/// good; when the store failed it is dropped: never acknowledged, the server
/// keeps that message and those after it.
void FinishWhenStored(StanzaTicket ticket);
/// Stores for good what was recorded so far (the stream is about to end).
void StoreRecordedMessages();
/// Whether a delivery with `key` was noted before; notes it.
bool DeliveredBefore(uint64_t key);

}  // namespace chatkernel
