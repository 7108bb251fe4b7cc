/*
 * Installs a log target and an assert handler on construction and puts back the ones found there,
 * so nested guards must end in reverse order.
 */
#include "wx_guards.h"

#include <gtest/gtest.h>

namespace talvix::test {

namespace {
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "wx assertion in " << func << ": " << cond << " " << msg;
}
}  // namespace

CapturingLog::CapturingLog() : m_old(wxLog::SetActiveTarget(this)) {}

CapturingLog::~CapturingLog() {
    wxLog::SetActiveTarget(m_old);
}

void CapturingLog::DoLogTextAtLevel(wxLogLevel level, const wxString& msg) {
    messages.push_back(msg);
    // wx numbers its levels from the most severe: error 1 and warning 2 pass, message 3 does not.
    if (level <= wxLOG_Warning) errors.push_back(msg);
}

AssertGuard::AssertGuard() : m_old(wxSetAssertHandler(&FailOnAssert)) {}

AssertGuard::~AssertGuard() {
    wxSetAssertHandler(m_old);
}

}  // namespace talvix::test
