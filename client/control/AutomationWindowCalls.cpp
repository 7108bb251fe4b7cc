/*
 * Runs by name the calls that may keep a modal window open, and packs their HRESULT into a bus
 * reply. IsWindowCall tells which names belong here; RunWindowCall has a branch for each of them,
 * so a new name must be added in both places.
 */
#include "AutomationWindowCalls.h"

#include <cstring>

#include "GVariantArgs.h"
#include "HResult.h"
#include "HostMessageFunctions.h"

namespace talvix::automation {
namespace {

constexpr const char* kWindowCalls[] = {"BeginPortal", "BeginPortalTo", "BeginPortalExFrom", "SendMessageSimple"};

}  // namespace

bool IsWindowCall(const char* method) {
    for (const char* name : kWindowCalls)
        if (std::strcmp(method, name) == 0) return true;
    return false;
}

GVariant* RunWindowCall(const char* method, GVariant* arguments) {
    comlite::HRESULT hr = comlite::E_INVALIDARG;
    // Read on demand, because argument 0 is a number for the portal calls but text for
    // SendMessageSimple.
    const auto kind = [arguments] { return static_cast<int>(NumberArgument(arguments, 0)); };
    if (std::strcmp(method, "BeginPortal") == 0) {
        hr = BeginPortalNativeImpl(kind(), wxEmptyString);
    } else if (std::strcmp(method, "BeginPortalTo") == 0) {
        hr = BeginPortalNativeImpl(kind(), comlite::TextOf(TextArgument(arguments, 1)));
    } else if (std::strcmp(method, "BeginPortalExFrom") == 0) {
        hr = BeginPortalExFromImpl(kind(), comlite::TextOf(TextArgument(arguments, 1)),
                                   static_cast<int>(NumberArgument(arguments, 2)));
    } else if (std::strcmp(method, "SendMessageSimple") == 0) {
        SendMessageSimpleImpl(comlite::TextOf(TextArgument(arguments, 0)).wc_str(), FlagArgument(arguments, 1) ? 1 : 0);
        // SendMessageSimpleImpl's outcome is not passed on, so the reply is S_OK once it returns.
        hr = comlite::S_OK;
    }
    return g_variant_new("(i)", hr);
}

}  // namespace talvix::automation
