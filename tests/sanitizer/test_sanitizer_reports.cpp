// A fault in a child the test does not watch still fails the sanitized run:
// each report lands in the folder the run's options name (scripts/test
// fails the run on any file there), undefined behaviour's included, which
// GCC's runtime would otherwise print to standard error only.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "child_program.h"
#include "wait_limits.h"

namespace {

/// `options` with every log_path=... replaced by `path`, the rest kept.
std::string WithLogPath(const char* options, const std::string& path) {
    std::string kept;
    std::istringstream parts(options ? options : "");
    for (std::string part; std::getline(parts, part, ':');)
        if (!part.empty() && part.rfind("log_path=", 0) != 0) kept += part + ":";
    return kept + "log_path=" + path;
}

std::string ReportsIn(const wxString& folder) {
    std::string all;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
    for (const wxString& file : files) {
        std::ifstream in(file.fn_str());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

class SanitizerReports : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = wxFileName::CreateTempFileName("talvix-reports");
        wxRemoveFile(m_folder);
        ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700));
        // This test's own faults go to a folder of its own: they are
        // expected, and must not fail the run as a real fault would.
        // AddressSanitizer reads the leak checker's options after its own.
        const std::string path = (m_folder + "/report").ToStdString();
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            const char* before = std::getenv(name);
            m_saved.emplace_back(name, before ? before : "");
            setenv(name, WithLogPath(before, path).c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) setenv(name.c_str(), value.c_str(), 1);
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }

    wxString m_folder;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

}  // namespace

TEST_F(SanitizerReports, EveryKindOfFaultInAChildLeavesItsReportInTheFolder) {
    const struct {
        const char* fault;
        const char* report;
    } cases[] = {
        {"downcast", "runtime error: downcast of address"},
        {"overflow", "runtime error: signed integer overflow"},
        {"heap", "AddressSanitizer: heap-buffer-overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
        ASSERT_TRUE(wxFileName::Mkdir(m_folder, 0700));
        talvix::test::ChildProgram child({FAULT_CHILD_PROGRAM, c.fault});
        ASSERT_TRUE(child.Wait(talvix::test::kSlowWaitMs));
        EXPECT_NE(child.ExitCode(), 0) << "the fault ends the program";
        const std::string reports = ReportsIn(m_folder);
        EXPECT_NE(reports.find(c.report), std::string::npos)
            << "in the folder: " << reports << "\non its output: " << child.Output();
        EXPECT_EQ(child.Output().find(c.report), std::string::npos) << "the report is in the folder only";
    }
}
