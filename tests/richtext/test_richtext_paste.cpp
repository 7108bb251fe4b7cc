// What the user pastes reaches the shaper admitted, whichever field takes it.
// A line copied from anywhere (here the fixtures that crashed fribidi 1.0.8)
// is put on the real X clipboard and PRIMARY selection by xclip, and pasted
// with Ctrl+V and the middle button into every editable field of the chat
// window, the SMS composer, the broadcast window and the toolkit's kinds of
// field our dialogs are made of, under a window manager that gives them the
// keyboard: the client lives on, the field shows the text admitted, and the
// chat sends and stores the line whole. What the whole-text window copies is
// what the admission keeps, and pastes back the same way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/srchctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "BidiControls.h"
#include "BroadcastWindows.h"
#include "DaxChatRoom.h"
#include "DaxRecordManager.h"
#include "DaxRichText.h"
#include "DaxSmsComposer.h"
#include "MessageManager.h"
#include "PeerTextBounds.h"
#include "WholeTextFrame.h"
#include "bare_xmpp_client.h"
#include "bidi_text.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "signed_in_topframe.h"
#include "wait_limits.h"

using namespace talvix::test;

namespace {

wxString Fixture(const char* name) {
    return wxString::FromUTF8(BidiFixture(TALVIX_BIDI_FIXTURES, name));
}

/// What another program reads from the X selection `selection`.
std::string SelectionText(const std::string& selection) {
    const std::string command = "xclip -selection " + selection + " -o 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return std::string();
    std::string text;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, out)) > 0;) text.append(chunk, n);
    pclose(out);
    return text;
}

/// Puts `text` on the X selection `selection` ("clipboard" or "primary"),
/// served by xclip from then on, as another application's copy would be.
bool PutOnSelection(const std::string& selection, const wxString& text) {
    char path[] = "/tmp/talvix-paste-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const bool written = write(fd, utf8.data(), utf8.length()) == static_cast<ssize_t>(utf8.length());
    close(fd);
    const bool put = written && OpenboxSession::Run({"xclip", "-selection", selection, "-i", path});
    unlink(path);
    // xclip's server takes the selection after its starter has ended.
    return put && PumpUntil([&] { return SelectionText(selection) == utf8.data(); }, kSlowWaitMs);
}

/// The fields of `window` a user can write into, in their order.
void CollectEditable(wxWindow* window, std::vector<wxWindow*>& fields) {
    if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) {
        if (rich->IsEditable() && rich->IsShownOnScreen()) fields.push_back(window);
        return;
    }
    if (auto* entry = dynamic_cast<wxTextEntryBase*>(window)) {
        if (entry->IsEditable() && window->IsShownOnScreen()) fields.push_back(window);
        return;
    }
    for (wxWindow* child : window->GetChildren()) CollectEditable(child, fields);
}

wxTextEntryBase* Entry(wxWindow* field) {
    if (auto* rich = dynamic_cast<wxRichTextCtrl*>(field)) return rich;
    return dynamic_cast<wxTextEntryBase*>(field);
}

/// The text between the body's tags of a stanza, its escapes read.
wxString BodyOf(const std::string& stanza) {
    const size_t open = stanza.find("<body>");
    const size_t close = stanza.find("</body>");
    if (open == std::string::npos || close == std::string::npos) return wxString();
    std::string body = stanza.substr(open + 6, close - open - 6);
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        static const struct {
            const char* escape;
            char c;
        } kEscapes[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        bool replaced = false;
        for (const auto& e : kEscapes) {
            if (body.compare(i, std::strlen(e.escape), e.escape) == 0) {
                out += e.c;
                i += std::strlen(e.escape) - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += body[i];
    }
    return wxString::FromUTF8(out);
}

/// The body of the first message with one bob received after his first
/// `before` messages, waited for.
wxString NextBody(BareXmppClient& bob, size_t before) {
    std::string found;
    PumpUntil([&] {
        const std::vector<std::string> all = bob.Messages();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].find("<body>") != std::string::npos) {
                found = all[i];
                return true;
            }
        return false;
    }, kSlowWaitMs);
    return BodyOf(found);
}

