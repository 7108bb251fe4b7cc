#pragma once
// A private install folder and step journal for one test.
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>

namespace talvix::test {

/// Makes a fresh folder, points $TALVIX_DATA_DIR (the install folder) and
/// $TALVIX_JOURNAL at it, and removes it again on destruction.
class InstallFolderFixture {
public:
    InstallFolderFixture();
    ~InstallFolderFixture();
    InstallFolderFixture(const InstallFolderFixture&) = delete;
    InstallFolderFixture& operator=(const InstallFolderFixture&) = delete;

    const std::string& Root() const { return m_root; }
    /// Root + "/" + sub, with the folders on the way created (0755).
    std::string MakeFolder(const std::string& sub);
    /// Copies `from` into `folder` under `name` (the file name of `from` when empty).
    std::string CopyInto(const std::string& from, const std::string& folder, const std::string& name = "");
    /// Writes `text` to `path` with `mode`.
    static bool WriteFile(const std::string& path, const std::string& text, int mode = 0644);
    static std::string ReadFile(const std::string& path);
    /// The journal's lines so far.
    std::vector<std::string> Journal() const;
    std::string JournalPath() const { return m_root + "/journal.txt"; }

private:
    std::string m_root;
};

/// Answers every modal dialog without showing it, and records its caption and text.
class DialogRecorder : public wxModalDialogHook {
public:
    explicit DialogRecorder(int answer = wxID_OK) : m_answer(answer) { Register(); }
    ~DialogRecorder() override { Unregister(); }

    void SetAnswer(int answer) { m_answer = answer; }
    struct Shown {
        wxString caption;
        wxString message;
    };
    std::vector<Shown> shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

}  // namespace talvix::test
