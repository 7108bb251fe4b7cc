/*
 * Builds a shortcut item by storing the caller's values in its fields.
 */
#include "ShortCutItem.h"

ShortCutItem::ShortCutItem(int id, long order, const wxString& key, const wxString& label, const wxBitmap& bitmap)
    : m_id(id), m_order(order), m_key(key), m_label(label), m_bitmap(bitmap) {}

ShortCutItem::~ShortCutItem() = default;
