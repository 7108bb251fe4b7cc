// Remembered values of real controls, the last-folder dialog and opening
// files, on the test display.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "DaxFileDialog.h"
#include "event_pump.h"
#include "foundation_fixture.h"
#include "wxCheckBoxUIHandler.h"
#include "wxComboBoxUIHandler.h"
#include "wxIniFileEx.h"
#include "wxTextUIHandler.h"
#include "wxUIKeeper.h"

using namespace foundationtest;

namespace {

// ---- remembered values of real controls ------------------------------------

/// A text handler that reports its own deletion.
class TrackedTextHandler : public wxTextUIHandler {
public:
    TrackedTextHandler(wxTextCtrl* text, const wxString& name, bool* deleted) : wxTextUIHandler(text, name), m_deleted(deleted) {}
    ~TrackedTextHandler() override { *m_deleted = true; }

private:
    // Written from the destructor, so the flag must outlive the handler. TearDown calls
    // wxUIKeeper::Release after the test body's locals are gone, so a test must have its tracked
    // handler deleted or released before it returns.
    bool* m_deleted;
};

// Gives each test one frame with a text box, a three-item combo and a check box. The keeper is a
// shared instance, so TearDown releases it to stop handlers leaking into the next test.
class KeeperControls : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "keeper");
        const wxString items[] = {"alpha", "beta", "gamma"};
        m_text = new wxTextCtrl(m_frame, wxID_ANY);
        // Valid selections are 0 to 2; the stored-value cases rely on there being exactly three
        // items.
        m_combo = new wxComboBox(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 3, items, wxCB_READONLY);
        m_check = new wxCheckBox(m_frame, wxID_ANY, "check");
        m_frame->Show();
    }
    void TearDown() override {
        // The keeper goes first, while the controls its handlers point to still exist. Destroy on
        // a top-level window just queues the deletion, so pending events are pumped before the
        // base fixture cleans up.
        wxUIKeeper::Release();
        // Null when a test has already destroyed the frame itself.
        if (m_frame) m_frame->Destroy();
        talvix::test::PumpPending();
        FoundationTest::TearDown();
    }
    wxString Stored(const wxString& group, const wxString& key) {
        wxIniFileEx ini(Home("config/UiRecord.ini"));
        return ini.HasKey(group, key) ? ini.GetString(group, key) : wxString("<none>");
    }

    wxUIKeeper* Keeper() { return wxUIKeeper::GetInstance(); }

    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxComboBox* m_combo = nullptr;
    wxCheckBox* m_check = nullptr;
};

TEST_F(KeeperControls, TextBoxRoundTripTurnsEscapedAtIntoAt) {
    // Starting from a non-empty text proves that attaching with nothing stored really clears the
    // box.
    m_text->ChangeValue("junk");
    Keeper()->Attach(new wxTextUIHandler(m_text, "login"));
    EXPECT_EQ("", m_text->GetValue());  // nothing stored: emptied
    m_text->ChangeValue("bob\\40corp@example.org");
    Keeper()->Detach(m_text);
    EXPECT_EQ("bob\\40corp@example.org", Stored("TEXTCTRL/login", "TEXT_VALUE"));
    Keeper()->Attach(new wxTextUIHandler(m_text, "login"));
    EXPECT_EQ("bob@corp@example.org", m_text->GetValue());
}

struct StoredCase {
    const char* name;
    const char* group;
    const char* entry;
    const char* value;
    // Check box rows put 0 here, and it is not compared for them.
    int comboSelection;  // expected, for combo cases
    bool checked;        // expected, for check cases
};

