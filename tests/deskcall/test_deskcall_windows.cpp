// The desk-phone library as a host loads it (libdeskcall.so by path,
// exports by name) against the test desk-phone service on loopback: the
// requests the service receives, the call windows its messages open, their
// buttons, and the host's callbacks. One library per process: the cases run
// in their order and share it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "call_window_probe.h"
#include "DeskcallLibrary.h"
#include "WireBytes.h"
#include "deskphone_service_process.h"
#include "event_pump.h"

using talvix::test::DeskphoneService;
using talvix::test::PumpUntil;
using namespace deskcall::test;

namespace {
// The literals are UTF-8 bytes, so they are decoded explicitly and do not depend on the locale the
// tests run under.
wxString Text(const char* utf8) { return wxString::FromUTF8(utf8); }

wxString g_placeholderNumber;  // what the contact callback answers for the empty number
// These grow through the whole run and no case empties them, so a case that checks exact contents
// notes the size first and compares only what came after it.
std::vector<wxString> g_idle, g_busy;

wxString g_numberPrefix;  // a host that normalises numbers puts this before each

// With both globals empty the number comes back unchanged, and an empty number stays empty. With
// the prefix "+", "8801" becomes "+8801"; the placeholder never gets the prefix.
PhoneInfoRecord Contact(const wxString& number) {
    PhoneInfoRecord record;
    record.SetNumber(number.empty() ? g_placeholderNumber : g_numberPrefix + number);
    return record;
}
void Idle(const wxString& number) { g_idle.push_back(number); }
void Busy(const wxString& number) { g_busy.push_back(number); }

/// Answers the transfer dialog: each entry is the text typed and the button.
class TransferAnswers : public wxModalDialogHook {
public:
    // The hook is active from construction to destruction, so the block around the object decides
    // which dialogs it answers.
    explicit TransferAnswers(std::vector<std::pair<wxString, int>> answers) : m_answers(std::move(answers)) {
        Register();
    }
    ~TransferAnswers() override { Unregister(); }
    std::vector<wxString> messages;

protected:
    // Any result but wxID_NONE makes ShowModal return it at once without showing the dialog. Other
    // dialogs, and a text dialog after the answers have run out, are therefore cancelled and
    // cannot block the run.
    int Enter(wxDialog* dialog) override {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry || m_answers.empty()) return wxID_CANCEL;
        wxString message;
        // The text may be spread over several static texts, one for each line, so their labels are
        // joined with nothing in between.
        for (wxWindow* child : entry->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) message += text->GetLabel();
        messages.push_back(message);
        // A copy, since the erase below removes the element it came from.
        const auto answer = m_answers.front();
        m_answers.erase(m_answers.begin());
        // The caller reads the typed text from the dialog after ShowModal returns, so it has to be
        // set even on a cancelled answer.
        entry->SetValue(answer.first);
        return answer.second;
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<std::pair<wxString, int>> m_answers;
};

// The search stays below the given window, because several call windows are open at once with the
// same button names. Gives null if the name is not found; the cast is unchecked, so the name must
// be that of a button.
wxButton* Button(wxWindow* window, const char* name) {
    return static_cast<wxButton*>(wxWindow::FindWindowByName(name, window));
}

/// "label answer hangup transfer other" with 1/0 for enabled.
std::string ButtonStates(wxWindow* window) {
    // All four buttons must exist. A ringing call, for example, reads "接听 1 1 0 0": the first two
    // can be pressed, the last two cannot.
    std::string text(Button(window, "WxButton1")->GetLabel().utf8_str());
    for (const char* name : {"WxButton1", "WxButton2", "WxButton3", "WxButton4"})
        text += Button(window, name)->IsEnabled() ? " 1" : " 0";
    return text;
}

// The event is handled before this returns, including any dialog the button opens, so a
// TransferAnswers must already be in place. True means that a handler took the click; a missing or
// disabled button gives false, as a user could not press it either.
bool Click(wxWindow* window, const char* name) {
    wxButton* button = Button(window, name);
    if (!button || !button->IsEnabled()) return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    return button->ProcessWindowEvent(click);
}

// The y is relative to the list's own top edge. The event goes straight to the list's handlers, so
// the selection can be read right after the call.
void ClickList(wxWindow* window, int y) {
    CallStateList* list = ListOf(window);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = 10;
    down.m_y = y;
    down.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(down);
}

/// A request line sent to the service from a socket of the test's own.
void SendMarker(int servicePort, const std::string& line) {
    // The payload is built first because its length is written into the record ahead of its bytes.
    std::vector<uint8_t> payload, record;
    deskcall::PutWord(payload, 0);
    deskcall::PutWord(payload, 0);
    deskcall::PutCounted(payload, line);
    deskcall::PutWord(record, 100);
    deskcall::PutWord(record, 0);
    deskcall::PutCounted(record, "marker");
    deskcall::PutCounted(record, "");
    deskcall::PutWord(record, static_cast<uint32_t>(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    // A fresh socket keeps this independent of the library, so it still works after the library
    // has logged out. Nothing is reported back: callers wait for the line to show up at the
    // service.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(servicePort));
    sendto(s, record.data(), record.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
}
}  // namespace

class DeskcallWindows : public ::testing::Test {
protected:
    // The service has to run first, since its port is passed to initDeskcall, and the callbacks
    // are set before that call so that no early message misses them. A failed assertion here
    // leaves s_library null, which SetUp then reports for each case.
    static void SetUpTestSuite() {
        s_service = std::make_unique<DeskphoneService>();
        ASSERT_TRUE(s_service->Start()) << s_service->Error();
        // Set before the library is loaded, so that it is in the environment from the library's
        // first code on.
        wxSetEnv("TALVIX_DATA_DIR", wxFileName(DESKCALL_LIBRARY).GetPath());
        wxString error;
        s_library = DeskcallLibrary::Get(&error);
        ASSERT_NE(s_library, nullptr) << error;
        s_library->SetPhoneInfo(&Contact);
        s_library->SetDPXPhoneIDLE(&Idle);
        s_library->SetDPXPhoneBUSY(&Busy);
        s_library->initDeskcall("127.0.0.1", static_cast<unsigned short>(s_service->Port()), "127.0.0.1");
    }
    static void TearDownTestSuite() {
        // Destroy only schedules the deletion of a top-level window; the pumping that follows
        // carries it out while the service still exists.
        for (wxTopLevelWindow* w : CallWindows()) w->Destroy();
        talvix::test::PumpPending();
        s_service.reset();
    }
    // Puts back what a case may have changed in the shared state. The case on added numbers, for
    // one, ends with no contact callback at all. The busy callback is not restored here, so a case
    // that clears it must set it again.
    void SetUp() override {
        ASSERT_NE(s_library, nullptr);
        g_placeholderNumber.clear();
        g_numberPrefix.clear();
        s_library->SetPhoneInfo(&Contact);
    }

    static DeskphoneService& Service() { return *s_service; }
    static DeskcallLibrary& Library() { return *s_library; }
    // Hidden windows do not count. The window is looked up again on each turn, since it may not
    // exist yet when the wait begins.
    static bool WaitWindow(const wxString& number) {
        return PumpUntil([&] { return WindowWith(number) != nullptr && WindowWith(number)->IsShown(); });
    }

    static std::unique_ptr<DeskphoneService> s_service;
    static DeskcallLibrary* s_library;
};
std::unique_ptr<DeskphoneService> DeskcallWindows::s_service;
DeskcallLibrary* DeskcallWindows::s_library = nullptr;

TEST_F(DeskcallWindows, CallsReachTheServiceWithTheirIdsAndOpenTheirWindow) {
    // The exports that do nothing send nothing either (the count below).
    void* loaded = dlopen(DESKCALL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so these are the
    // exports of the very copy the fixture uses. The later dlclose just gives back this extra
    // reference.
    ASSERT_NE(loaded, nullptr);
    auto fn = reinterpret_cast<int (*)()>(dlsym(loaded, "fnDeskcall"));
    auto take = reinterpret_cast<void (*)()>(dlsym(loaded, "DPXTakeCall"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(loaded, "DPXClearCall"));
    ASSERT_TRUE(fn && take && clear);
    EXPECT_EQ(fn(), 42);
    take();
    clear();
    dlclose(loaded);
    Library().DPXMakeCall("");
    Library().DPXMakeCall("80 01");
    Library().DPXMakeCall("8001");
    // Waiting after each request fixes the order in which the service logs them, which the checks
    // by index below rely on.
    ASSERT_TRUE(Service().WaitLine("line=makeCall 8001"));
    Library().DPXLogin();
    ASSERT_TRUE(Service().WaitLine("line=login"));
    Library().DPXMakeCall("8002");
    ASSERT_TRUE(Service().WaitLine("line=makeCall 8002"));

    // The third group is matched in lower case and the other four in upper case, so an id written
    // wholly in upper case fails as soon as that group holds a letter.
    const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    const std::vector<std::string> requests = Service().LinesWith("request ");
    ASSERT_EQ(requests.size(), 3u) << "an empty or spaced number sent something";
    EXPECT_TRUE(std::regex_match(requests[0], std::regex("request id=1 type=1024 line=makeCall 8001 " +
                                                          std::string(R"(\{[0-9A-F-]{8}.*\})"))))
        << requests[0];
    // The session is the last word of the line, from its opening brace to its closing one.
    const std::string session = requests[0].substr(requests[0].rfind(' ') + 1);
    EXPECT_TRUE(std::regex_match(session, guid)) << session;
    // Login carries id 0 and uses up no number: the calls before and after it have ids 1 and 2.
    EXPECT_EQ(requests[1], "request id=0 type=0 line=login");
    EXPECT_EQ(requests[2].substr(0, std::string("request id=2 type=1024 line=makeCall 8002 {").size()),
              "request id=2 type=1024 line=makeCall 8002 {");
    // Each call gets a session of its own.
    EXPECT_NE(requests[2].substr(requests[2].rfind(' ') + 1), session);

    // The service rings (0x100) and connects (0x200): two rows, both talking.
    ASSERT_TRUE(PumpUntil([] {
        wxTopLevelWindow* w = WindowWith("8001");
        // Each row reads number=state. The first row belongs to the empty number, for which
        // Contact answers the placeholder, empty here, so nothing stands before its "=".
        return w && w->IsShown() && Rows(w) == std::vector<std::string>{"=通话中", "8001=通话中"};
    })) << (WindowWith("8001") ? ::testing::PrintToString(Rows(WindowWith("8001"))) : "no window");
    EXPECT_EQ(ButtonStates(WindowWith("8001")), "保持 0 1 1 0");
}

TEST_F(DeskcallWindows, ButtonsSendTheirRequestsForTheWindowsSession) {
    // The words are the state, the session and the numbers. State 100 shows as ringing and 200 as
    // talking, and R1 is the session the buttons' requests must name.
    Service().Send("call 100 R1 8101");
    ASSERT_TRUE(WaitWindow("8101"));
    wxTopLevelWindow* window = WindowWith("8101");
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"=响铃中", "8101=响铃中"}));
    EXPECT_EQ(ButtonStates(window), "接听 1 1 0 0");

    ASSERT_TRUE(Click(window, "WxButton1"));
    ASSERT_TRUE(Service().WaitLine("line=takeCall"));
    EXPECT_EQ(Service().LinesWith("line=takeCall"), std::vector<std::string>{"request id=0 type=0 line=takeCall R1"});

    Service().Send("call 200 R1 8101");
    // Once talking, the first button changes its label and is disabled, while hanging up and
    // transferring are possible.
    ASSERT_TRUE(PumpUntil([&] { return ButtonStates(window) == "保持 0 1 1 0"; }));
    {
        // One click uses both answers: the number with a space is refused and the dialog comes
        // back with a message about spaces, then the cancel ends it. Neither may send a request.
        TransferAnswers answers({{"81 02", wxID_OK}, {"", wxID_CANCEL}});
        ASSERT_TRUE(Click(window, "WxButton3"));
        ASSERT_EQ(answers.messages.size(), 2u);
        // The dialog shows the message's lines, the trailing line feed none.
        EXPECT_EQ(answers.messages[0], Text("拨打电话,请输入号码:"));
        EXPECT_NE(answers.messages[1].find("spaces"), wxString::npos) << answers.messages[1];
    }
    {
        TransferAnswers answers({{"8102", wxID_OK}});
        ASSERT_TRUE(Click(window, "WxButton3"));
    }
    ASSERT_TRUE(Service().WaitLine("line=transferCall"));
    {
        // A number is typed but the dialog is cancelled, so 8103 must not reach the service.
        TransferAnswers answers({{"8103", wxID_CANCEL}});
        ASSERT_TRUE(Click(window, "WxButton3"));
    }
    ASSERT_TRUE(Click(window, "WxButton2"));
    ASSERT_TRUE(Service().WaitLine("line=clearCall R1"));
    // Checked only after the later clearCall has arrived, so a request wrongly sent by a refused
    // or cancelled dialog would be in the list by now. Only 8102 may be there.
    EXPECT_EQ(Service().LinesWith("line=transferCall"),
              std::vector<std::string>{"request id=0 type=0 line=transferCall R1 8102"});

    // The service hangs the session's number up: idle callback, rows hung up.
    ASSERT_TRUE(PumpUntil([] { return !g_idle.empty() && g_idle.back() == "8101"; }));
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"=己挂机", "8101=己挂机"}));
    EXPECT_EQ(ButtonStates(window), "接听 0 0 0 0");
}

