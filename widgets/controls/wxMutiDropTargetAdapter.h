#pragma once
// One drop target for several kinds of data.
#include <memory>
#include <vector>

#include <wx/dnd.h>

/// Serves the formats of every registered data object (owned), in
/// registration order; the object that took the last drop is current.
class wxMutiDropObjectAdapter : public wxDataObject {
public:
    wxMutiDropObjectAdapter() = default;
    explicit wxMutiDropObjectAdapter(const wxDataFormat&) {}
    void RegisterObject(wxDataObject* object);
    wxDataObject* GetDataObject() const { return m_current; }

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    bool SetData(const wxDataFormat& format, size_t len, const void* buf) override;

private:
    wxDataObject* Find(const wxDataFormat& format) const;

    std::vector<std::unique_ptr<wxDataObject>> m_objects;
    wxDataObject* m_current = nullptr;
};

/// A drop target whose drops go to OnDropData with the object that matched.
class wxMutiDropTargetAdapter : public wxDropTarget {
public:
    wxMutiDropTargetAdapter();
    /// Registers `object` (ownership passes); false for null.
    bool AppendObject(wxDataObject* object);
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
    virtual wxDragResult OnDropData(wxDataObject* data, int x, int y, wxDragResult def) { return def; }

private:
    wxMutiDropObjectAdapter* m_adapter;  // owned by the drop target
};
