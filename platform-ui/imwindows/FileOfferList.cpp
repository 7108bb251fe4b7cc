#include "FileOfferList.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <wx/sizer.h>

#include "DaxChatRoom.h"
#include "FileOfferBar.h"

namespace {
const char* const kListName = "fileoffers";
constexpr int kMinHeight = 48;

/// The chat window's content panel (its only child panel).
wxPanel* ContentOf(DaxChatRoom* room) {
    for (wxWindow* child : room->GetChildren())
        if (auto* panel = dynamic_cast<wxPanel*>(child)) return panel;
    return nullptr;
}
}  // namespace

FileOfferList::FileOfferList(wxWindow* content)
    : wxScrolledWindow(content, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_THEME, kListName) {
    SetScrollRate(0, 8);
    // GTK's overlay scroll bar shows only under the pointer: a row below the
    // list's edge would wait unseen. A bar of its own tells that more wait.
    if (GtkWidget* widget = GetHandle(); widget && GTK_IS_SCROLLED_WINDOW(widget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    SetMinSize(wxSize(0, kMinHeight));  // GTK's scroll bar cannot be squeezed to nothing
    SetSizer(new wxBoxSizer(wxVERTICAL));
    Bind(wxEVT_SIZE, &FileOfferList::OnSize, this);
    content->Bind(wxEVT_SIZE, &FileOfferList::OnContentSize, this);
    if (wxSizer* sizer = content->GetSizer()) sizer->Insert(1, this, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);  // above the input box
}

FileOfferList* FileOfferList::Find(DaxChatRoom* room) {
    wxPanel* content = room ? ContentOf(room) : nullptr;
    if (!content) return nullptr;
    for (wxWindow* child : content->GetChildren())
        if (auto* list = dynamic_cast<FileOfferList*>(child); list && !list->IsBeingDeleted()) return list;
    return nullptr;
}

FileOfferBar* FileOfferList::Offer(DaxChatRoom* room, const Dax_xml_StreamInitiation& offer) {
    FileOfferList* list = Find(room);
    if (!list) {
        wxPanel* content = room ? ContentOf(room) : nullptr;
        if (!content) return nullptr;
        list = new FileOfferList(content);
    }
    if (list->GetRows().size() >= kMaxPending) return nullptr;
    auto* row = new FileOfferBar(list, room, offer);
    list->GetSizer()->Add(row, 0, wxEXPAND | wxBOTTOM, 2);
    if (list->m_wrapWidth > 0) row->Wrap(list->m_wrapWidth);
    list->Refit();
    return row;
}

std::vector<FileOfferBar*> FileOfferList::GetRows() const {
    std::vector<FileOfferBar*> rows;
    for (wxWindow* child : GetChildren())
        if (auto* row = dynamic_cast<FileOfferBar*>(child); row && !row->IsBeingDeleted()) rows.push_back(row);
    return rows;
}

void FileOfferList::Remove(FileOfferBar* row) {
    GetSizer()->Detach(row);
    row->Destroy();
    if (!GetRows().empty()) {
        Refit();
        return;
    }
    wxWindow* content = GetParent();
    if (wxSizer* sizer = content->GetSizer()) sizer->Detach(this);
    Destroy();
    content->Layout();
}

void FileOfferList::Refit() {
    // As tall as its first kShownRows rows, and never over a third of the
    // window (long names wrap into tall rows); the rest scroll.
    const std::vector<FileOfferBar*> rows = GetRows();
    int shown = 0;
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kShownRows); ++i)
        shown += rows[i]->GetBestSize().y + 2;
    const wxSize border = GetSize() - GetClientSize();
    const int third = GetParent()->GetClientSize().y / 3;
    const int height = std::max(kMinHeight, std::min(shown + std::max(0, border.y), third));
    // No width of its own: the rows wrap to the window's, never widen it.
    SetMinSize(wxSize(0, height));
    SetMaxSize(wxSize(-1, height));
    FitInside();
    GetParent()->Layout();
}

void FileOfferList::OnContentSize(wxSizeEvent& event) {
    event.Skip();
    if (event.GetSize().y != m_contentHeight) {
        m_contentHeight = event.GetSize().y;
        CallAfter([this] { Refit(); });
    }
}

void FileOfferList::OnSize(wxSizeEvent& event) {
    event.Skip();
    // The vertical scroll bar may come and go: wrap to the width beside it.
    const int width = GetClientSize().x - 8;
    if (width <= 0 || width == m_wrapWidth) return;
    m_wrapWidth = width;
    for (FileOfferBar* row : GetRows()) row->Wrap(width);
    CallAfter([this] { Refit(); });
}
