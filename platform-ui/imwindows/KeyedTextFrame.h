#pragma once
// A read-only text window, one per id, findable by its id.
#include <cstdint>
#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "NoticeRecords.h"
#include "PeerTextBounds.h"
#include "WholeTextFrame.h"

/// Base of the IM windows that show one received item each (a broadcast, a
/// system message): `T::GetFrame(id)` finds the open window of an id.
template <class T>
class KeyedTextFrame : public wxFrame {
public:
    /// The open window of `id`, or null.
    static T* GetFrame(const wxString& id) {
        const auto it = Frames().find(id);
        // Registered as the base while it was being built; whole by now.
        return it == Frames().end() ? nullptr : static_cast<T*>(it->second);
    }
    /// How many windows of this kind are open (shown or waiting hidden); a
    /// closed one waiting for idle time to be freed no longer counts.
    static size_t Count() {
        size_t open = 0;
        for (const auto& entry : Frames())
            open += !entry.second->IsBeingDeleted() && !wxPendingDelete.Member(entry.second);
        return open;
    }
    /// The open windows of this kind.
    static std::vector<T*> All() {
        std::vector<T*> open;
        for (const auto& entry : Frames())
            if (!entry.second->IsBeingDeleted() && !wxPendingDelete.Member(entry.second))
                open.push_back(static_cast<T*>(entry.second));
        return open;
    }
    const wxString& GetKey() const { return m_id; }
    /// Whether an open window of this kind shows the stored record `id`.
    static bool ShowsRecord(int64_t id) {
        for (const auto& entry : Frames())
            if (entry.second->m_recordId == id && !entry.second->IsBeingDeleted() &&
                !wxPendingDelete.Member(entry.second))
                return true;
        return false;
    }
    /// The stored record the window shows: it is read once the window is shown.
    void SetRecord(const wxString& peer, int64_t id) {
        m_recordPeer = peer;
        m_recordId = id;
        if (IsShown()) NoticeShown(m_recordPeer, m_recordId);
    }
    int64_t GetRecordId() const { return m_recordId; }

    bool Destroy() override {
        // Its room is free from now on, not only once idle time frees it.
        NoticeWindowClosed();
        return wxFrame::Destroy();
    }

    bool Show(bool show = true) override {
        const bool changed = wxFrame::Show(show);
        if (show && m_recordId > 0) NoticeShown(m_recordPeer, m_recordId);
        return changed;
    }

    /// What of a body a window lays out (the text control pays by the line
    /// and the cluster); the records keep the whole body, and the "N more
    /// lines" link under a cut one opens it whole.
    static glyphpad::ShownTextLimits ShownLimits() {
        glyphpad::ShownTextLimits limits;
        limits.lines = 200;
        limits.chars = 16 * 1024;
        return limits;
    }

protected:
    KeyedTextFrame(const wxString& id, const wxString& title, const wxString& text)
        : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(380, 280)), m_id(id) {
        const glyphpad::ShownText shown = glyphpad::BoundShownText(text, ShownLimits());
        auto* body = new wxTextCtrl(this, wxID_ANY, shown.text, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(body, 1, wxEXPAND);
        if (shown.IsCut()) {
            m_wholeText = text;
            auto* more = new wxHyperlinkCtrl(this, wxID_ANY, glyphpad::MoreLabel(shown), wxString());
            more->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { WholeTextFrame::Open(this, GetTitle(), m_wholeText); });
            sizer->Add(more, 0, wxALL, 4);
        }
        SetSizer(sizer);
        if (!m_id.empty()) Frames()[m_id] = this;
    }

    ~KeyedTextFrame() override {
        const auto it = Frames().find(m_id);
        if (it != Frames().end() && it->second == this) Frames().erase(it);
        NoticeWindowClosed();
    }

private:
    static std::map<wxString, KeyedTextFrame*>& Frames() {
        static std::map<wxString, KeyedTextFrame*> frames;
        return frames;
    }

    wxString m_id;
    wxString m_wholeText;  // of a body cut for layout
    wxString m_recordPeer;
    int64_t m_recordId = 0;
};