/// A window of the toolkit's kinds of field our dialogs are made of.
wxFrame* ToolkitFields() {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "fields", wxDefaultPosition, wxSize(480, 400), wxDEFAULT_FRAME_STYLE,
                              "fields");
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxTextCtrl(panel, wxID_ANY), 0, wxEXPAND | wxALL, 4);
    sizer->Add(new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 120), wxTE_MULTILINE), 0,
               wxEXPAND | wxALL, 4);
    sizer->Add(new wxComboBox(panel, wxID_ANY), 0, wxEXPAND | wxALL, 4);
    sizer->Add(new wxSearchCtrl(panel, wxID_ANY), 0, wxEXPAND | wxALL, 4);
    panel->SetSizer(sizer);
    frame->Show();
    return frame;
}

}  // namespace

class RichTextPaste : public SignedInTopFrame<RichTextPaste> {
public:
    static ProsodyOptions ServerOptions() { return SuiteServerOptions({"alice", "bob"}, kFixture); }
    static void SetUpTestSuite() {
        SignedInTopFrame::SetUpTestSuite();
        s_openbox = std::make_unique<OpenboxSession>();
    }
    static void TearDownTestSuite() {
        s_openbox.reset();
        SignedInTopFrame::TearDownTestSuite();
    }

protected:
    void TearDown() override {
        // The selections go back to this process: the xclip serving them ends.
        for (bool primary : {false, true}) {
            wxTheClipboard->UsePrimarySelection(primary);
            if (wxTheClipboard->Open()) {
                wxTheClipboard->SetData(new wxTextDataObject("done"));
                wxTheClipboard->Close();
            }
        }
        wxTheClipboard->UsePrimarySelection(false);
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<DaxSmsComposer*>(w) || dynamic_cast<DaxBroadcastFrm*>(w) ||
                dynamic_cast<WholeTextFrame*>(w) || w->GetName() == "fields")
                w->Destroy();
        PumpPending();
        SignedInTopFrame::TearDown();
    }

    static DaxChatRoom* OpenRoom() {
        DaxChatRoom* room = MessageManager::GetInstance()->CreateSingleUserChatRoom("bob@localhost");
        if (room) room->ShowRoom();
        return room;
    }

    /// Gives `field` the keyboard, as a click on it would.
    static bool Focus(wxWindow* field) {
        wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(field));
        return PumpUntil([&] {
            if (wxWindow::FindFocus() == field) return true;
            if (top) top->Raise();
            field->SetFocus();
            PumpPending();
            return wxWindow::FindFocus() == field;
        }, kSlowWaitMs);
    }

    /// Pastes `text` into `field` the way named, through the X server.
    static bool Paste(wxWindow* field, const wxString& text, bool middleButton) {
        Entry(field)->Clear();
        PumpPending();
        if (!PutOnSelection(middleButton ? "primary" : "clipboard", text)) return false;
        if (!Focus(field)) return false;
        if (middleButton) {
            const wxRect at = field->GetScreenRect();
            const wxPoint middle(at.x + std::min(at.width / 2, 40), at.y + std::min(at.height / 2, 12));
            if (!OpenboxSession::Run({"xdotool", "mousemove", "--sync", std::to_string(middle.x),
                                      std::to_string(middle.y), "click", "2"}))
                return false;
        } else if (!OpenboxSession::Run({"xdotool", "key", "--clearmodifiers", "ctrl+v"})) {
            return false;
        }
        return PumpUntil([&] { return !Entry(field)->GetValue().empty(); }, kSlowWaitMs);
    }

    /// The field shows `text` as the admission keeps it.
    static void ExpectAdmitted(wxWindow* field, const wxString& text) {
        const wxString shown = Entry(field)->GetValue();
        EXPECT_EQ(shown, glyphpad::ShapeableText(text)) << shown.Left(200);
        EXPECT_LE(BidiNestingOf(shown).deepest, glyphpad::kMaxBidiDepth);
        EXPECT_TRUE(BidiNestingOf(shown).balanced);
    }

    static std::unique_ptr<OpenboxSession> s_openbox;
};

