#pragma once
// The message records as the IM core's message store.
#include "MessageStore.h"

/// Finishes received messages once the records' batch holding them is
/// committed, and keeps their delivery keys with the records.
chatkernel::MessageStore RecordsMessageStore();
