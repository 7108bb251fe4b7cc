// The real client, in a process of its own on the test's session bus, with
// the people picker of a SendMessageSimple up (a window call's modal loop):
// every call that waits behind it is answered "busy" in time whatever it is,
// callers that leave meanwhile take no place in the queue, and one program's
// connections leave places for another program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AutomationErrors.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "HResult.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "real_client.h"
#include "wait_limits.h"

using talvix::automation::AutomationServer;
using talvix::automation::kClientInterface;
using talvix::automation::kErrorBusy;
using talvix::automation::kFactoryInterface;
using talvix::automation::kObjectInterface;
using talvix::automation::kRootPath;
using talvix::test::BusClient;
using talvix::test::ChildProgram;
using talvix::test::PumpUntil;

namespace {

// What a call waiting behind the window is answered once it waited too long,
// and what a call refused at once for want of a place is.
constexpr char kWaitedText[] = "shows a window";
constexpr char kNoPlaceText[] = "Too many calls wait";
// Answers come at 20 s; a call never answered fails at the callers' 60 s.
constexpr int kAnswersMs = talvix::test::kSlowWaitMs + 15000;

/// Whether the bus still knows the connection `uniqueName`.
bool OnTheBus(const std::string& uniqueName) {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", uniqueName.c_str()), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(connection);
    return owned;
}

using AutomationWaits = talvix::test::RealClientTest;

// Calls of every kind (an object's own, the client's, the factory's, from the
// picker's caller and from another) wait behind the picker and are answered
// "busy" once they waited too long, with no other call coming to stir the
// server; a new object is made meanwhile.
TEST_F(AutomationWaits, EveryCallWaitingBehindAPickerIsAnsweredBusyInTime) {
    // Before the callers: their answers land here until they leave.
    talvix::test::CallAnswers waited;
    talvix::test::CallAnswers created;
    BusClient other;
    std::string otherPath;
    ASSERT_EQ(other.CreateInstance(&otherPath), comlite::S_OK);
    RaisePicker();

    struct Case {
        BusClient* from;
        std::string path;
        const char* interface;
        const char* method;
        GVariant* arguments;
    };
    const Case cases[] = {
        {&caller, path, kClientInterface, "IsLoggedIn", nullptr},
        {&caller, path, kObjectInterface, "Release", nullptr},
        {&caller, path, kClientInterface, "GetMyName", nullptr},
        {&other, otherPath, kObjectInterface, "Advise", nullptr},
        {&other, otherPath, kClientInterface, "OpenChat", g_variant_new("((bs))", TRUE, "<rooms/>")},
        {&other, kRootPath, kFactoryInterface, "LockServer", g_variant_new("(b)", TRUE)},
    };
    for (const Case& c : cases) c.from->Send(c.path, c.interface, c.method, c.arguments, waited.Record());
    other.Send(kRootPath, kFactoryInterface, "CreateInstance", nullptr, created.Record());

    ASSERT_TRUE(PumpUntil(
        [&] {
            caller.Drain();
            other.Drain();
            return waited.AllIn() && created.AllIn();
        },
        kAnswersMs))
        << waited.All();
    EXPECT_EQ(created.texts, std::vector<std::string>{"0"});
    EXPECT_EQ(waited.Containing(kErrorBusy), std::size(cases)) << waited.All();
    EXPECT_EQ(waited.Containing(kWaitedText), std::size(cases)) << waited.All();
    EXPECT_FALSE(PickerAnswered()) << "the picker closed on its own";
}

// 100 callers make an object each and leave while the picker is up; then the
// 4 connections of one program send more calls than one program may have
// waiting. Another program's call still finds a place: it waits, and is
// answered "busy" in time.
TEST_F(AutomationWaits, LeavingCallersAndOneProgramLeaveAPlaceForAnother) {
    RaisePicker();
    std::vector<std::string> left;
    for (int i = 0; i < 100; ++i) {
        BusClient leaving;
        std::string made;
        ASSERT_EQ(leaving.CreateInstance(&made), comlite::S_OK) << "caller " << i;
        left.push_back(leaving.UniqueName());
        leaving.Disconnect();
    }
    // The bus has told the client of every departure before it answers this.
    ASSERT_TRUE(PumpUntil([&] {
        return std::none_of(left.begin(), left.end(), [](const std::string& name) { return OnTheBus(name); });
    }));

    constexpr int kConnections = 4;
    constexpr int kCallsEach = 20;
    talvix::test::CallAnswers ofThisProgram;
    std::vector<std::unique_ptr<BusClient>> connections;
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(std::make_unique<BusClient>());
        std::string own;
        ASSERT_EQ(connections.back()->CreateInstance(&own), comlite::S_OK);
        for (int call = 0; call < kCallsEach; ++call)
            connections.back()->Send(own, kClientInterface, "IsLoggedIn", nullptr, ofThisProgram.Record());
    }
    // Another program: the command-line caller makes an object and asks.
    ChildProgram another({TALVIXCTL_PROGRAM, "--timeout", "70", "IsLoggedIn"});

    ASSERT_TRUE(PumpUntil(
        [&] {
            for (auto& connection : connections) connection->Drain();
            return ofThisProgram.AllIn() && another.Wait(0);
        },
        kAnswersMs))
        << ofThisProgram.All() << another.Output();
    EXPECT_NE(another.Output().find(kErrorBusy), std::string::npos) << another.Output();
    EXPECT_NE(another.Output().find(kWaitedText), std::string::npos) << another.Output();
    // This program had its places; its other calls were refused at once.
    EXPECT_EQ(ofThisProgram.Containing(kWaitedText), AutomationServer::kMaxWaitingPerProgram) << ofThisProgram.All();
    EXPECT_EQ(ofThisProgram.Containing(kNoPlaceText), kConnections * kCallsEach - AutomationServer::kMaxWaitingPerProgram)
        << ofThisProgram.All();
    EXPECT_FALSE(PickerAnswered()) << "the picker closed on its own";
}

}  // namespace
