#pragma once
// The phone-record window: the soft phone's recent calls.
#include <vector>

#include <wx/frame.h>

#include "PhoneRecordStore.h"

class wxListCtrl;
class wxStaticText;

/// Lists the signed-in user's recent calls, newest first; "Clear" forgets them.
class RecendPhoneRecordFrm : public wxFrame {
public:
    RecendPhoneRecordFrm(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(460, 360),
                         long style = wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX);

    /// Reads the calls again.
    void Reload();
    bool ClearRecords();
    const std::vector<PhoneCallRecord>& GetRecords() const { return m_records; }
    wxString GetStatusText() const;

private:
    wxListCtrl* m_list = nullptr;
    wxStaticText* m_status = nullptr;
    std::vector<PhoneCallRecord> m_records;
};
