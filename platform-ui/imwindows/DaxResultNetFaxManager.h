#pragma once
// Results of sent network faxes, by fax session.
#include <map>

#include <wx/string.h>

/// Keeps the result text of each fax session until it is shown.
class DaxResultNetFaxManager {
public:
    static DaxResultNetFaxManager* GetInstance();

    void AddResult(const wxString& sessionId, const wxString& text) { m_results[sessionId] = text; }
    /// Whether a result of the session is kept.
    bool FindSession(const wxString& sessionId) const { return m_results.count(sessionId) != 0; }
    /// Keeps a result of the session (its text is filled as the plug-in reports it).
    void CreateResultSession(const wxString& sessionId) { m_results.emplace(sessionId, wxString()); }
    /// Shows the result of the session in a tip window; false when unknown.
    bool ShowResultSession(const wxString& sessionId);

private:
    DaxResultNetFaxManager() = default;
    std::map<wxString, wxString> m_results;
};