TEST_F(DeskcallWindows, IdleLinesAreMarkedInEveryWindowAndReportedInOrder) {
    Service().Send("call 100 I1 8201");
    Service().Send("call 100 I2 8202");
    ASSERT_TRUE(WaitWindow("8201"));
    ASSERT_TRUE(WaitWindow("8202"));
    wxTopLevelWindow* first = WindowWith("8201");
    wxTopLevelWindow* second = WindowWith("8202");
    ASSERT_NE(first, second);
    const size_t before = g_idle.size();
    // The message names "-" in place of a session and lists two numbers, and it is expected to act
    // on windows of any session.
    Service().Send("call 40000 - 8201;8202");
    ASSERT_TRUE(PumpUntil([&] { return g_idle.size() >= before + 2; }));
    EXPECT_EQ(std::vector<wxString>(g_idle.begin() + before, g_idle.end()), (std::vector<wxString>{"8201", "8202"}));
    const std::vector<wxTopLevelWindow*> windows = CallWindows();
    ASSERT_FALSE(windows.empty());
    // Windows that earlier cases left open are checked too: they never had these numbers, yet must
    // now show a row for each.
    for (wxTopLevelWindow* w : windows) {
        const std::vector<std::string> rows = Rows(w);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "8201=己挂机"), rows.end()) << ::testing::PrintToString(rows);
        EXPECT_NE(std::find(rows.begin(), rows.end(), "8202=己挂机"), rows.end()) << ::testing::PrintToString(rows);
    }

    // A busy line counts only in its own session's window.
    const size_t busyBefore = g_busy.size();
    Service().Send("call 1000 I1 8201");
    ASSERT_TRUE(PumpUntil([&] { return g_busy.size() > busyBefore; }));
    EXPECT_EQ(g_busy.back(), "8201");
    const std::vector<std::string> own = Rows(first), other = Rows(second);
    EXPECT_NE(std::find(own.begin(), own.end(), "8201=线路忙"), own.end()) << ::testing::PrintToString(own);
    EXPECT_NE(std::find(other.begin(), other.end(), "8201=己挂机"), other.end()) << ::testing::PrintToString(other);
}

