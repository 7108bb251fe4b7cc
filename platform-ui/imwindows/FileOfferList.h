#pragma once
// The file offers waiting in a chat window: one scrolling list above the input box.
#include <wx/scrolwin.h>

#include "FileOffers.h"

class DaxChatRoom;
class FileOfferBar;

/// Holds a chat window's pending offers, a few rows tall (at most a third
/// of the window) and scrolling beyond with a scroll bar always shown, so
/// that every offer can be seen and, however many a peer sends, the
/// transcript, the input box and its buttons keep their room. It takes up to kMaxPending offers; the
/// list goes when its last offer is answered.
class FileOfferList : public wxScrolledWindow {
public:
    static constexpr size_t kMaxPending = 20;
    static constexpr int kShownRows = 4;

    /// The list of `room`, or null when no offer waits there.
    static FileOfferList* Find(DaxChatRoom* room);
    /// Adds a row for `offer` (making the list when needed); null when the
    /// list is full, the offer then being the caller's to decline.
    static FileOfferBar* Offer(DaxChatRoom* room, const Dax_xml_StreamInitiation& offer);

    /// The rows not yet answered, in arrival order.
    std::vector<FileOfferBar*> GetRows() const;
    /// Takes an answered row out (destroying it) and the list with the last one.
    void Remove(FileOfferBar* row);

private:
    explicit FileOfferList(wxWindow* content);
    void Refit();
    void OnSize(wxSizeEvent& event);
    void OnContentSize(wxSizeEvent& event);

    int m_wrapWidth = 0;
    int m_contentHeight = 0;
};
