/*
 * Gives Lua scripts C functions for sending text, reading account and server details, opening a
 * browser window, labelling the main panel, looking up addresses and doing 32-bit arithmetic on
 * bits. Each one reads its arguments from the Lua stack, counted from 1, calls into the client,
 * pushes at most one result and returns how many it pushed. Some report a bad argument by throwing
 * ScriptError, so RegisterScriptFunctions hands them to the host wrapped in Guarded, never bare.
 */
#include "ScriptFunctions.h"

#include <cstdint>

#include <lua.hpp>

#include "AutomationSignIn.h"
#include "ChatHelpers.h"
#include "CoreRequests.h"
#include "DAXCframe.h"
#include "DaxAppProxy.h"
#include "DaxFrmMain.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "LuaHost.h"
#include "LuaValues.h"
#include "MyWebManager.h"
#include "ShowBrowserFrame.h"

using luahost::IntegerAt;
using luahost::PushInteger;
using luahost::PushText;
using luahost::ScriptError;
using luahost::TextAt;

namespace {

// Functions that read every argument passed raise a script error for an
// argument of the wrong type; the others take a default instead.

wxString CheckedText(lua_State* L, int index) {
    // The test is for a missing value, not for empty text: an empty string passes.
    auto text = TextAt(L, index);
    if (!text) throw ScriptError("bad argument: text expected");
    return *text;
}

int32_t CheckedInteger(lua_State* L, int index) {
    auto number = IntegerAt(L, index);
    if (!number) throw ScriptError("bad argument: integer expected");
    return *number;
}

// An absent argument and one of the wrong type are treated alike, and neither raises an error.
wxString TextOr(lua_State* L, int index, const wxString& fallback) { return TextAt(L, index).value_or(fallback); }

int TalStringSend(lua_State* L) {
    wxString last;
    // Every argument is checked but only the last is kept: ("a", "b") sends "b", and a bad
    // argument in any place raises before anything is sent.
    for (int i = 1; i <= lua_gettop(L); ++i) last = CheckedText(L, i);
    // No arguments, or an empty last one, answer 0 without sending.
    PushInteger(L, last.empty() ? 0 : talStringSend(last));
    return 1;
}

int GetMyJid(lua_State* L) {
    PushText(L, GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()));
    return 1;
}

int GetServerName(lua_State* L) {
    PushText(L, DaxJabber::GetInstance()->GetServername());
    return 1;
}

int NewPacketId(lua_State* L) {
    PushText(L, GenRanFileTransId());
    return 1;
}

/// (width, height) when both are above 0, else the default size.
wxSize SizeOrDefault(int32_t width, int32_t height) {
    // One unusable side discards both: (800, 0) gives the default size, not a width of 800.
    return width > 0 && height > 0 ? wxSize(width, height) : wxDefaultSize;
}

int ShowBrowserFrameFunction(lua_State* L) {
    const int count = lua_gettop(L);
    wxString title, address;
    int32_t numbers[5] = {0, 0, 0, 0, 0};  // width, height, second width, second height, option
    if (count >= 1) title = CheckedText(L, 1);
    if (count >= 2) address = CheckedText(L, 2);
    // Argument 3 fills slot 0 and argument 7 fills slot 4; later ones are ignored and missing ones
    // stay 0. A call with title, address, 800, 600 thus gets an 800 by 600 first size, a default
    // second size and option 0.
    for (int i = 3; i <= count && i <= 7; ++i) numbers[i - 3] = CheckedInteger(L, i);
    // Without an address no window opens, though the arguments passed have still been checked.
    if (!address.empty())
        ShowBrowserFrame(title, address, SizeOrDefault(numbers[0], numbers[1]), SizeOrDefault(numbers[2], numbers[3]),
                         numbers[4]);
    return 0;
}

/// The main panel through the host's top frame; null when any link is missing.
DaxFrmMain* MainPanel() {
    DaxAppProxy* app = GetDaxApp();
    // The cast gives null when the top frame is of another class, and the null then runs through
    // the remaining links.
    auto* top = app ? dynamic_cast<DaxMainFrame*>(app->GetTopFrame()) : nullptr;
    DAXCframe* window = top ? top->GetMainFrame() : nullptr;
    return window ? window->GetFrmMain() : nullptr;
}

