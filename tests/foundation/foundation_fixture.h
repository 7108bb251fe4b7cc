#pragma once
// A private application folder and install folder for each test, and the
// singletons of the foundation released between tests.
#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/string.h>

namespace foundationtest {

/// Sets TALVIX_HOME and TALVIX_DATA_DIR to fresh temporary folders.
class FoundationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// `<application folder>/<relative>` and `<install folder>/<relative>`.
    wxString Home(const wxString& relative = wxEmptyString) const;
    wxString Install(const wxString& relative = wxEmptyString) const;

    wxString m_root;
};

/// Writes `text` (UTF-8) to `path`, creating its folder.
void WriteText(const wxString& path, const wxString& text);
/// The file's text, or "<missing>".
wxString ReadText(const wxString& path);
bool Exists(const wxString& path);
/// Replaces the folder `path` by a plain file, so nothing can be written in it.
void BlockFolder(const wxString& path);

/// Counts the warnings and errors logged while it lives.
class LogCounter : public wxLog {
public:
    LogCounter();
    ~LogCounter() override;
    int Count() const { return m_count; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous;
    int m_count = 0;
};

}  // namespace foundationtest