std::unique_ptr<OpenboxSession> RichTextPaste::s_openbox;

// Both fixtures, with the keys and with the middle button, into every field
// of the windows where the user writes: no field lays the raw text out.
TEST_F(RichTextPaste, EveryFieldTakesPastedTextAdmitted) {
    ASSERT_TRUE(s_openbox->Ready());
    DaxChatRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    const struct {
        const char* name;
        std::function<wxWindow*()> open;
    } windows[] = {
        {"chat window", [&] { return static_cast<wxWindow*>(room); }},
        {"SMS composer", [] {
             auto* composer = new DaxSmsComposer("13800000000", wxEmptyString);
             composer->Show();
             return static_cast<wxWindow*>(composer);
         }},
        {"broadcast", [] {
             auto* broadcast = new DaxBroadcastFrm(nullptr, false);
             broadcast->Show();
             return static_cast<wxWindow*>(broadcast);
         }},
        {"toolkit fields", [] { return static_cast<wxWindow*>(ToolkitFields()); }},
    };
    size_t pasted = 0;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        wxWindow* window = w.open();
        ASSERT_TRUE(PumpUntil([&] { return window->IsShownOnScreen(); }, kSlowWaitMs));
        std::vector<wxWindow*> fields;
        CollectEditable(window, fields);
        ASSERT_FALSE(fields.empty());
        for (size_t i = 0; i < fields.size(); ++i) {
            for (const char* fixture : {"bidi-isolates-190.txt", "bidi-isolates-929.txt"}) {
                for (bool middleButton : {false, true}) {
                    SCOPED_TRACE(std::string(fixture) + (middleButton ? " by the middle button" : " by Ctrl+V") +
                                 " into field " + std::to_string(i) + " (" +
                                 std::string(wxString(fields[i]->GetClassInfo()->GetClassName()).utf8_str()) + ")");
                    const wxString text = Fixture(fixture);
                    ASSERT_TRUE(Paste(fields[i], text, middleButton));
                    ExpectAdmitted(fields[i], text);
                    ++pasted;
                }
            }
            Entry(fields[i])->Clear();
        }
        if (window != room) window->Destroy();
        PumpPending();
    }
    std::printf("%zu pastes into the fields of %zu windows\n", pasted, std::size(windows));
}

// The chat's input box shows the pasted line admitted; Send sends it whole,
// as the user pasted it, and the records keep it whole: bob's client admits
// it as it admits every line.
TEST_F(RichTextPaste, TheChatSendsAndStoresAPastedLineWhole) {
    ASSERT_TRUE(s_openbox->Ready());
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    DaxRichText* input = room->GetInputCtrl();
    for (const char* fixture : {"bidi-isolates-190.txt", "bidi-isolates-929.txt"}) {
        SCOPED_TRACE(fixture);
        const wxString text = Fixture(fixture);
        const size_t before = bob->Messages().size();
        ASSERT_TRUE(Paste(input, text, false));
        ExpectAdmitted(input, text);
        ASSERT_TRUE(OpenboxSession::Run({"xdotool", "key", "--clearmodifiers", "Return"}));
        ASSERT_TRUE(PumpUntil([&] { return input->GetValue().empty(); }, kSlowWaitMs));
        EXPECT_EQ(NextBody(*bob, before), text);
        const std::vector<MessageRecord> kept = DaxRecordManager::GetInstance()->LoadRecords("bob@localhost", 1);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.back().body, text);
        // The own line shows admitted, as bob's client shows it.
        EXPECT_LE(BidiNestingOf(room->GetTranscript()).deepest, glyphpad::kMaxBidiDepth);
    }
}

