// What one caller of the user's own may make the real client hold: objects
// per program, sinks per object, and texts no longer than the client takes
// there, refused on the bus thread while a picker holds the GUI thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AutomationArgumentLimits.h"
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
using talvix::automation::kBrowserInterface;
using talvix::automation::kBrowserMark;
using talvix::automation::kClientInterface;
using talvix::automation::kErrorTooLong;
using talvix::automation::kErrorTooManyObjects;
using talvix::automation::kFactoryInterface;
using talvix::automation::kMaxAddressArgumentChars;
using talvix::automation::kMaxMessageArgumentChars;
using talvix::automation::kObjectInterface;
using talvix::automation::kRootPath;
using talvix::test::BusClient;
using talvix::test::ChildProgram;
using talvix::test::PumpUntil;

namespace {

/// `count` characters of two bytes each: limits count characters, not bytes.
std::string Chars(std::size_t count) {
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) text += "\xC3\xA9";  // é
    return text;
}

/// The arguments of `method` of `interface` as the description has them:
/// each text "x" but the one named `argument`, which is `text`; numbers 0, flags false.
GVariant* Arguments(const char* interface, const char* method, const std::string& argument, const std::string& text) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(talvix::automation::kIntrospectionXml, nullptr);
    GDBusMethodInfo* info = g_dbus_interface_info_lookup_method(g_dbus_node_info_lookup_interface(node, interface), method);
    std::vector<GVariant*> values;
    for (GDBusArgInfo** in = info->in_args; in && *in; ++in) {
        const std::string signature = (*in)->signature;
        if (signature == "(bs)") {
            GVariant* parts[2] = {g_variant_new_boolean(TRUE),
                                  g_variant_new_string(argument == (*in)->name ? text.c_str() : "x")};
            values.push_back(g_variant_new_tuple(parts, 2));
        } else if (signature == "i") {
            values.push_back(g_variant_new_int32(0));
        } else {
            values.push_back(g_variant_new_boolean(FALSE));
        }
    }
    g_dbus_node_info_unref(node);
    return g_variant_new_tuple(values.data(), values.size());
}

/// The error of a call, or "hr=<code>" when it was served.
std::string Outcome(BusClient& caller, const std::string& path, const char* interface, const char* method,
                    GVariant* arguments) {
    std::string error;
    GVariant* reply = caller.Call(path, interface, method, arguments, &error);
    if (!reply) return error;
    gint32 hr = 0;
    g_variant_get_child(reply, 0, "i", &hr);
    g_variant_unref(reply);
    return "hr=" + std::to_string(hr);
}

using AutomationLimits = talvix::test::RealClientTest;

// One program (all its connections) holds at most its share of objects; a
// release makes room, another program is not held back; an object has at
// most its share of sinks.
TEST_F(AutomationLimits, ObjectsPerProgramAndSinksPerObjectAreCapped) {
    BusClient first, second;
    std::vector<std::string> made;
    std::string refusal;
    // The fixture's caller holds one object already.
    for (std::size_t i = 1; i <= AutomationServer::kMaxObjectsPerProgram; ++i) {
        GVariant* reply = first.Call(kRootPath, kFactoryInterface, "CreateInstance", nullptr, &refusal);
        if (!reply) break;
        const gchar* object = nullptr;
        g_variant_get(reply, "(i&o)", nullptr, &object);
        made.push_back(object);
        g_variant_unref(reply);
    }
    EXPECT_EQ(made.size(), AutomationServer::kMaxObjectsPerProgram - 1);
    EXPECT_NE(refusal.find(kErrorTooManyObjects), std::string::npos) << refusal;
    EXPECT_NE(Outcome(second, kRootPath, kFactoryInterface, "CreateInstance", nullptr).find(kErrorTooManyObjects),
              std::string::npos)
        << "another connection of the same program";

    // Another program is served.
    std::string output;
    EXPECT_EQ(talvix::test::RunToEnd({TALVIXCTL_PROGRAM, "IsLoggedIn"}, talvix::test::kSlowWaitMs, &output), 0) << output;

    ASSERT_FALSE(made.empty());
    EXPECT_EQ(Outcome(first, made.back(), kObjectInterface, "Release", nullptr), "hr=0");
    made.pop_back();
    std::string again;
    EXPECT_EQ(second.CreateInstance(&again), comlite::S_OK);

    std::vector<std::string> advised;
    for (std::size_t i = 0; i <= AutomationServer::kMaxSinksPerObject; ++i)
        advised.push_back(Outcome(second, again, kObjectInterface, "Advise", nullptr));
    EXPECT_EQ(std::count(advised.begin(), advised.end(), "hr=0"), AutomationServer::kMaxSinksPerObject);
    EXPECT_EQ(advised.back(), "hr=" + std::to_string(comlite::CONNECT_E_ADVISELIMIT));

    // A program that leaves takes its objects along.
    first.Disconnect();
    ASSERT_TRUE(PumpUntil([&] {
        std::string more;
        return second.CreateInstance(&more) == comlite::S_OK;
    }));
}

