/*
 * Fills a tab record; the tip arrives by value and is moved in.
 */
#include "tabattr.h"

#include <utility>

tabattr::tabattr(const wxString& key_, int index_, wxString tip_, bool systab_)
    : m_index(index_), m_key(key_), m_tip(std::move(tip_)), m_systab(systab_) {}

tabattr::~tabattr() = default;
