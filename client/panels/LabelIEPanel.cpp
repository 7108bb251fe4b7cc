/*
 * Loads an address only when it differs from the remembered one, and forgets the remembered one on
 * a sign-in event, for which the constructor registers with the event centre and the destructor
 * unregisters.
 */
#include "LabelIEPanel.h"

#include <ctime>

#include "DaxJabberEventCenter.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "TimeStampedUrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(LabelIEPanel, wxIEPanel);

LabelIEPanel::LabelIEPanel(wxWindow* parent, wxIECallBase* receiver)
    : wxIEPanel(parent, receiver, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | 0x4, "panel") {
    Bind(jabEVT_JABBER_LOGIN_SUCCESS, &LabelIEPanel::OnLoginSuccess, this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_LOGIN_SUCCESS, "LabelIEPanel",
                                                  "jabEVT_JABBER_LOGIN_SUCCESS");
}

LabelIEPanel::~LabelIEPanel() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

void LabelIEPanel::Reload(const wxString& url) {
    if (!url.empty() && url == m_url) return;
    // Kept without its stamp: a stamped address would differ from the next request for the same
    // page and defeat the test above.
    m_url = url;
    if (url.empty()) return;
    OnNavigate(talvix::panels::AddTimeStamp(url, static_cast<long>(std::time(nullptr)),
                                            talvix::panels::StampJoin::kLabel));
}

void LabelIEPanel::OnLoginSuccess(JabberEvent&) {
    // Not skipped: the windows above have registrations of their own.
    m_url.clear();
}
