#pragma once
// Automation arguments and results as they travel on the bus: a text is
// "(bs)" (false: null text), a number "i", a flag "b".
#include <string>

#include <gio/gio.h>

#include <BStr.h>

namespace talvix::automation {

/// `text` as valid UTF-8 up to its first NUL; non-characters become U+FFFD.
std::string BusText(const wxString& text);
std::string BusText(const wchar_t* text, std::size_t length);

/// A floating "(bs)" value.
GVariant* TextValue(const comlite::BStr& text);
/// The same for `length` wide characters at `text` (null: a null text).
GVariant* TextValue(const wchar_t* text, std::size_t length);

/// Child `index` of the tuple `arguments`, read as text, number or flag.
comlite::BStr TextArgument(GVariant* arguments, gsize index);
long NumberArgument(GVariant* arguments, gsize index);
bool FlagArgument(GVariant* arguments, gsize index);

}  // namespace talvix::automation
