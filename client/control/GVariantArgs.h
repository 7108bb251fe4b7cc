#pragma once
// Automation arguments and results as they travel on the bus: a text is
// "(bs)" (false: null text), a number "i", a flag "b".
#include <gio/gio.h>

#include <BStr.h>

namespace talvix::automation {

/// A floating "(bs)" value.
GVariant* TextValue(const comlite::BStr& text);

/// Child `index` of the tuple `arguments`, read as text, number or flag.
comlite::BStr TextArgument(GVariant* arguments, gsize index);
long NumberArgument(GVariant* arguments, gsize index);
bool FlagArgument(GVariant* arguments, gsize index);

}  // namespace talvix::automation
