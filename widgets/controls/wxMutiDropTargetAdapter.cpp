/*
 * Lets one drop target accept several data formats by placing a composite data object in front of
 * the registered ones. A drop arrives through OnData, whose GetData call fills the composite;
 * SetData there picks the matching object and remembers it in m_current, which then goes to
 * OnDropData.
 */
#include "wxMutiDropTargetAdapter.h"

void wxMutiDropObjectAdapter::RegisterObject(wxDataObject* object) {
    if (object) m_objects.emplace_back(object);
}

wxDataObject* wxMutiDropObjectAdapter::Find(const wxDataFormat& format) const {
    for (const auto& object : m_objects)
        if (object->IsSupported(format, Get)) return object.get();
    return nullptr;
}

wxDataFormat wxMutiDropObjectAdapter::GetPreferredFormat(Direction dir) const {
    return m_current ? m_current->GetPreferredFormat(dir) : wxDataFormat();  // invalid
}

size_t wxMutiDropObjectAdapter::GetFormatCount(Direction dir) const {
    size_t count = 0;
    for (const auto& object : m_objects) count += object->GetFormatCount(dir);
    return count;
}

void wxMutiDropObjectAdapter::GetAllFormats(wxDataFormat* formats, Direction dir) const {
    for (const auto& object : m_objects) {
        // Each object writes its formats behind those of the one before: with 2 and 1 formats they
        // start at slots 0 and 2. The caller's array needs GetFormatCount(dir) slots.
        object->GetAllFormats(formats, dir);
        formats += object->GetFormatCount(dir);
    }
}

size_t wxMutiDropObjectAdapter::GetDataSize(const wxDataFormat& format) const {
    wxDataObject* object = Find(format);
    return object ? object->GetDataSize(format) : 0;
}

bool wxMutiDropObjectAdapter::GetDataHere(const wxDataFormat& format, void* buffer) const {
    wxDataObject* object = Find(format);
    return object && object->GetDataHere(format, buffer);
}

bool wxMutiDropObjectAdapter::SetData(const wxDataFormat& format, size_t len, const void* buf) {
    // Replaced even when nothing matches, so an earlier drop's object is not reported again.
    m_current = Find(format);
    return m_current && m_current->SetData(format, len, buf);
}

wxMutiDropTargetAdapter::wxMutiDropTargetAdapter() : m_adapter(new wxMutiDropObjectAdapter) {
    SetDataObject(m_adapter);
}

bool wxMutiDropTargetAdapter::AppendObject(wxDataObject* object) {
    if (!object || !m_adapter) return false;
    m_adapter->RegisterObject(object);
    return true;
}

wxDragResult wxMutiDropTargetAdapter::OnData(wxCoord x, wxCoord y, wxDragResult def) {
    // GetData must run first, because it is what sets the current object.
    if (!GetData() || !m_adapter->GetDataObject()) return wxDragNone;
    return OnDropData(m_adapter->GetDataObject(), x, y, def);
}
