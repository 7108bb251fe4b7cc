#pragma once
// A read-only text window, one per id, findable by its id.
#include <cstdint>
#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "NoticeBody.h"
#include "NoticeRecords.h"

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

    /// The characters of a body a window lays out (NoticeBody.h).
    static constexpr size_t kMaxShownChars = kNoticeShownChars;

protected:
    KeyedTextFrame(const wxString& id, const wxString& title, const wxString& text)
        : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(380, 280)), m_id(id) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        AddNoticeBody(*this, *sizer, text);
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
    wxString m_recordPeer;
    int64_t m_recordId = 0;
};
