#pragma once
// Methods of the client's interface that may open a modal window (a pick of
// people, a file dialog): the server runs them after the call's dispatch,
// never inside it, and answers once the window is done.
#include <gio/gio.h>

namespace talvix::automation {

bool IsWindowCall(const char* method);
/// Runs window call `method` with its bus arguments; the floating reply.
/// Needs no automation object: none is on the stack while the window is up.
GVariant* RunWindowCall(const char* method, GVariant* arguments);

}  // namespace talvix::automation
