#pragma once
// A network fax and its recipients' results.
#include <vector>

#include <wx/string.h>

/// One recipient of a fax and the result for it.
struct RecipientBean {
    wxString nick;
    wxString number;
    int result = 0;
};

/// The parsed fax action of the plug-in's IQ.
class IQNetFaxAction {
public:
    const std::vector<RecipientBean>& GetRecipients() const { return m_recipients; }
    void AddRecipient(const RecipientBean& recipient) { m_recipients.push_back(recipient); }
    wxString GetFileName() const { return m_fileName; }
    void SetFileName(const wxString& name) { m_fileName = name; }

private:
    std::vector<RecipientBean> m_recipients;
    wxString m_fileName;
};
