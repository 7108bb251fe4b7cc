#pragma once
// Text-XML holder and the small records of the IM core's configuration file.
#include <wx/object.h>
#include <wx/string.h>

/// An integer and an XML text.
class Dax_xml : public wxObject {
public:
    Dax_xml() = default;
    Dax_xml(const Dax_xml& other) = default;
    Dax_xml& operator=(const Dax_xml& other) = default;
    ~Dax_xml() override;  // IM core

    wxString GetXmlText() const { return m_xmlText; }
    void SetXmlText(const wxString& text) { m_xmlText = text; }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }

protected:
    int m_kind = 0;
    wxString m_xmlText;

private:
    wxDECLARE_DYNAMIC_CLASS(Dax_xml);
};

/// Two integers and a text: a tag of the configuration file.
struct Dax_xml_Tag {
    int m_id = 0;
    int m_flags = 0;
    wxString m_name;
};

/// Two integers and two texts: a tag with a value.
struct Dax_xml_TagParam {
    int m_id = 0;
    int m_flags = 0;
    wxString m_name;
    wxString m_value;
};

/// One login profile of the configuration file. The client handles profiles
/// only through pointers that `Dax_xml_Configfile` hands out.
struct Dax_xml_Item {
    Dax_xml_Tag m_tag;
    int m_port = 0;
    int m_priority = 0;
    int m_selected = 0;
    int m_passwordEncoded = 0;
    int m_savePassword = 0;
    wxString m_text;
};
