#pragma once
// Conversions between Lua values and the client's wx values, as the
// client's scripts expect them: texts only from strings, integers only from
// whole numbers (wrapped to 32 bits), arrays read from items 1..n until nil.
// None of these raises a Lua error.
#include <cstdint>
#include <optional>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

struct lua_State;

namespace luahost {

/// The text of a string at `index`; nothing for any other type (numbers too).
/// Bytes that are not UTF-8 are taken one by one as Latin-1.
std::optional<wxString> TextAt(lua_State* L, int index);
/// A whole number at `index` wrapped to a signed 32-bit integer; nothing for
/// fractions, infinities, NaN and other types.
std::optional<int32_t> IntegerAt(lua_State* L, int index);
/// A boolean, or a whole number (0 is false); nothing for other types.
std::optional<bool> BooleanAt(lua_State* L, int index);
/// Items 1..n of a table until the first nil, each a text; nothing when the
/// value is no table or an item is no string.
std::optional<wxArrayString> TextArrayAt(lua_State* L, int index);
/// Items 1..n of a table until the first nil, each an integer as IntegerAt.
std::optional<wxArrayInt> IntegerArrayAt(lua_State* L, int index);

/// Pushes `text` as a UTF-8 string.
void PushText(lua_State* L, const wxString& text);
/// Pushes `value` as a Lua number.
void PushInteger(lua_State* L, int32_t value);

/// The 32-bit two's-complement wrap of a whole number.
int32_t WrapToInt32(double whole);

}  // namespace luahost
