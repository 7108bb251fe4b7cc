/*
 * Gives each test a temporary root folder and points the application and install folders below it
 * through two environment variables. The singletons are released both before and after a test, so
 * none carries settings from one test into another. The file helpers create, read and block files
 * in those folders, and the log counter stands in for the active log target while it lives.
 */
#include "foundation_fixture.h"

#include <cstdlib>
#include <vector>

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "DaxFileDialog.h"
#include "DaxTabManager.h"
#include "LanguageHandler.h"
#include "wxIniFileEx.h"
#include "wxUIHandlerBase.h"

namespace foundationtest {

namespace {
void ReleaseSingletons() {
    LanguageHandler::Release();
    DaxTabManager::Release();
    wxUIHandlerBase::config.reset();
    DaxFileDialog::config.reset();
}
}  // namespace

void FoundationTest::SetUp() {
    // A writable array, since mkdtemp puts the real name in place of the X characters.
    char pattern[] = "/tmp/talvix-foundation-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_root = pattern;
    wxSetEnv("TALVIX_HOME", Home());
    wxSetEnv("TALVIX_DATA_DIR", Install());
    ReleaseSingletons();
}

void FoundationTest::TearDown() {
    // Comes first, while the variables and the folder are still there for anything the singletons
    // do on release.
    ReleaseSingletons();
    wxUnsetEnv("TALVIX_HOME");
    wxUnsetEnv("TALVIX_DATA_DIR");
    if (!m_root.empty()) wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
}

wxString FoundationTest::Home(const wxString& relative) const {
    return relative.empty() ? m_root + "/home" : m_root + "/home/" + relative;
}

wxString FoundationTest::Install(const wxString& relative) const {
    return relative.empty() ? m_root + "/install" : m_root + "/install/" + relative;
}

void WriteText(const wxString& path, const wxString& text) {
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0700, wxPATH_MKDIR_FULL);
    wxFFile file(path, "wb");
    ASSERT_TRUE(file.IsOpened()) << path;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The length is in bytes, not characters.
    ASSERT_EQ(utf8.length(), file.Write(utf8.data(), utf8.length()));
}

wxString ReadText(const wxString& path) {
    // Keeps the failed open from being logged when the file is missing.
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, "rb")) return "<missing>";
    wxString text;
    file.ReadAll(&text, wxConvUTF8);
    return text;
}

bool Exists(const wxString& path) { return wxFileName::Exists(path); }

void BlockFolder(const wxString& path) {
    wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    WriteText(path, "not a folder");
}

LogCounter::LogCounter() : m_previous(wxLog::SetActiveTarget(this)) {}

LogCounter::~LogCounter() { wxLog::SetActiveTarget(m_previous); }

void LogCounter::DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) {
    // In wx a lower level is more severe, so this takes in errors too.
    if (level <= wxLOG_Warning) ++m_count;
}

}  // namespace foundationtest