// The combo has three items, so "7" selects nothing, while "abc" parses to 0 and selects the
// first. For the check box a nonzero number means checked, so "2" checks it, but "true" has no
// digits, parses to 0 and leaves it unchecked.
const StoredCase kStoredCases[] = {
    {"combo_index", "COMBOBOXCTRL/server", "COMBO_SELECT_INDEX", "2", 2, false},
    {"combo_none", "COMBOBOXCTRL/server", "COMBO_SELECT_INDEX", "-1", wxNOT_FOUND, false},
    {"combo_beyond_items", "COMBOBOXCTRL/server", "COMBO_SELECT_INDEX", "7", wxNOT_FOUND, false},
    {"combo_text", "COMBOBOXCTRL/server", "COMBO_SELECT_INDEX", "abc", 0, false},
    {"check_one", "CHECKBOXCTRL/remember", "CHECK_SELECT_VALUE", "1", 0, true},
    {"check_two", "CHECKBOXCTRL/remember", "CHECK_SELECT_VALUE", "2", 0, true},
    {"check_word", "CHECKBOXCTRL/remember", "CHECK_SELECT_VALUE", "true", 0, false},
};

class KeeperStored : public KeeperControls, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(KeeperStored, AttachAppliesTheStoredValue) {
    const StoredCase& c = GetParam();
    WriteText(Home("config/UiRecord.ini"), wxString::Format("[%s]\n%s=%s\n", c.group, c.entry, c.value));
    // Starts the box in the opposite state, so a check box row passes just when Attach really
    // changes it.
    m_check->SetValue(!c.checked);
    // Both handlers are attached for every row, although the file has a section for one of them.
    // The group prefix below decides which control is compared.
    Keeper()->Attach(new wxComboBoxUIHandler(m_combo, "server"));
    Keeper()->Attach(new wxCheckBoxUIHandler(m_check, "remember"));
    if (wxString(c.group).StartsWith("COMBO"))
        EXPECT_EQ(c.comboSelection, m_combo->GetSelection());
    else
        EXPECT_EQ(c.checked, m_check->GetValue());
}

