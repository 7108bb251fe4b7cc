#pragma once
// Test guards around wx's global hooks: a log that records what is logged,
// and an assert handler that fails the running test.
#include <wx/log.h>

#include <vector>

namespace talvix::test {

/// Records every log message while installed; restores the old target.
class CapturingLog : public wxLog {
public:
    CapturingLog();
    ~CapturingLog() override;
    std::vector<wxString> errors;    ///< errors and warnings
    std::vector<wxString> messages;  ///< everything
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
private:
    wxLog* m_old;
};

/// Fails the running test on any wx assertion instead of showing a dialog.
class AssertGuard {
public:
    AssertGuard();
    ~AssertGuard();
private:
    wxAssertHandler_t m_old;
};

}  // namespace talvix::test