// Every text argument longer than the client takes there is refused with a
// clear error naming it, on the bus thread: the answer comes while a picker
// holds the GUI thread, where the call would wait. A text at its limit in
// characters (twice as many bytes) is served.
TEST_F(AutomationLimits, OversizeTextsAreRefusedOnTheBusThread) {
    const std::size_t kMessage = kMaxMessageArgumentChars;
    const std::size_t kAddress = kMaxAddressArgumentChars;
    ASSERT_EQ(Outcome(caller, path, kClientInterface, "CheckFileExists",
                      Arguments(kClientInterface, "CheckFileExists", "path", Chars(kAddress))),
              "hr=" + std::to_string(comlite::E_INVALIDARG));
    ASSERT_EQ(Outcome(caller, path, kClientInterface, "SendMessage",
                      Arguments(kClientInterface, "SendMessage", "messages", Chars(kMessage))),
              "hr=" + std::to_string(comlite::E_FAIL));

    RaisePicker();

    struct Case {
        const char* interface;
        const char* method;
        const char* argument;
        std::size_t limit;
    };
    const Case cases[] = {
        {kClientInterface, "Login", "account", kMessage},
        {kClientInterface, "Login", "password", kAddress},
        {kClientInterface, "SetServer", "address", kAddress},
        {kClientInterface, "OpenChat", "rooms", kMessage},
        {kClientInterface, "CloseChat", "rooms", kMessage},
        {kClientInterface, "ControlChatWindow", "command", kMessage},
        {kClientInterface, "SetProxy", "document", kMessage},
        {kClientInterface, "ControlMainWindow", "command", kMessage},
        {kClientInterface, "SendMessage", "messages", kMessage},
        {kClientInterface, "BeginPortalTo", "receivers", kMessage},
        {kClientInterface, "AddMessageType", "document", kMessage},
        {kClientInterface, "DeleteMessageType", "uri", kAddress},
        {kClientInterface, "CheckFileExists", "path", kAddress},
        {kClientInterface, "BeginPortalExFrom", "receivers", kMessage},
        {kClientInterface, "SendMessageSimple", "text", kMessage},
        {kClientInterface, "SendMessageTo", "text", kMessage},
        {kClientInterface, "SendMessageTo", "receivers", kMessage},
        {kClientInterface, "SendBroadcastTo", "text", kMessage},
        {kClientInterface, "SendBroadcastTo", "receivers", kMessage},
        {kClientInterface, "ShowMessageHistory", "sender", kAddress},
        {kClientInterface, "ShowMessageHistory", "receiver", kAddress},
        {kClientInterface, "ShowMessageHistory", "chat_type", kAddress},
        {kClientInterface, "GetBatchState", "user_names", kMessage},
        {kClientInterface, "GetBrowserCtrl", "label", kAddress},
        {kClientInterface, "GetRealURL", "key", kAddress},
        {kBrowserInterface, "Navigate", "url", kAddress},
    };
    // Every text argument of the description has its row.
    std::set<std::string> rows, described;
    for (const Case& c : cases) rows.insert(std::string(c.method) + "." + c.argument);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(talvix::automation::kIntrospectionXml, nullptr);
    for (GDBusInterfaceInfo** i = node->interfaces; *i; ++i)
        for (GDBusMethodInfo** m = (*i)->methods; m && *m; ++m)
            for (GDBusArgInfo** a = (*m)->in_args; a && *a; ++a)
                if (std::string((*a)->signature) == "(bs)") described.insert(std::string((*m)->name) + "." + (*a)->name);
    g_dbus_node_info_unref(node);
    EXPECT_EQ(rows, described);

    const std::string browser = path + kBrowserMark + "1";
    for (const Case& c : cases) {
        const std::string target = std::string(c.interface) == kBrowserInterface ? browser : path;
        const std::string outcome =
            Outcome(caller, target, c.interface, c.method, Arguments(c.interface, c.method, c.argument, Chars(c.limit + 1)));
        EXPECT_NE(outcome.find(kErrorTooLong), std::string::npos) << c.method << " " << c.argument << ": " << outcome;
        EXPECT_NE(outcome.find(std::string("'") + c.argument + "'"), std::string::npos) << outcome;
        EXPECT_NE(outcome.find(std::to_string(c.limit)), std::string::npos) << outcome;
    }
    // Texts of 20 MB, three in one call.
    const std::string huge(20 << 20, 'a');
    GVariant* parts[3];
    for (GVariant*& part : parts) {
        GVariant* text[2] = {g_variant_new_boolean(TRUE), g_variant_new_string(huge.c_str())};
        part = g_variant_new_tuple(text, 2);
    }
    EXPECT_NE(Outcome(caller, path, kClientInterface, "ShowMessageHistory", g_variant_new_tuple(parts, 3)).find(kErrorTooLong),
              std::string::npos);
    EXPECT_NE(Outcome(caller, path, kClientInterface, "SendMessageTo",
                      Arguments(kClientInterface, "SendMessageTo", "text", huge))
                  .find(kErrorTooLong),
              std::string::npos);

    EXPECT_FALSE(PickerAnswered()) << "the picker closed on its own";
}

}  // namespace
