/*
 * Pairs requests sent from a window with the replies that arrive through the event centre.
 * SendRequest records the id of each request that went out, and OnIq passes only replies with a
 * recorded id to the derived class's OnReply. Derived frames call MakeStatus to get a visible
 * status line.
 */
#include "ServerRequestFrame.h"

#include <atomic>

#include <wx/stattext.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "JabberEventTypes.h"
#include "Packet_Iq.h"
#include "wxXml2.h"

ServerRequestFrame::ServerRequestFrame(wxWindow* parent, const wxString& title, const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, size,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxRESIZE_BORDER) {
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_IQ, "ServerRequestFrame", "jabEVT_JABBER_IQ");
    Bind(jabEVT_JABBER_IQ, &ServerRequestFrame::OnIq, this);
}

ServerRequestFrame::~ServerRequestFrame() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
}

wxStaticText* ServerRequestFrame::MakeStatus(wxWindow* parent) {
    m_status = new wxStaticText(parent, wxID_ANY, wxEmptyString);
    return m_status;
}

void ServerRequestFrame::SetStatus(const wxString& text) {
    // Until MakeStatus has run there is no label, and the text is dropped.
    if (m_status) m_status->SetLabel(text);
}

wxString ServerRequestFrame::GetStatusText() const {
    return m_status ? m_status->GetLabel() : wxString();
}

bool ServerRequestFrame::SendRequest(const Builder& build) {
    // One counter serves all frames, so two open windows do not take each other's replies.
    static std::atomic<unsigned> counter{0};
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    const wxString id = wxString::Format("srv%u", ++counter);
    // The builder runs only when connected; a failed send leaves no id waiting.
    if (!job->IsConnected() || !job->StringSend(build(id, job->GetServername()))) {
        SetStatus(_("Not connected to the server."));
        return false;
    }
    m_waiting.insert(id);
    return true;
}

void ServerRequestFrame::OnIq(JabberEvent& event) {
    event.Skip();
    auto* iq = dynamic_cast<Packet_Iq*>(event.GetDaxXml());
    // Erasing both tests and forgets the id, so a repeated reply is ignored.
    if (!iq || m_waiting.erase(iq->GetRootId()) == 0) return;
    const bool ok = iq->GetRootType() == "result";
    const wxString error = iq->GetErrorText().empty() ? iq->GetErrorCondition() : iq->GetErrorText();
    OnReply(ok, iq->GetNode().GetFirstChildElement(), error);
}