TEST_F(DeskcallWindows, EmptyNumbersAreSkippedAndABusyLineWithoutItsCallbackTellsNobody) {
    // A number list with a leading and a trailing ";": only the two numbers.
    const size_t before = g_idle.size();
    // An empty piece of the list must not reach the callback; the exact comparison at the end
    // would show it as an empty string.
    Service().Send("call 40000 - ;8901;8902;");
    ASSERT_TRUE(PumpUntil([&] { return g_idle.size() >= before + 2; }));
    // Without a busy callback a busy line reaches no other callback; the idle
    // line after it shows it was handled.
    Library().SetDPXPhoneBUSY(nullptr);
    const size_t busyBefore = g_busy.size();
    Service().Send("call 1000 - 8903");
    Service().Send("call 40000 - 8904");
    ASSERT_TRUE(PumpUntil([&] { return !g_idle.empty() && g_idle.back() == "8904"; }));
    // SetUp does not restore this callback, so the cases that follow depend on it.
    Library().SetDPXPhoneBUSY(&Busy);
    EXPECT_EQ(std::vector<wxString>(g_idle.begin() + before, g_idle.end()),
              (std::vector<wxString>{"8901", "8902", "8904"}));
    EXPECT_EQ(g_busy.size(), busyBefore);
}

TEST_F(DeskcallWindows, ThreePartiesChangeOneByOneAndClicksBelowTheRowsSelectNothing) {
    Service().Send("call 100 T1 8401;8402");
    ASSERT_TRUE(WaitWindow("8402"));
    wxTopLevelWindow* window = WindowWith("8402");
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"=响铃中", "8401=响铃中", "8402=响铃中"}));
    Service().Send("call 200 T1 8401");
    // Row 0 is the empty number's, so index 1 is 8401, the only party that the message changes.
    ASSERT_TRUE(PumpUntil([&] { return Rows(window)[1] == "8401=通话中"; }));
    EXPECT_EQ(Rows(window), (std::vector<std::string>{"=响铃中", "8401=通话中", "8402=响铃中"}));

    CallStateList* list = ListOf(window);
    // Rows are kRowHeight + 1 apart, and the extra 10 lands inside the row. One step down is the
    // second row, which GetSelection reports as 2, so it counts from 1.
    ClickList(window, CallStateList::kRowHeight + 1 + 10);  // the second row
    EXPECT_EQ(list->GetSelection(), 2);
    // Three steps down is where a fourth row would start. With three rows nothing is there, and
    // the selection has to stay at 2.
    ClickList(window, 3 * (CallStateList::kRowHeight + 1) + 10);  // below the third row
    EXPECT_EQ(list->GetSelection(), 2);
    // The buttons follow the row selected before the click: the talking one.
    EXPECT_EQ(ButtonStates(window), "保持 0 1 1 0");
}

