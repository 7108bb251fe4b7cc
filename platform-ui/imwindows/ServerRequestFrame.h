#pragma once
// A frame of the IM windows that asks the server and shows the answers.
#include <functional>
#include <set>

#include <wx/frame.h>

class JabberEvent;
class wxStaticText;
class wxXml2Node;

/// A frame that sends requests to the server (or a service of it) and hears their replies.
class ServerRequestFrame : public wxFrame {
public:
    ~ServerRequestFrame() override;
    wxString GetStatusText() const;
    /// Whether a request of this window still waits for its reply.
    bool IsWaiting() const { return !m_waiting.empty(); }

protected:
    ServerRequestFrame(wxWindow* parent, const wxString& title, const wxSize& size);
    using Builder = std::function<wxString(const wxString& iqId, const wxString& domain)>;
    /// Sends the request `build` makes for the server's domain; false (and a status) when not signed in.
    bool SendRequest(const Builder& build);
    /// The reply to a request: the payload of a result, or the server's error text.
    virtual void OnReply(bool ok, const wxXml2Node& payload, const wxString& error) = 0;
    void SetStatus(const wxString& text);
    wxStaticText* MakeStatus(wxWindow* parent);

private:
    void OnIq(JabberEvent& event);
    std::set<wxString> m_waiting;
    wxStaticText* m_status = nullptr;
};