INSTANTIATE_TEST_SUITE_P(Values, KeeperStored, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A missing entry selects item 0, so "nothing selected" needs a stored value of its own. The test
// saves -1 and checks that a later Attach restores the empty selection instead of falling back to
// the first item.
TEST_F(KeeperControls, ComboWithNothingSelectedStoresMinusOne) {
    Keeper()->Attach(new wxComboBoxUIHandler(m_combo, "server"));
    EXPECT_EQ(0, m_combo->GetSelection());  // nothing stored: the first item
    m_combo->SetSelection(wxNOT_FOUND);
    Keeper()->Detach(m_combo);
    EXPECT_EQ("-1", Stored("COMBOBOXCTRL/server", "COMBO_SELECT_INDEX"));
    Keeper()->Attach(new wxComboBoxUIHandler(m_combo, "server"));
    EXPECT_EQ(wxNOT_FOUND, m_combo->GetSelection());
}

// Attaching a second handler to the same control still loads its value, but the keeper goes on
// recording the first. Detach looks the handler up by control: given the second handler, it saves
// the current text through the first one under TEXTCTRL/first and drops the record.
TEST_F(KeeperControls, FirstHandlerOfAControlStaysRecorded) {
    EXPECT_EQ(nullptr, Keeper()->GetUIHandler(m_text));
    WriteText(Home("config/UiRecord.ini"), "[TEXTCTRL/second]\nTEXT_VALUE=from second\n");
    auto* first = new wxTextUIHandler(m_text, "first");
    // Lives on the stack, which works because the keeper doesn't record it and so has no reason to
    // delete it.
    wxTextUIHandler second(m_text, "second");  // not recorded: the caller keeps it
    Keeper()->Attach(first);
    Keeper()->Attach(&second);
    EXPECT_EQ("from second", m_text->GetValue());
    EXPECT_EQ(first, Keeper()->GetUIHandler(m_text));
    Keeper()->Detach(&second);  // acts on the recorded one
    EXPECT_EQ("from second", Stored("TEXTCTRL/first", "TEXT_VALUE"));
    EXPECT_EQ("from second", Stored("TEXTCTRL/second", "TEXT_VALUE"));
    EXPECT_EQ(nullptr, Keeper()->GetUIHandler(m_text));
}

TEST_F(KeeperControls, WithoutAutoDestroyTheCallerKeepsTheHandler) {
    bool deleted = false;
    TrackedTextHandler handler(m_text, "login", &deleted);
    // Must come before the keeper gets a chance to delete anything: the handler is a local object,
    // and deleting it would be undefined behaviour.
    Keeper()->SetAutoDestoryUIHandler(false);
    Keeper()->Attach(&handler);
    m_text->ChangeValue("kept");
    Keeper()->Detach(m_text);
    EXPECT_FALSE(deleted);
    EXPECT_EQ("kept", Stored("TEXTCTRL/login", "TEXT_VALUE"));
    // Attached again so that Release has a recorded handler to leave alone; Detach had already
    // removed the earlier record.
    Keeper()->Attach(&handler);
    wxUIKeeper::Release();  // deletes nothing with the switch off
    EXPECT_FALSE(deleted);
}

// Release differs from Detach: it deletes the recorded handler but doesn't write the control's
// value, so the key stays absent from the file.
TEST_F(KeeperControls, ReleaseDeletesHandlersWithoutSaving) {
    bool deleted = false;
    Keeper()->Attach(new TrackedTextHandler(m_text, "login", &deleted));
    m_text->ChangeValue("never saved");
    wxUIKeeper::Release();
    EXPECT_TRUE(deleted);
    EXPECT_EQ("<none>", Stored("TEXTCTRL/login", "TEXT_VALUE"));
}

TEST_F(KeeperControls, DestroyedControlIsForgottenWithoutSaving) {
    bool deleted = false;
    Keeper()->Attach(new TrackedTextHandler(m_text, "login", &deleted));
    m_text->ChangeValue("gone with the control");
    // Deleting a child window directly also removes it from its parent's child list, so the frame
    // won't delete it a second time. The handler has to be gone by the time this statement ends,
    // since no events are pumped before the check.
    delete m_text;
    EXPECT_TRUE(deleted);
    EXPECT_EQ("<none>", Stored("TEXTCTRL/login", "TEXT_VALUE"));
    // A later control at any address starts afresh.
    auto* again = new wxTextCtrl(m_frame, wxID_ANY);
    // The allocator may hand out the address of the deleted control again, so a leftover record
    // keyed by that pointer would wrongly match here.
    EXPECT_EQ(nullptr, Keeper()->GetUIHandler(again));
    Keeper()->Attach(new wxTextUIHandler(again, "login"));
    EXPECT_NE(nullptr, Keeper()->GetUIHandler(again));
    // Destroying the whole frame forgets children too.
    m_frame->Destroy();
    // Keeps TearDown from calling Destroy on the frame again.
    m_frame = nullptr;
    talvix::test::PumpPending();
    // Release must also cope with running after the recorded control has gone.
    wxUIKeeper::Release();
}

// Covers both directions: a value already in the file isn't loaded into a box with the
// wxTE_PASSWORD style, and typed text isn't written on Detach.
TEST_F(KeeperControls, PasswordFieldIsNeverRemembered) {
    WriteText(Home("config/UiRecord.ini"), "[TEXTCTRL/password]\nTEXT_VALUE=planted\n");
    auto* password = new wxTextCtrl(m_frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    Keeper()->Attach(new wxTextUIHandler(password, "password"));
    EXPECT_EQ("", password->GetValue());
    password->ChangeValue("s3cret");
    Keeper()->Detach(password);
    // Searches the whole file instead of one key, so the text would be found under whatever
    // section or name it was written.
    EXPECT_EQ(wxNOT_FOUND, ReadText(Home("config/UiRecord.ini")).Find("s3cret"));
}

// ---- separate processes: a restart, opening files ------------------------------

struct ProbeResult {
    // Holds the raw wait status from g_spawn_sync, not an exit code; 0 means a normal exit with
    // code 0. The initial -1 remains when the process can't be started.
    int status = -1;
    std::string out;
};

// Runs the probe program to its end and returns its status and standard output. The entries in env
// are laid over a copy of this process's environment, and an empty cwd means the child inherits
// the current folder. Standard error isn't captured.
ProbeResult RunProbe(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                     const wxString& cwd = wxEmptyString) {
    std::vector<char*> argv;
    std::string probe = FOUNDATION_PROBE;
    argv.push_back(probe.data());
    // The argument vector needs writable char pointers, so the const arguments are copied. argv
    // points into these strings and into probe, so neither may change or go away until the spawn
    // returns.
    std::vector<std::string> copies(args);
    // Iterating by reference matters: a by-value loop variable would leave argv with pointers to
    // destroyed strings.
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    gchar** envp = g_get_environ();
    // g_environ_setenv may reallocate the array, so its return value replaces envp each time and
    // the final pointer is what g_strfreev frees.
    for (const auto& [name, value] : env) envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    ProbeResult result;
    gchar* out = nullptr;
    GError* error = nullptr;
    // Keeps the UTF-8 bytes alive through the spawn call; a pointer into a temporary would dangle.
    const std::string dir(cwd.utf8_str());
    if (!g_spawn_sync(cwd.empty() ? nullptr : dir.c_str(), argv.data(), envp, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                      nullptr, &result.status, &error)) {
        // Records a test failure but carries on, so the buffers are still freed and the caller
        // receives status -1.
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    if (out) result.out = out;
    g_free(out);
    g_strfreev(envp);
    return result;
}

class ProbeRuns : public FoundationTest {
protected:
    // Points the child at this test's own home and install folders. Successive runs in a test
    // share them, which is how a second process can find what the first one saved.
    std::map<std::string, std::string> HomeEnv() const {
        return {{"TALVIX_HOME", std::string(Home().utf8_str())}, {"TALVIX_DATA_DIR", std::string(Install().utf8_str())}};
    }
};

TEST_F(ProbeRuns, ControlValuesSurviveARestart) {
    ProbeResult saved = RunProbe({"keeper-save", "ann\\40corp x@y", "2", "1"}, HomeEnv());
    ASSERT_EQ(0, saved.status);
    // The \40 given to the first process comes back as @, while the space and the existing @ are
    // kept.
    const std::string expected = "text=ann@corp x@y\ncombo=2\ncheck=1\n";
    EXPECT_EQ(expected, RunProbe({"keeper-load"}, HomeEnv()).out);
    EXPECT_EQ(expected, RunProbe({"keeper-load"}, HomeEnv()).out);  // loading saves nothing

    // An empty text and zeros must overwrite the earlier values; if blanks were skipped on saving,
    // the old line would reappear.
    saved = RunProbe({"keeper-save", "", "0", "0"}, HomeEnv());
    EXPECT_EQ("text=\ncombo=0\ncheck=0\n", RunProbe({"keeper-load"}, HomeEnv()).out);
}

/// A desktop of its own: a handler for text files that records its arguments.
class OpenFiles : public ProbeRuns {
protected:
    // Builds a small desktop under the test's root: a recording script, its desktop entry, the
    // default-application list and a link to the MIME database. DesktopEnv then points the child
    // at these folders.
    void SetUp() override {
        ProbeRuns::SetUp();
        m_record = m_root + "/recorded";
        // The script writes each argument followed by a NUL byte, which no argument can contain,
        // so spaces and quotes need no escaping. It writes to a temporary name and then renames
        // it, so once m_record exists it is complete.
        WriteText(m_root + "/recorder.sh",
                  "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + m_record + ".tmp' && mv '" + m_record + ".tmp' '" + m_record + "'\n");
        chmod((m_root + "/recorder.sh").fn_str(), 0755);
        // Has the execute bit, but its interpreter doesn't exist, so trying to execute it fails.
        WriteText(m_root + "/broken.sh", "#!/nonexistent/interpreter\n");
        chmod((m_root + "/broken.sh").fn_str(), 0755);
        // The %f field stands for a single file path, so the script should receive exactly one
        // argument.
        WriteText(m_root + "/data/applications/talvix-recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + m_root + "/recorder.sh %f\nMimeType=text/plain;\n");
        // The desktop entry itself declares text/plain alone; C source files reach the recorder
        // through the text/x-csrc line here.
        WriteText(m_root + "/config/mimeapps.list",
                  "[Default Applications]\ntext/plain=talvix-recorder.desktop\ntext/x-csrc=talvix-recorder.desktop\n");
        // The system's MIME database, but none of the system's applications.
        wxFileName::Mkdir(m_root + "/sys", 0700);
        ASSERT_EQ(0, symlink("/usr/share/mime", (m_root + "/sys/mime").fn_str()));
    }
    std::map<std::string, std::string> DesktopEnv() const {
        auto env = HomeEnv();
        env["XDG_DATA_HOME"] = std::string((m_root + "/data").utf8_str());
        env["XDG_CONFIG_HOME"] = std::string((m_root + "/config").utf8_str());
        env["XDG_DATA_DIRS"] = std::string((m_root + "/sys").utf8_str());
        return env;
    }
    /// The recorded arguments, once the handler has written them.
    std::vector<std::string> Recorded() {
        // The application runs on its own and may write its record after the probe has exited, so
        // the file has to be waited for.
        talvix::test::PumpUntil([&] { return Exists(m_record); }, talvix::test::kSlowWaitMs);
        std::vector<std::string> args;
        const wxString text = ReadText(m_record);
        // A record that didn't appear in time gives an empty list, so the caller's comparison
        // fails in the ordinary way.
        if (text == "<missing>") return args;
        // Passing the length keeps the embedded NUL bytes; building the string from the pointer
        // alone would stop after the first argument.
        const std::string raw(text.utf8_str().data(), text.utf8_str().length());
        // Splits at the NUL bytes. For "a\0b\0" it takes "a" from 0 to 1, goes on at 2, takes "b"
        // up to 3 and ends at 4, so the last terminator adds no empty argument. A tail without a
        // terminator is taken whole.
        for (size_t start = 0; start < raw.size();) {
            const size_t end = raw.find('\0', start);
            args.push_back(raw.substr(start, end - start));
            start = end == std::string::npos ? raw.size() : end + 1;
        }
        return args;
    }

    wxString m_record;
};

TEST_F(OpenFiles, DefaultApplicationGetsTheExactPathAsOneArgument) {
    // Holds a leading dash, spaces, both kinds of quote, a command substitution and backticks: a
    // shell or a word splitter on the way would change or divide the name.
    const wxString name = "-it's a \"quoted\" name $(true) `x`.txt";
    const wxString path = m_root + "/" + name;
    WriteText(path, "hello");
    const std::string utf8Path(path.utf8_str());
    const ProbeResult run = RunProbe({"open", utf8Path}, DesktopEnv());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.out);  // no message box, no chooser
    EXPECT_EQ(std::vector<std::string>({utf8Path}), Recorded());
}

TEST_F(OpenFiles, RelativeNameWithLeadingDashIsPassedAsAPath) {
    WriteText(m_root + "/-n.txt", "hello");
    // The child runs in m_root and gets the bare name. The handler must see the full path, because
    // a bare "-n.txt" could be read as an option.
    const ProbeResult run = RunProbe({"open", "-n.txt"}, DesktopEnv(), m_root);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(std::vector<std::string>({std::string((m_root + "/-n.txt").utf8_str())}), Recorded());
}

TEST_F(OpenFiles, NoDefaultApplicationShowsTheChooser) {
    WriteText(m_root + "/unknown.tlvq", "data");
    const ProbeResult run = RunProbe({"choose", std::string((m_root + "/unknown.tlvq").utf8_str())}, DesktopEnv());
    EXPECT_EQ("chooser\n", run.out);
    EXPECT_FALSE(Exists(m_record));
}

TEST_F(OpenFiles, FailedStartShowsOneMessageBox) {
    // The .c ending gives a type that has a default application, so the run gets as far as
    // starting it and doesn't stop at the chooser.
    WriteText(m_root + "/main.c", "int main;");
    // GIO starts applications through a small launcher and reports only a
    // launcher that cannot start; a broken one makes every start fail.
    auto env = DesktopEnv();
    env["GIO_LAUNCH_DESKTOP"] = std::string((m_root + "/broken.sh").utf8_str());
    const ProbeResult run = RunProbe({"open", std::string((m_root + "/main.c").utf8_str())}, env);
    EXPECT_EQ("message:Message:|Fail to open file\n", run.out);
    EXPECT_FALSE(Exists(m_record));
}

// ---- the last-folder dialog ------------------------------------------------------

/// Ends the dialog from a timer, once it is showing, after `act` ran on it.
class DialogEnder : public wxTimer {
public:
    DialogEnder(DaxFileDialog& dialog, std::function<int(DaxFileDialog&)> act) : m_dialog(dialog), m_act(std::move(act)) {}
    void Notify() override {
        // The timer repeats, so ticks that arrive before the modal loop has begun are ignored and
        // a later one does the work.
        if (!m_dialog.IsModal()) return;
        // Stopping first keeps the action from running twice should it process events itself.
        Stop();
        // The action's result becomes the return value of ShowModal.
        m_dialog.EndModal(m_act(m_dialog));
    }

private:
    // Held by reference, so the dialog must outlive the timer; Show declares the dialog first, and
    // locals are destroyed in reverse order.
    DaxFileDialog& m_dialog;
    std::function<int(DaxFileDialog&)> m_act;
};

class LastFolderDialog : public FoundationTest {
protected:
    void SetUp() override {
        FoundationTest::SetUp();
        for (const char* sub : {"a", "b", "c"}) wxFileName::Mkdir(m_root + "/" + sub, 0700);
    }
    /// Shows a dialog (constructor folder `start`) with `key`, or the plain ShowModal when `key` is empty.
    int Show(const wxString& start, const wxString& key, std::function<int(DaxFileDialog&)> act) {
        DaxFileDialog dialog(nullptr, "Pick", start);
        DialogEnder ender(dialog, std::move(act));
        ender.Start(100);
        return key.empty() ? dialog.ShowModal() : dialog.ShowModal(key);
    }
};

// The remembered folder a takes precedence over the constructor's folder b, and cancelling leaves
// the key at a.
TEST_F(LastFolderDialog, StartsInTheRememberedFolderAndKeepsItAfterCancel) {
    DaxFileDialog::SetDefaultPath("SELECT_BITMAP", m_root + "/a");
    wxString shown;
    const int result = Show(m_root + "/b", "SELECT_BITMAP", [&](DaxFileDialog& d) {
        shown = d.GetDirectory();
        return wxID_CANCEL;
    });
    EXPECT_EQ(wxID_CANCEL, result);
    EXPECT_EQ(m_root + "/a", shown);
    EXPECT_EQ(m_root + "/a", DaxFileDialog::GetDefaultPath("SELECT_BITMAP"));
}

TEST_F(LastFolderDialog, FirstUseStartsInTheConstructorFolderAndOkMovesTheKey) {
    wxString shown;
    Show(m_root + "/b", "SAVE_BITMAP", [&](DaxFileDialog& d) {
        shown = d.GetDirectory();
        return wxID_CANCEL;
    });
    EXPECT_EQ(m_root + "/b", shown);
    // The key was empty before, so even a cancelled first use stores the folder the dialog started
    // in.
    EXPECT_EQ(m_root + "/b", DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));

    // OK in another folder: the next dialog with the key opens there.
    Show(m_root + "/b", "SAVE_BITMAP", [&](DaxFileDialog& d) {
        d.SetDirectory(m_root + "/c");
        return wxID_OK;
    });
    EXPECT_EQ(m_root + "/c", DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));
    // Moving one key leaves the other untouched.
    EXPECT_EQ("", DaxFileDialog::GetDefaultPath("SELECT_BITMAP"));

    // The plain ShowModal remembers nothing.
    Show(m_root + "/a", "", [&](DaxFileDialog&) { return wxID_CANCEL; });
    EXPECT_EQ(m_root + "/c", DaxFileDialog::GetDefaultPath("SAVE_BITMAP"));
}

}  // namespace