TEST_F(DeskcallWindows, ConferenceLeavesAHiddenRegisteredWindow) {
    auto hidden = [] {
        size_t n = 0;
        for (wxTopLevelWindow* w : CallWindows())
            if (!w->IsShown()) ++n;
        return n;
    };
    // Only the increase is compared, so hidden windows from earlier cases do not matter.
    const size_t hiddenBefore = hidden();
    Library().DPXConfCall("8501", "8502");
    ASSERT_TRUE(Service().WaitLine("line=conferenceCall"));
    const std::string line = Service().LinesWith("line=conferenceCall").back();
    // The match holds iterators into line, which is why line is a named local that outlives it.
    const std::smatch match = [&] {
        std::smatch m;
        std::regex_match(line, m, std::regex(R"(request id=0 type=0 line=conferenceCall (\{[^ ]+\}) 8501;8502)"));
        return m;
    }();
    // The whole match plus one group, the session in its braces; a line that does not match gives
    // size 0.
    ASSERT_EQ(match.size(), 2u) << line;
    ASSERT_EQ(hidden(), hiddenBefore + 1);
    wxTopLevelWindow* conference = nullptr;
    // A window that is hidden and has no rows yet is taken for the new one, as there is no number
    // to find it by.
    for (wxTopLevelWindow* w : CallWindows())
        if (!w->IsShown() && ListOf(w)->GetRowCount() == 0) conference = w;
    ASSERT_NE(conference, nullptr);

    // The service's report of that session fills and shows the same window.
    Service().Send("call 8000 " + match[1].str() + " 8501;8502");
    ASSERT_TRUE(PumpUntil([&] { return conference->IsShown(); }));
    EXPECT_EQ(Rows(conference), (std::vector<std::string>{"=会议中", "8501=会议中", "8502=会议中"}));
}

