#pragma once
// A plain chat window for one room: transcript, input box, send.
#include <wx/frame.h>

class wxTextCtrl;

/// One conversation (a user's JID or a room's id) in its own window.
class DaxChatRoom : public wxFrame {
public:
    DaxChatRoom(const wxString& roomId, const wxString& title, bool multiUser);
    ~DaxChatRoom() override;

    const wxString& GetRoomId() const { return m_roomId; }
    bool IsMultiUser() const { return m_multiUser; }
    /// Appends a line "sender: text" to the transcript.
    void AppendMessage(const wxString& sender, const wxString& text);
    wxString GetTranscript() const;
    /// Sends the input box's text to the room and moves it to the transcript.
    bool SendInput();
    void SetInput(const wxString& text);

private:
    void OnSend(wxCommandEvent& event);

    wxString m_roomId;
    bool m_multiUser;
    wxTextCtrl* m_transcript = nullptr;
    wxTextCtrl* m_input = nullptr;
};
