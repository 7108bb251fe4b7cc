/*
 * Reads Lua stack slots into wx values and pushes wx values back. Each reader tests the slot's
 * type first and answers with an empty optional on a mismatch, so Lua's own coercion between
 * strings and numbers does not come into play. The array readers share one template, which runs a
 * single-value reader on each item and leaves the stack as high as it found it.
 */
#include "LuaValues.h"

#include <cmath>

#include <lua.hpp>

namespace luahost {

std::optional<wxString> TextAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    wxString text = wxString::FromUTF8(bytes, length);
    // Text that is not UTF-8 keeps its bytes rather than turning empty.
    if (text.empty() && length > 0) text = wxString::From8BitData(bytes, length);
    return text;
}

int32_t WrapToInt32(double whole) {
    const double modulus = 4294967296.0;
    double wrapped = std::fmod(whole, modulus);
    // fmod keeps the sign of its argument, so a negative remainder is moved up by the modulus
    // before the unsigned cast: -1 becomes 4294967295, which the signed cast turns into -1 again.
    if (wrapped < 0) wrapped += modulus;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

std::optional<int32_t> IntegerAt(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
    const double value = lua_tonumber(L, index);
    if (!std::isfinite(value) || std::floor(value) != value) return std::nullopt;
    return WrapToInt32(value);
}

std::optional<bool> BooleanAt(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) != 0;
    if (auto number = IntegerAt(L, index)) return *number != 0;
    return std::nullopt;
}

namespace {
/// Reads items 1..n of the table at `index` until nil with `item`; raw reads,
/// so no metamethod of the script runs.
template <class Array, class Read>
std::optional<Array> ArrayAt(lua_State* L, int index, Read item) {
    if (lua_type(L, index) != LUA_TTABLE) return std::nullopt;
    // A negative index counts from the top and would point elsewhere once an item is pushed, so it
    // is made absolute: with 3 values on the stack, -1 becomes 3. Pseudo-indices stay as they are.
    const int table = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    Array out;
    if (!lua_checkstack(L, 1)) return std::nullopt;
    for (int i = 1;; ++i) {
        lua_rawgeti(L, table, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return out;
        }
        auto value = item(L, -1);
        lua_pop(L, 1);
        if (!value) return std::nullopt;
        out.Add(*value);
    }
}
}  // namespace

std::optional<wxArrayString> TextArrayAt(lua_State* L, int index) {
    return ArrayAt<wxArrayString>(L, index, TextAt);
}

std::optional<wxArrayInt> IntegerArrayAt(lua_State* L, int index) {
    return ArrayAt<wxArrayInt>(L, index, IntegerAt);
}

void PushText(lua_State* L, const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    lua_pushlstring(L, utf8.data(), utf8.length());
}

void PushInteger(lua_State* L, int32_t value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }

}  // namespace luahost
