/*
 * Stores a shortcut's key and order index as given, without checks.
 */
#include "shortcutattr.h"

shortcutattr::shortcutattr(const wxString& key_, int index_) : m_key(key_), m_index(index_) {}

shortcutattr::~shortcutattr() = default;