int SetFrameHeadLable(lua_State* L) {
    const int32_t id = IntegerAt(L, 1).value_or(0);
    const wxString text = TextOr(L, 2, wxEmptyString);
    // With no panel the call is dropped; the script gets no value in either case, so it cannot
    // tell.
    if (DaxFrmMain* panel = MainPanel()) panel->OnSetLableValue(id, text);
    return 0;
}

int GetRealUrl(lua_State* L) {
    PushText(L, MyWebManager::GetInstance()->GetRealURL(TextOr(L, 1, wxEmptyString)));
    return 1;
}

int GetUserName(lua_State* L) {
    PushText(L, DaxJabberJob::GetInstance()->GetUserNameW());
    return 1;
}

int GetPassword(lua_State* L) {
    // Only where the deployment lets outside callers read it.
    PushText(L, GetRevealPassword() ? DaxJabberJob::GetInstance()->GetMyPassWord() : wxString());
    return 1;
}

int GetUrl(lua_State* L) {
    PushText(L, MyWebManager::GetInstance()->GetURL(TextOr(L, 1, wxEmptyString), wxEmptyString, wxEmptyString,
                                                    wxEmptyString));
    return 1;
}

/// Pushes `shift(value, count modulo 32)` when both arguments are integers;
/// otherwise the script receives no value.
template <class Shift>
int ShiftBits(lua_State* L, Shift shift) {
    const auto value = IntegerAt(L, 1);
    const auto count = IntegerAt(L, 2);
    if (!value || !count) return 0;
    // The mask keeps the count within 0 to 31, because shifting a 32-bit value by 32 or more is
    // undefined in C++. A count of 33 acts as 1, and -1 acts as 31.
    PushInteger(L, shift(*value, static_cast<uint32_t>(*count) & 31));
    return 1;
}

// Shifting -8 by 1 gives -4, and -1 stays -1 for any count.
int BitRShift(lua_State* L) {
    // Arithmetic: the sign is copied in.
    return ShiftBits(L, [](int32_t value, uint32_t by) { return static_cast<int32_t>(value >> by); });
}

int BitLShift(lua_State* L) {
    // Bits above bit 31 are dropped.
    return ShiftBits(L, [](int32_t value, uint32_t by) {
        // The shift is done unsigned so that bits can move into or past the sign bit without
        // signed overflow: 1 by 31 gives -2147483648, and 1073741825 by 2 gives 4.
        return static_cast<int32_t>(static_cast<uint32_t>(value) << by);
    });
}

// Takes any number of arguments and skips those that are not integers, so (1, "x", 4) gives 5 and
// an empty call gives 0. A result with bit 31 set comes back negative.
int BitOR(lua_State* L) {
    uint32_t bits = 0;
    for (int i = 1; i <= lua_gettop(L); ++i) {
        if (auto value = IntegerAt(L, i)) bits |= static_cast<uint32_t>(*value);
    }
    PushInteger(L, static_cast<int32_t>(bits));
    return 1;
}

}  // namespace

void RegisterScriptFunctions(luahost::LuaHost& host) {
    using luahost::Guarded;
    // These strings are the names scripts call, so changing one breaks the scripts that use it.
    host.RegisterFunction("TalStringSend", Guarded<TalStringSend>);
    host.RegisterFunction("GetMyJid", Guarded<GetMyJid>);
    host.RegisterFunction("GetServerName", Guarded<GetServerName>);
    host.RegisterFunction("NewPacketId", Guarded<NewPacketId>);
    // The C++ name differs from the script's because ShowBrowserFrame is already the client
    // function it calls.
    host.RegisterFunction("ShowBrowserFrame", Guarded<ShowBrowserFrameFunction>);
    host.RegisterFunction("SetFrameHeadLable", Guarded<SetFrameHeadLable>);
    host.RegisterFunction("GetRealUrl", Guarded<GetRealUrl>);
    host.RegisterFunction("GetUserName", Guarded<GetUserName>);
    host.RegisterFunction("GetPassword", Guarded<GetPassword>);
    host.RegisterFunction("GetUrl", Guarded<GetUrl>);
    host.RegisterFunction("BitRShift", Guarded<BitRShift>);
    host.RegisterFunction("BitLShift", Guarded<BitLShift>);
    host.RegisterFunction("BitOR", Guarded<BitOR>);
}