// The whole-text window's Copy hands out what the admission keeps, never the
// raw record: pasted back into the input box it is taken as it is, and sent
// as it shows.
TEST_F(RichTextPaste, WhatTheWholeTextWindowCopiesPastesBackAdmitted) {
    ASSERT_TRUE(s_openbox->Ready());
    auto bob = Peer("bob");
    ASSERT_TRUE(bob);
    DaxChatRoom* room = OpenRoom();
    ASSERT_NE(room, nullptr);
    DaxRichText* input = room->GetInputCtrl();
    for (const char* fixture : {"bidi-isolates-190.txt", "bidi-isolates-929.txt"}) {
        SCOPED_TRACE(fixture);
        wxString line = Fixture(fixture);
        for (int i = 1; i <= 80; ++i) line << "\nrow " << i;
        WholeTextFrame* whole = WholeTextFrame::Open(room, "whole", line);
        ASSERT_TRUE(PumpUntil([&] { return whole->IsShownOnScreen(); }, kSlowWaitMs));
        auto* copy = dynamic_cast<wxButton*>(whole->FindWindow(wxID_COPY));
        ASSERT_NE(copy, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_COPY);
        click.SetEventObject(copy);
        copy->GetEventHandler()->ProcessEvent(click);
        wxString copied;
        {
            wxClipboardLocker locker;
            ASSERT_TRUE(!!locker);
            wxTextDataObject data;
            ASSERT_TRUE(wxTheClipboard->GetData(data));
            copied = data.GetText();
        }
        copied.Replace("\r\n", "\n");
        EXPECT_EQ(copied, glyphpad::ShapeableText(line));
        EXPECT_TRUE(glyphpad::IsShapeable(copied));
        whole->Destroy();
        PumpPending();

        Entry(input)->Clear();
        ASSERT_TRUE(Focus(input));
        ASSERT_TRUE(OpenboxSession::Run({"xdotool", "key", "--clearmodifiers", "ctrl+v"}));
        ASSERT_TRUE(PumpUntil([&] { return !input->GetValue().empty(); }, kSlowWaitMs));
        EXPECT_EQ(input->GetValue(), copied);
        const size_t before = bob->Messages().size();
        ASSERT_TRUE(room->SendInput());
        EXPECT_EQ(NextBody(*bob, before), copied);
    }
}

// Whatever puts text into the input box (here the program, as an input
// method's commit or an undo does), it is admitted before it is laid out,
// and more typed into an admitted text is admitted again: the line leaves
// as it was put in, every piece of it.
TEST(RichTextInput, WhatIsPutInIsLaidOutAdmittedAndLeavesAsPutIn) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "input", wxDefaultPosition, wxSize(400, 200));
    auto* input = new DaxRichText(frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 70), wxRE_MULTILINE);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return input->IsShownOnScreen(); }, kSlowWaitMs));
    const wxString fixture = Fixture("bidi-isolates-929.txt");
    wxString deep;
    for (int i = 0; i < 40; ++i) deep += wxUniChar(0x202E);
    deep += "abc";
    input->WriteText(fixture);
    input->LayoutContent();
    EXPECT_EQ(input->GetValue(), glyphpad::ShapeableText(fixture));
    input->SetInsertionPointEnd();
    input->WriteText(deep);
    input->LayoutContent();
    const wxString shown = input->GetValue();
    EXPECT_TRUE(glyphpad::IsShapeable(shown)) << shown.Right(200);
    EXPECT_LE(BidiNestingOf(shown).deepest, glyphpad::kMaxBidiDepth);
    EXPECT_EQ(input->AsEntered(shown), fixture + deep);
    input->Clear();
    input->WriteText("plain words");
    EXPECT_EQ(input->AsEntered(input->GetValue()), "plain words");
    frame->Destroy();
    PumpPending();
}
