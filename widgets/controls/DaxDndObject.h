#pragma once
// In-process drag and drop between the client's windows.
#include <array>
#include <cstdint>

#include <wx/dnd.h>

/// Carries an in-process payload under a format named after the creating
/// thread and a name, so only windows of the same thread exchange it. What
/// travels is a random token that names the payload in this process's
/// registry, never the pointer: bytes another program offers in the format
/// name nothing and are refused.
class DaxDndObject : public wxDataObject {
public:
    using Token = std::array<uint8_t, 16>;

    DaxDndObject(const wxString& name, void* payload);
    ~DaxDndObject() override;
    DaxDndObject(const DaxDndObject&) = delete;
    DaxDndObject& operator=(const DaxDndObject&) = delete;

    /// "<thread id>-<name>" for the calling thread.
    static wxString GetDndFormat(const wxString& name);
    void SetDndData(void* payload);
    void* GetDndData() const { return m_payload; }
    const wxDataFormat& GetFormat() const { return m_format; }

    wxDataFormat GetPreferredFormat(Direction dir = Get) const override;
    size_t GetFormatCount(Direction dir = Get) const override;
    void GetAllFormats(wxDataFormat* formats, Direction dir = Get) const override;
    size_t GetDataSize(const wxDataFormat& format) const override;
    bool GetDataHere(const wxDataFormat& format, void* buffer) const override;
    bool SetData(const wxDataFormat& format, size_t len, const void* buf) override;

private:
    void Offer(void* payload);

    wxDataFormat m_format;
    wxBitmapDataObject m_bitmap;
    void* m_payload = nullptr;
    Token m_token{};     // names m_payload while this object offers it
    bool m_offering = false;
};

/// Receives payloads dropped on a window.
class DaxDropReceverInterface {
public:
    DaxDropReceverInterface() = default;
    DaxDropReceverInterface(const DaxDropReceverInterface&) = default;
    virtual void OnReceiveData(int x, int y, void* payload) = 0;
    virtual void OnEnter(int x, int y, wxDragResult def) {}
    virtual void OnLeave() {}

protected:
    ~DaxDropReceverInterface() = default;
};

/// A drop target for payloads of one name, handed to a receiver (not owned).
class DaxDndDropTarget : public wxDropTarget {
public:
    DaxDndDropTarget(DaxDropReceverInterface* receiver, const wxString& name);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

private:
    DaxDndObject* m_object;  // owned by the drop target
    DaxDropReceverInterface* m_receiver;
};

/// A dragged organisation entry: what the five fields carry is the dragging window's business.
class DaxOrgDndData : public wxObject {
public:
    wxString m_first, m_second, m_third;
    int m_number;  // left unset until a window sets it
    wxString m_fourth;
};
