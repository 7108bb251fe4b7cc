#pragma once
// The subject chat room: the service desk's seat page above its welcome page,
// opened for the signed-in user.
#include <wx/frame.h>
#include <wx/string.h>

class wxIEPanel;
class wxStaticText;

/// One window for the whole process, made hidden on first use. It names the
/// signed-in user and shows two server pages: the seat page (who serves the
/// user) and the welcome page. Only web addresses are loaded.
class SubjectTalkFrame : public wxFrame {
public:
    /// The window, made on first use and after the last one was destroyed.
    static SubjectTalkFrame* GetInstance();
    /// The window when one lives, else null.
    static SubjectTalkFrame* Find();
    ~SubjectTalkFrame() override;

    /// The user the room is opened for: account name and nick (the nick, or
    /// the account when the nick is empty, is shown in the header).
    void SetUser(const wxString& user, const wxString& nick);
    const wxString& GetUser() const { return m_user; }
    const wxString& GetNick() const { return m_nick; }
    wxString GetHeaderText() const;

    /// Loads the seat page or the welcome page; false (nothing loaded) for
    /// anything but an http(s) address.
    bool LoadSeatHead(const wxString& address);
    bool LoadWelcome(const wxString& address);
    const wxString& GetSeatHeadAddress() const { return m_seatHead; }
    const wxString& GetWelcomeAddress() const { return m_welcome; }

private:
    SubjectTalkFrame();
    bool Load(wxIEPanel* page, wxString& kept, const wxString& address);

    wxString m_user;
    wxString m_nick;
    wxString m_seatHead;
    wxString m_welcome;
    wxStaticText* m_header = nullptr;  // child
    wxIEPanel* m_seatPage = nullptr;   // child
    wxIEPanel* m_welcomePage = nullptr;  // child
};
