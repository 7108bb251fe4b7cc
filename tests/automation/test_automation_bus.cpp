// The automation server on a session bus of the test's own, reached from
// further connections as other programs would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include <wx/filename.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "HResult.h"
#include "SessionBusAddress.h"
#include "TalvixModule.h"
#include "bus_client.h"
#include "event_pump.h"

using talvix::automation::kClientInterface;
using talvix::automation::kEventInterface;
using talvix::automation::kObjectInterface;
using talvix::test::BusClient;
using talvix::test::PumpUntil;

namespace {

// Runs the server inside the test process, so a test can set what a caller sees over the bus
// against the server's own state, such as its lock count and its objects. The handle is one shared
// instance, so each test starts it in SetUp and ends it in TearDown.
class AutomationBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(Handle()->InitATL(true));
        ASSERT_TRUE(Handle()->OwnsBusName());
        // The running server itself accounts for this one lock; the counts in the tests below
        // build on it.
        ASSERT_EQ(_Module.GetLockCount(), 1);
    }
    // Runs after the test's own BusClient locals are gone, and also when an assertion in SetUp
    // failed. The count must be back at zero, or the next test's baseline of 1 would not hold.
    void TearDown() override {
        Handle()->ExitATL();
        EXPECT_EQ(_Module.GetLockCount(), 0);
    }
    static ATLModuleHandle* Handle() { return ATLModuleHandle::GetInstance(); }
    static talvix::automation::AutomationServer& Server() { return *Handle()->Server(); }

    /// Fires the marker event on `path`, after which nothing else is due.
    static void FireMarker(const std::string& path) {
        // The path must name a live object, as the result of Find is used unchecked. The bus keeps
        // the order of one sender's signals, so once a client has this one, whatever the server
        // sent it earlier has arrived too.
        Server().Find(path)->Events().Fire([](comlite::ITalvixClientEvent& sink) { sink.OnClientClosed(0); });
    }
    // Looks only at signals already collected and does not pump, so wait for a later signal before
    // relying on a count of zero.
    static std::size_t Count(const BusClient& client, const std::string& name) {
        std::size_t count = 0;
        for (const auto& s : client.Signals()) count += s.name == name;
        return count;
    }
};

