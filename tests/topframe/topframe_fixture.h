#pragma once
// The top frame's window tests: a started client (top frame and main
// window), a journal file, quiet sounds, and helpers to find windows.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include "ChatConfig.h"
#include "DAXCframe.h"
#include "DaxMainFrame.h"
#include "live_windows.h"
#include "shell_fixture.h"

namespace talvix::test {

/// One department of three colleagues: alice signs in, bob and carol answer.
inline const char* const kFixture = R"json({
  "departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
  "users": {
    "alice@localhost": {"name": "Alice Archer", "depart": "d1", "order": "1"},
    "bob@localhost": {"name": "Bob Builder", "depart": "d1", "order": "2"},
    "carol@localhost": {"name": "Carol", "depart": "d1", "order": "3"}
  }
})json";

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

/// The client started as the host starts it, with a journal and no sound output.
class TopFrameFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        m_journal = m_home + "/journal.txt";
        setenv("TALVIX_JOURNAL", m_journal.c_str(), 1);
        SetConfig_("sound", "Output", "none");
    }
    void TearDown() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (w != m_top && (!m_top || w != m_top->GetMainFrame())) w->Destroy();
        // Once the client's threads have ended: they write to the journal.
        ShellFixture::TearDown();
        unsetenv("TALVIX_JOURNAL");
    }
    DaxMainFrame* Start() {
        DaxMainFrame* top = StartClient();
        wxTheApp->SetTopWindow(top);
        return top;
    }
    std::vector<std::string> Journal() const {
        std::vector<std::string> lines;
        std::ifstream in(m_journal);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    size_t JournalCount(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : Journal()) n += line.rfind(prefix, 0) == 0;
        return n;
    }
    template <class T>
    static std::vector<T*> Windows() {
        return LiveWindows<T>();
    }

    std::string m_journal;
};

/// Answers every modal dialog at once, after letting a check look at it.
class ModalAnswer : public wxModalDialogHook {
public:
    using Check = std::function<int(wxDialog*)>;
    explicit ModalAnswer(Check check) : m_check(std::move(check)) { Register(); }
    ~ModalAnswer() override { Unregister(); }
    std::vector<wxString> titles;
    std::vector<wxString> messages;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    Check m_check;
};

}  // namespace talvix::test
