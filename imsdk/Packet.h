#pragma once
// Base of every stanza: the root attributes and the extension elements.
#include <wx/list.h>

#include "Dax_Xml2.h"

/// A stanza. The root attributes (to, from, id, type) are kept as texts of the
/// packet, so two copies of a packet never share them.
class Packet : public Dax_Xml2 {
public:
    Packet() = default;
    Packet(const Packet& other) = default;
    Packet& operator=(const Packet& other) = default;
    ~Packet() override;  // IM core

    // Root attributes (IM core). Getters return copies.
    virtual wxString GetRootTo() const;
    virtual wxString GetRootFrom() const;
    virtual wxString GetRootId() const;
    virtual void SetRootId(const wxString& id);
    virtual void SetRootFrom(const wxString& from);
    virtual void SetRootTo(const wxString& to);
    virtual wxString GetRootType() const;
    virtual void SetRootType(const wxString& type);
    /// The code attribute of the stanza's error element; 0 when there is none.
    virtual int GetErrCode() const;
    /// The stanza's child elements after the payload, as XML text.
    virtual wxString GetExtensionsXML() const;

    /// Takes the root attributes from the current node (IM core, for received stanzas).
    void LoadRootAttributes();

protected:
    wxList m_extensions;

private:
    wxString m_rootTo;
    wxString m_rootFrom;
    wxString m_rootId;
    wxString m_rootType;

    wxDECLARE_DYNAMIC_CLASS(Packet);
};
