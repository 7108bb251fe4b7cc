/*
 * Turns a method name and a bus argument tuple into a call on ITalvixClient, and the outcome into
 * a reply tuple. CallClientMethod looks the name up in one shared table, whose entry unpacks the
 * arguments by position, makes the call and packs the result code with the out value, if there is
 * one. Nothing is kept between calls except the table. The server's OnObjectCall comes here last,
 * after it has taken out state checks and window calls.
 */
#include "AutomationMethods.h"

#include <functional>
#include <map>
#include <string>

#include "GVariantArgs.h"

namespace talvix::automation {
namespace {

using comlite::BStr;
using comlite::HRESULT;
using comlite::ITalvixClient;
using Method = std::function<GVariant*(ITalvixClient&, GVariant*)>;

GVariant* Reply(HRESULT hr) { return g_variant_new("(i)", hr); }
// The "i" format reads a 32-bit integer from the variable arguments, while long may have 64 bits,
// hence the cast; a larger value would lose its upper bits.
GVariant* Reply(HRESULT hr, long out) { return g_variant_new("(ii)", hr, static_cast<gint32>(out)); }
// The "@" makes g_variant_new take the (bs) value TextValue built as it is, instead of reading a
// boolean and a string from the arguments.
GVariant* Reply(HRESULT hr, const BStr& out) { return g_variant_new("(i@(bs))", hr, TextValue(out)); }

BStr T(GVariant* a, gsize i) { return TextArgument(a, i); }
long N(GVariant* a, gsize i) { return NumberArgument(a, i); }

// Methods with one text in and a number out, by far the most common shape.
Method TextToNumber(HRESULT (ITalvixClient::*call)(const BStr&, long*)) {
    return [call](ITalvixClient& c, GVariant* a) {
        // The number is sent whatever the result code says, so it starts at 0: a call that fails
        // without setting it still answers a defined value, such as (hr, 0).
        long out = 0;
        const HRESULT hr = (c.*call)(T(a, 0), &out);
        return Reply(hr, out);
    };
}

Method NoneToText(HRESULT (ITalvixClient::*call)(BStr*)) {
    return [call](ITalvixClient& c, GVariant*) {
        BStr out;
        const HRESULT hr = (c.*call)(&out);
        return Reply(hr, out);
    };
}

const std::map<std::string, Method>& Methods() {
    // Built on the first call and shared by all client objects. The entries hold no client, since
    // each gets it as a parameter.
    static const std::map<std::string, Method> methods = {
        {"Login",
         [](ITalvixClient& c, GVariant* a) {
             long out = 0;
             const HRESULT hr = c.Login(T(a, 0), T(a, 1), N(a, 2), &out);
             return Reply(hr, out);
         }},
        {"Quit",
         [](ITalvixClient& c, GVariant* a) {
             long out = 0;
             // This can run while a modal window's loop is on the stack, because SafeInsideLoops
             // lets Quit past the waiting queue.
             const HRESULT hr = c.Quit(N(a, 0), &out);
             return Reply(hr, out);
         }},
        {"ShowMainFrame", [](ITalvixClient& c, GVariant* a) { return Reply(c.ShowMainFrame(N(a, 0))); }},
        {"SetServer", [](ITalvixClient& c, GVariant* a) { return Reply(c.SetServer(T(a, 0), N(a, 1))); }},
        {"OpenChat", TextToNumber(&ITalvixClient::OpenChat)},
        {"CloseChat", TextToNumber(&ITalvixClient::CloseChat)},
        {"ControlChatWindow", TextToNumber(&ITalvixClient::ControlChatWindow)},
        {"SetProxy", [](ITalvixClient& c, GVariant* a) { return Reply(c.SetProxy(T(a, 0))); }},
        {"ControlMainWindow", TextToNumber(&ITalvixClient::ControlMainWindow)},
        {"SendMessage", TextToNumber(&ITalvixClient::SendMessage)},
        {"IsLoggedIn",
         [](ITalvixClient& c, GVariant*) {
             long out = 0;
             const HRESULT hr = c.IsLoggedIn(&out);
             return Reply(hr, out);
         }},
        {"BeginPortal", [](ITalvixClient& c, GVariant* a) { return Reply(c.BeginPortal(N(a, 0))); }},
        {"BeginPortalTo", [](ITalvixClient& c, GVariant* a) { return Reply(c.BeginPortalTo(N(a, 0), T(a, 1))); }},
        {"AddMessageType", TextToNumber(&ITalvixClient::AddMessageType)},
        {"DeleteMessageType", [](ITalvixClient& c, GVariant* a) { return Reply(c.DeleteMessageType(T(a, 0))); }},
        {"CheckFileExists", TextToNumber(&ITalvixClient::CheckFileExists)},
        {"GetMyName", NoneToText(&ITalvixClient::GetMyName)},
        {"BeginPortalExFrom",
         [](ITalvixClient& c, GVariant* a) { return Reply(c.BeginPortalExFrom(N(a, 0), T(a, 1), N(a, 2))); }},
        {"SendMessageSimple",
         [](ITalvixClient& c, GVariant* a) { return Reply(c.SendMessageSimple(T(a, 0), FlagArgument(a, 1))); }},
        {"SendMessageTo",
         [](ITalvixClient& c, GVariant* a) {
             return Reply(c.SendMessageTo(T(a, 0), FlagArgument(a, 1), T(a, 2)));
         }},
        {"SendBroadcastTo", [](ITalvixClient& c, GVariant* a) { return Reply(c.SendBroadcastTo(T(a, 0), T(a, 1))); }},
        {"ShowMessageHistory",
         [](ITalvixClient& c, GVariant* a) { return Reply(c.ShowMessageHistory(T(a, 0), T(a, 1), T(a, 2))); }},
        {"GetBatchState",
         [](ITalvixClient& c, GVariant* a) {
             BStr out;
             const HRESULT hr = c.GetBatchState(T(a, 0), &out);
             return Reply(hr, out);
         }},
        {"GetBrowserCtrl",
         [](ITalvixClient& c, GVariant* a) {
             wxString control;
             const HRESULT hr = c.GetBrowserCtrl(T(a, 0), &control);
             // "/" stands for no object.
             const wxScopedCharBuffer path = control.utf8_str();
             // The "o" format accepts valid object paths only, so the text is checked before it is
             // packed. An empty one becomes "/", whereas "/org/talvix/Client/3_b1" goes out
             // unchanged; the result code stays as it was in both cases.
             const bool valid = !control.empty() && g_variant_is_object_path(path.data());
             return g_variant_new("(io)", hr, valid ? path.data() : "/");
         }},
        {"GetPasswordMd5", NoneToText(&ITalvixClient::GetPasswordMd5)},
        {"GetRealURL",
         [](ITalvixClient& c, GVariant* a) {
             BStr out;
             const HRESULT hr = c.GetRealURL(T(a, 0), &out);
             return Reply(hr, out);
         }},
        {"GetUserName", NoneToText(&ITalvixClient::GetUserName)},
        {"GetPassword", NoneToText(&ITalvixClient::GetPassword)},
    };
    return methods;
}

}  // namespace

// The method name must not be null, as the lookup makes a std::string of it.
GVariant* CallClientMethod(ITalvixClient& client, const char* method, GVariant* arguments) {
    const auto found = Methods().find(method);
    // Null tells OnObjectCall to answer with the unknown-method error; the client has not been
    // touched by then.
    if (found == Methods().end()) return nullptr;
    // The reply is a floating reference, which g_dbus_method_invocation_return_value takes over.
    // The client must outlive this call: the server marks its object busy meanwhile, so a release
    // that arrives during it is put off.
    return found->second(client, arguments);
}

}  // namespace talvix::automation
