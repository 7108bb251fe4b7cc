#pragma once
// The provider of other-password replies, and the handler that launches them.
#include <memory>

#include <wx/event.h>

#include "IQProvider.h"
#include "JabberEvent.h"
#include "PasswordPostForms.h"

/// Opens the web application of a reply once the GUI thread is free again:
/// the url kept under the reply's id gets the password by POST.
class OtherPasswordHandler : public wxEvtHandler {
public:
    OtherPasswordHandler();
    /// string: the password; string list: the reply's iq id.
    void OnLaunch(JabberEvent& event);

private:
    ostrel::PasswordPostForms m_forms;
};

/// The first `x` whose first element is `otherpassword` with a text queues
/// talEVT_OSTREL_PLX_OTHERPASSWORD on the handler; an empty password does nothing.
class OtherPasswordProvider : public IQProvider {
public:
    OtherPasswordProvider();
    OtherPasswordProvider(const OtherPasswordProvider& other);
    OtherPasswordProvider& operator=(const OtherPasswordProvider& other);
    ~OtherPasswordProvider() override;

    Packet_Iq* ParseIQ(Packet_Iq* packet) override;
    bool DoWithIQ(Packet_Iq*) override { return true; }

    OtherPasswordHandler* GetHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<OtherPasswordHandler> m_handler;

    wxDECLARE_DYNAMIC_CLASS(OtherPasswordProvider);
};
