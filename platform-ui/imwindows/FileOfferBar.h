#pragma once
// A file offer inside the sender's chat window, with Accept and Decline.
#include <wx/panel.h>

#include "FileOffers.h"

class DaxChatRoom;

/// One offer: its text and two buttons. Answering sends the answer to the
/// sender (accept, once the file fits, also hands the stream to
/// FileTransferManager; one that does not fit is declined), notes it
/// in the transcript and removes the bar.
class FileOfferBar : public wxPanel {
public:
    /// Adds the bar above the room's input box.
    FileOfferBar(DaxChatRoom* room, const Dax_xml_StreamInitiation& offer);
    /// The bar of stream `sid` in `room`, or null.
    static FileOfferBar* Find(DaxChatRoom* room, const wxString& sid);
    const Dax_xml_StreamInitiation& GetOffer() const { return m_offer; }
    wxString GetText() const { return m_text; }
    void Answer(bool accept);

private:
    DaxChatRoom* m_room;
    Dax_xml_StreamInitiation m_offer;
    wxString m_text;
};
