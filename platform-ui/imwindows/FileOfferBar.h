#pragma once
// One file offer in its chat window's offer list, with Accept and Decline.
#include <functional>

#include <wx/panel.h>

#include "FileOffers.h"

class DaxChatRoom;
class wxSizer;
class wxStaticText;

/// One offer: who sent it (the full JID), the name as it is (control and
/// bidirectional characters shown as codes, wrapped, cut only past what any
/// file system takes) with the size on a line of its own, and two buttons
/// at the row's top. Answering sends the answer
/// to the sender (accept, once the file fits, also hands the stream to
/// FileTransferManager; one that does not fit is declined), notes it in the
/// transcript and removes the row. Made by FileOfferList.
class FileOfferBar : public wxPanel {
public:
    FileOfferBar(wxWindow* list, DaxChatRoom* room, const Dax_xml_StreamInitiation& offer);
    /// The row of stream `sid` in `room`, or null.
    static FileOfferBar* Find(DaxChatRoom* room, const wxString& sid);
    const Dax_xml_StreamInitiation& GetOffer() const { return m_offer; }
    /// The whole offer as one sentence.
    wxString GetText() const { return m_text; }
    /// That sentence for `offer`, its peer's text shown as a row shows it.
    static wxString TextOf(const Dax_xml_StreamInitiation& offer);
    /// The file's name and size as a row shows them.
    static wxString FileLineOf(const Dax_xml_StreamInitiation& offer);
    /// What happens once the user answers the offer (its record is read).
    void SetOnAnswered(std::function<void()> answered) { m_answered = std::move(answered); }
    /// The line with the file's name and size, as shown (without the breaks of its wrapping).
    wxString GetFileLine() const { return m_fileLine; }
    wxStaticText* GetFileLabel() const { return m_fileLabel; }
    /// Breaks the sender's and the file's lines to fit beside the buttons in a row `width` pixels wide.
    void Wrap(int width);
    void Answer(bool accept);

private:
    DaxChatRoom* m_room;
    Dax_xml_StreamInitiation m_offer;
    wxString m_text;
    wxString m_fromLine, m_fileLine;
    wxStaticText* m_fromLabel = nullptr;
    wxStaticText* m_fileLabel = nullptr;
    wxSizer* m_buttons = nullptr;
    std::function<void()> m_answered;
};
