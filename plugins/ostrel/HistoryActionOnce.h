#pragma once
// The history window request a component keeps for the next history page.
#include <wx/string.h>

/// Type, title, top message and session key of a pending history request.
class HistoryActionOnce {
public:
    HistoryActionOnce() = default;
    HistoryActionOnce(const HistoryActionOnce& other) = default;
    HistoryActionOnce& operator=(const HistoryActionOnce& other) = default;
    virtual ~HistoryActionOnce() = default;

    wxString GetType() const { return m_type; }
    void SetType(wxString value) { m_type = value; }
    wxString GetTitle() const { return m_title; }
    void SetTitle(wxString value) { m_title = value; }
    wxString GetTopMessage() const { return m_topMessage; }
    void SetTopMessage(wxString value) { m_topMessage = value; }
    wxString GetSessionKey() const { return m_sessionKey; }
    void SetSessionKey(wxString value) { m_sessionKey = value; }

private:
    wxString m_type;
    wxString m_title;
    wxString m_topMessage;
    wxString m_sessionKey;
};
