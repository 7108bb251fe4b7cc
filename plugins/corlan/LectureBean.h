#pragma once
// One lecture the signed-in user takes part in.
#include <wx/arrstr.h>
#include <wx/string.h>

/// A lecture: its session id (the store key), expert, title, times as the
/// server sends them, the signed-in user's role ("expert" or "audience"), the
/// users forbidden to speak, and whether the signed-in user is one of them.
class LectureBean {
public:
    wxString GetSessionId() const { return m_sessionId; }
    void SetSessionId(const wxString& id) { m_sessionId = id; }
    wxString GetExpert() const { return m_expert; }
    void SetExpert(const wxString& expert) { m_expert = expert; }
    wxString GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }
    wxString GetStartTime() const { return m_startTime; }
    void SetStartTime(const wxString& time) { m_startTime = time; }
    wxString GetEndTime() const { return m_endTime; }
    void SetEndTime(const wxString& time) { m_endTime = time; }
    wxString GetFigure() const { return m_figure; }
    void SetFigure(const wxString& figure) { m_figure = figure; }
    wxArrayString GetForbidUsers() const { return m_forbidUsers; }
    void SetForbidUsers(const wxArrayString& users) { m_forbidUsers = users; }
    bool GetIsForbid() const { return m_isForbid; }
    void SetIsForbid(bool forbid) { m_isForbid = forbid; }
    bool IsOK() const { return !m_sessionId.empty(); }

    /// Appends the user unless the same text (case counts) is listed.
    void AddForbidUser(const wxString& user) {
        if (m_forbidUsers.Index(user, true) == wxNOT_FOUND) m_forbidUsers.Add(user);
    }
    /// Removes the first entry equal to the user, if any.
    void RemoveForbidUser(const wxString& user) {
        const int at = m_forbidUsers.Index(user, true);
        if (at != wxNOT_FOUND) m_forbidUsers.RemoveAt(at);
    }

private:
    wxString m_sessionId;
    wxString m_expert;
    wxString m_title;
    wxString m_startTime;
    wxString m_endTime;
    wxString m_figure;
    wxArrayString m_forbidUsers;
    bool m_isForbid = false;
};