TEST_F(AutomationBusTest, ObjectsAndLocksCountAndGoWithTheirCaller) {
    BusClient caller;
    ASSERT_TRUE(caller.Connected());
    std::string first, second;
    ASSERT_EQ(caller.CreateInstance(&first), comlite::S_OK);
    ASSERT_EQ(caller.CreateInstance(&second), comlite::S_OK);
    EXPECT_NE(first, second);
    // One for the server and one for each of the two objects.
    EXPECT_EQ(_Module.GetLockCount(), 3);

    EXPECT_EQ(caller.LockServer(true), comlite::S_OK);
    EXPECT_EQ(_Module.GetLockCount(), 4);
    EXPECT_EQ(caller.LockServer(false), comlite::S_OK);
    // A caller cannot release a lock it never took.
    EXPECT_EQ(caller.LockServer(false), comlite::E_FAIL);
    EXPECT_EQ(_Module.GetLockCount(), 3);

    GVariant* released = caller.Call(first, kObjectInterface, "Release", nullptr);
    ASSERT_NE(released, nullptr);
    g_variant_unref(released);
    EXPECT_EQ(_Module.GetLockCount(), 2);
    std::string error;
    // The path is gone after the first Release, so this call fails as a bus error with a null
    // reply, not with a result code.
    EXPECT_EQ(caller.Call(first, kObjectInterface, "Release", nullptr, &error), nullptr);
    EXPECT_NE(error.find("UnknownObject"), std::string::npos) << error;

    // A caller that leaves the bus loses its objects and its locks.
    EXPECT_EQ(caller.LockServer(true), comlite::S_OK);
    EXPECT_EQ(_Module.GetLockCount(), 3);
    // At this point the count is 3: the server, the second object and the new lock. Leaving must
    // drop the last two, and the server learns of it through the event loop, hence the pumping
    // wait for 1.
    caller.Disconnect();
    EXPECT_TRUE(PumpUntil([] { return _Module.GetLockCount() == 1; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(Server().ObjectCount(), 0u);
}

TEST_F(AutomationBusTest, AnObjectAnswersOnlyItsCreator) {
    BusClient owner, other;
    std::string path;
    ASSERT_EQ(owner.CreateInstance(&path), comlite::S_OK);
    std::string error;
    EXPECT_EQ(other.Call(path, kClientInterface, "Quit", g_variant_new("(i)", 1), &error), nullptr);
    EXPECT_NE(error.find("UnknownObject"), std::string::npos) << error;
    guint32 cookie = 0;
    EXPECT_EQ(other.Advise(path, &cookie), -1);
    // Checked in the server itself: the refused Advise left no sink behind on the owner's object.
    EXPECT_EQ(Server().Find(path)->Events().Count(), 0u);
}

TEST_F(AutomationBusTest, MethodsAnswerTheirResultCodeFirst) {
    BusClient caller;
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);

    // No main window in this process: a forced quit has nothing to close.
    GVariant* reply = caller.Call(path, kClientInterface, "Quit", g_variant_new("(i)", 1));
    ASSERT_NE(reply, nullptr);
    gint32 hr = -1, result = -1;
    g_variant_get(reply, "(ii)", &hr, &result);
    g_variant_unref(reply);
    EXPECT_EQ(hr, comlite::S_OK);
    EXPECT_EQ(result, 1);

    reply = caller.Call(path, kClientInterface, "GetUserName", nullptr);
    ASSERT_NE(reply, nullptr);
    // Only the shape is checked: the result code, then the text as a pair of a flag and a string.
    EXPECT_STREQ(g_variant_get_type_string(reply), "(i(bs))");
    g_variant_unref(reply);

    // Arguments of the wrong form never reach the client.
    std::string error;
    EXPECT_EQ(caller.Call(path, kClientInterface, "SetServer", g_variant_new("(si)", "host", 1), &error), nullptr);
    EXPECT_NE(error.find("InvalidArgs"), std::string::npos) << error;
    EXPECT_EQ(caller.Call(path, kClientInterface, "NoSuchMethod", nullptr, &error), nullptr);
}

TEST_F(AutomationBusTest, EventsGoOnlyToTheConnectionThatAdvised) {
    BusClient a, b, c;
    std::string pathA, pathB, pathC;
    ASSERT_EQ(a.CreateInstance(&pathA), comlite::S_OK);
    ASSERT_EQ(b.CreateInstance(&pathB), comlite::S_OK);
    ASSERT_EQ(c.CreateInstance(&pathC), comlite::S_OK);
    // Signals are collected only from Subscribe on, so it comes before anything is fired.
    for (BusClient* client : {&a, &b, &c}) client->Subscribe();
    guint32 cookieA = 0, cookieB = 0, cookieC = 0;
    ASSERT_EQ(a.Advise(pathA, &cookieA), comlite::S_OK);
    ASSERT_EQ(b.Advise(pathB, &cookieB), comlite::S_OK);
    ASSERT_EQ(c.Advise(pathC, &cookieC), comlite::S_OK);

    for (const std::string& path : {pathA, pathB}) {
        Server().Find(path)->Events().Fire(
            [](comlite::ITalvixClientEvent& sink) { sink.OnChatRoomOpened(wxString("room"), 1); });
        FireMarker(path);
    }
    // The third object gets the marker alone, fired after the room events of the other two. Its
    // arrival at c makes the count of zero below meaningful.
    FireMarker(pathC);
    ASSERT_TRUE(a.WaitForSignal("OnClientClosed"));
    ASSERT_TRUE(b.WaitForSignal("OnClientClosed"));
    ASSERT_TRUE(c.WaitForSignal("OnClientClosed"));
    EXPECT_EQ(Count(a, "OnChatRoomOpened"), 1u);
    EXPECT_EQ(Count(b, "OnChatRoomOpened"), 1u);
    EXPECT_EQ(Count(c, "OnChatRoomOpened"), 0u);
    EXPECT_EQ(a.Signals().front().path, pathA);

    // After Unadvise the object's events stop; the marker proves it.
    GVariant* reply = a.Call(pathA, kObjectInterface, "Unadvise", g_variant_new("(u)", cookieA));
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    // The same cookie a second time: the call is still answered, but its result code says there is
    // no such connection.
    reply = a.Call(pathA, kObjectInterface, "Unadvise", g_variant_new("(u)", cookieA));
    gint32 hr = 0;
    g_variant_get(reply, "(i)", &hr);
    g_variant_unref(reply);
    EXPECT_EQ(hr, comlite::CONNECT_E_NOCONNECTION);
    guint32 marker = 0;
    // Advised afresh, so that one OnMucQuit is due through the new registration; a leftover of the
    // first one would add another.
    ASSERT_EQ(a.Advise(pathA, &marker), comlite::S_OK);
    Server().Find(pathA)->Events().Fire([](comlite::ITalvixClientEvent& sink) { sink.OnMucQuit(wxString("r"), {}); });
    ASSERT_TRUE(a.WaitForSignal("OnMucQuit"));
    EXPECT_EQ(Count(a, "OnMucQuit"), 1u);
}

// The fixture's server already holds the name. A second one still starts, does not take the name
// over, and leaves the first as its owner.
TEST_F(AutomationBusTest, ASecondServerRunsWithoutTheName) {
    talvix::automation::AutomationBus second;
    auto receiver = std::make_shared<talvix::automation::AutomationServer>(second);
    ASSERT_TRUE(second.Start(receiver));
    EXPECT_FALSE(second.OwnsName());
    EXPECT_TRUE(Handle()->OwnsBusName());
    second.Stop();
}

/// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied because the pointer from getenv
    // may not survive the change.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* before = std::getenv(name);
        m_had = before != nullptr;
        if (m_had) m_before = before;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had) setenv(m_name, m_before.c_str(), 1); else unsetenv(m_name);
    }

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the scope; a
    // string literal does.
    const char* m_name;
    // Tells a variable that was unset from one that was empty, so that each is put back as it was.
    bool m_had = false;
    std::string m_before;
};

// Uses no fixture, since SetUp would insist on a bus.
TEST(AutomationBusOff, WithoutASessionBusAutomationIsOff) {
    // A writable array, as mkdtemp replaces the X's in place.
    char folder[] = "/tmp/talvix-nobus-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    // A new, empty runtime folder, so no bus socket can be found there either.
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder);
    // A display is no reason to start a bus.
    ScopedEnv display("DISPLAY", ":99");

    EXPECT_TRUE(talvix::automation::SessionBusAddress().empty());
    EXPECT_FALSE(ATLModuleHandle::GetInstance()->InitATL(true));
    EXPECT_EQ(ATLModuleHandle::GetInstance()->Server(), nullptr);
    // Ending after a failed start still succeeds, and the count below shows that the failed start
    // kept no lock.
    EXPECT_TRUE(ATLModuleHandle::GetInstance()->ExitATL());
    EXPECT_EQ(_Module.GetLockCount(), 0);
    // No bus socket appeared where a started one would live.
    EXPECT_FALSE(wxFileName::Exists(wxString(folder) + "/bus"));
    rmdir(folder);
}

}  // namespace