TEST_F(DeskcallWindows, RowsStayWithTheNumberTheyWereAddedUnder) {
    const struct {
        const char* what;
        DPXPhoneInfoCallback contact;
        const char* prefix;
        const char* session;
        const char* number;
        std::vector<std::string> rows;  // after ringing, then talking
    } cases[] = {
        {"a host that normalises numbers", &Contact, "+", "N1", "8801", {"=通话中", "+8801=通话中"}},
        {"a host without a contact callback", nullptr, "", "N2", "8802", {"=通话中", "=通话中"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Library().SetPhoneInfo(c.contact);
        g_numberPrefix = c.prefix;
        const size_t before = CallWindows().size();
        Service().Send(std::string("call 100 ") + c.session + " " + c.number);
        // WindowWith is no help here, as the shown number may be altered or empty, so the new
        // window is noticed by the count.
        ASSERT_TRUE(PumpUntil([&] { return CallWindows().size() == before + 1; }));
        wxTopLevelWindow* window = CallWindows().back();  // the newest
        Service().Send(std::string("call 200 ") + c.session + " " + c.number);
        ASSERT_TRUE(PumpUntil([&] { return Rows(window).back().find("通话中") != std::string::npos; }));
        EXPECT_EQ(Rows(window), c.rows);
    }
}

TEST_F(DeskcallWindows, OnlyTheServiceReachesTheLibrary) {
    // Sent first, so that the genuine call's window appears only after the library has had the
    // chance to act on this one.
    Service().Send("spoof 100 X1 8601");
    Service().Send("call 100 X2 8602");
    ASSERT_TRUE(WaitWindow("8602"));
    EXPECT_EQ(WindowWith("8601"), nullptr);
}

TEST_F(DeskcallWindows, TheHangUpOfThePlaceholderNumberClosesWindows) {
    // Has to be set before the call, since the first row takes its number from Contact when the
    // window is filled.
    g_placeholderNumber = "8300";
    Service().Send("call 100 P1 8301");
    ASSERT_TRUE(WaitWindow("8301"));
    EXPECT_EQ(Rows(WindowWith("8301")), (std::vector<std::string>{"8300=响铃中", "8301=响铃中"}));
    Service().Send("call 40000 P1 8300");
    // The window is deleted, so it is looked up by number each time and no pointer to it is kept.
    ASSERT_TRUE(PumpUntil([] { return WindowWith("8301") == nullptr; }));
    // A later message of the session opens a new window.
    Service().Send("call 200 P1 8301");
    ASSERT_TRUE(WaitWindow("8301"));
}

// Has to stay the last case: the library is shared and is logged out from here on.
TEST_F(DeskcallWindows, AfterLogoutNothingIsSent) {
    Library().DPXLogout();
    ASSERT_TRUE(Service().WaitLine("line=logout"));
    Library().DPXMakeCall("8701");
    // The marker goes out after the refused call, so once the service has logged it, a request for
    // 8701 would have been logged as well.
    SendMarker(Service().Port(), "marker-after-logout");
    ASSERT_TRUE(Service().WaitLine("line=marker-after-logout"));
    EXPECT_TRUE(Service().LinesWith("8701").empty());
    // The port is free again.
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(5610);
    // The address is left zero, meaning all interfaces, so the bind fails if a socket in this
    // process still holds the port.
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    close(s);
}
