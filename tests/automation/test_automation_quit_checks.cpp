// Receiver checks around a real quit: the real client, in a process of its
// own on the test's session bus, is asked for a check (SendMessageTo), told
// to quit, and sent more checks until it has left the bus. Once its close is
// under way every check is refused; none makes the answer handler again
// after the shut-down released it, and the client ends normally. Then, in
// the test's process, the same after a release of the event centre.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "DaxJabberEventCenter.h"
#include "HResult.h"
#include "HostMessageFunctions.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "wait_limits.h"

using talvix::automation::kClientInterface;
using talvix::test::BusClient;
using talvix::test::ChildProgram;
using talvix::test::PumpUntil;

namespace {

GVariant* CheckArguments(const char* text) {
    return g_variant_new("((bs)b(bs))", TRUE, text, TRUE, TRUE, "bob");
}

std::vector<std::string> Lines(const wxString& path) {
    std::ifstream in(path.utf8_string());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The journal, for a failure's message.
std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST(AutomationQuitChecks, ChecksSentAroundARealQuitAreRefusedOnceItBegan) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    const wxString home = wxFileName::CreateTempFileName("talvix-quit-checks");
    wxRemoveFile(home);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    const wxString journal = home + "/journal";
    setenv("TALVIX_HOME", home.utf8_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.utf8_str(), 1);
    setenv("TALVIX_JOURNAL", journal.utf8_str(), 1);

    ChildProgram client({TALVIX_PROGRAM});
    BusClient caller;
    ASSERT_TRUE(caller.Connected());
    std::string path;
    // Served once the main window stands.
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (path.empty() && caller.CreateInstance(&path) != comlite::S_OK) return false;
            GVariant* reply = caller.Call(path, kClientInterface, "IsLoggedIn", nullptr);
            if (reply) g_variant_unref(reply);
            return reply != nullptr;
        },
        talvix::test::kSlowWaitMs))
        << client.Output();

    // A check before the quit makes the handler.
    std::string error;
    GVariant* before = caller.Call(path, kClientInterface, "SendMessageTo", CheckArguments("before"), &error);
    ASSERT_NE(before, nullptr) << error;
    g_variant_unref(before);

    long result = -1;
    ASSERT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
    EXPECT_EQ(result, 1);
    // Checks keep coming, several at a time, until the client is gone.
    std::vector<std::string> answers;
    int inFlight = 0;
    const auto answered = [&](GVariant* reply, const std::string& failure) {
        --inFlight;
        if (!reply) {
            answers.push_back(failure);
            return;
        }
        gint32 hr = -1;
        g_variant_get_child(reply, 0, "i", &hr);
        answers.push_back(std::to_string(hr));
    };
    ASSERT_TRUE(PumpUntil(
        [&] {
            caller.Drain();
            for (; inFlight < 8 && !client.Wait(0); ++inFlight)
                caller.Send(path, kClientInterface, "SendMessageTo", CheckArguments("during"), answered);
            return client.Wait(0);
        },
        talvix::test::kSlowWaitMs))
        << client.Output();
    EXPECT_EQ(client.ExitCode(), 0) << client.Output() << Text(Lines(journal));
    ASSERT_TRUE(PumpUntil([&] {
        caller.Drain();
        return inFlight == 0;
    }));

    // Answers come in the order served: after the first refusal, none is carried out.
    size_t refused = answers.size();
    for (size_t i = 0; i < answers.size() && refused == answers.size(); ++i)
        if (answers[i].find("org.talvix.Client.Error.Quitting") != std::string::npos) refused = i;
    for (size_t i = refused; i < answers.size(); ++i) EXPECT_NE(answers[i], "0") << "answer " << i;

    const std::vector<std::string> lines = Lines(journal);
    size_t released = lines.size(), made = 0, madeAfter = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("release 5", 0) == 0) released = i;
        if (lines[i] == "receiver checks: answer handler made") (i > released ? madeAfter : made) += 1;
    }
    ASSERT_LT(released, lines.size()) << "the shut-down chain did not run";
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(madeAfter, 0u) << "a check made the answer handler again after its release";

    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
}

// The window the real quit leaves is short; here it is held open: once the
// shut-down has released the event centre, a check over the bus or from the
// host is refused, stores nothing and makes no handler. The centre stays
// released for the rest of the process, so this test comes last in the file.
TEST(AutomationQuitChecks, ChecksAfterTheEventCentreIsReleasedAreRefused) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    const wxString home = wxFileName::CreateTempFileName("talvix-released-checks");
    wxRemoveFile(home);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    const wxString journal = home + "/journal";
    setenv("TALVIX_JOURNAL", journal.utf8_str(), 1);
    ATLModuleHandle* handle = ATLModuleHandle::GetInstance();
    ASSERT_TRUE(handle->InitATL(true));
    BusClient caller;
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);

    DaxJabberEventCenter::Release();
    std::string error;
    EXPECT_EQ(caller.Call(path, kClientInterface, "SendMessageTo", CheckArguments("over the bus"), &error), nullptr);
    EXPECT_NE(error.find("org.talvix.Client.Error.Quitting"), std::string::npos) << error;
    EXPECT_EQ(SendMessageToImpl(L"from the host", 1, L"bob"), 1);
    EXPECT_EQ(SendBroadcastToImpl(L"from the host", L"bob"), 1);
    EXPECT_EQ(BeginPortalExFromImpl(1, "bob", 1), 1);
    EXPECT_TRUE(talvix::hostmsg::PendingActionIds().empty());
    const std::vector<std::string> lines = Lines(journal);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "receiver checks: answer handler made"), 0) << Text(lines);

    handle->ExitATL();
    unsetenv("TALVIX_JOURNAL");
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
}
