// A state check whose web service answers slowly, asked over the session bus
// of the test's own: the server answers it once the service has, and goes on
// serving the caller meanwhile (a Release of the asking object, a second
// call), each call answered as soon as its own work is done. Checks are
// capped, and a quit does not wait for them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "CannedSoapServer.h"
#include "HResult.h"
#include "MyWebManager.h"
#include "StateCheckAnswers.h"
#include "bus_client.h"
#include "event_pump.h"
#include "wait_limits.h"

using talvix::automation::kClientInterface;
using talvix::automation::kObjectInterface;
using talvix::test::BusClient;
using talvix::test::PumpUntil;

namespace {

/// The service's answer: the state "bob:1" inside result tags, escaped as it travels.
std::string StateReply() {
    return CannedSoapServer::Http200(CannedSoapServer::Envelope(
        "<ns1:requestXMLDataResponse xmlns:ns1=\"http://service.webservice.talvix.org\"><requestXMLDataReturn>"
        "&lt;r&gt;&lt;result&gt;bob:1&lt;/result&gt;&lt;/r&gt;</requestXMLDataReturn></ns1:requestXMLDataResponse>"));
}

/// Records an answer as "<label>:<result code>:<state>", or "<label>:<error>".
BusClient::Answered Record(std::vector<std::string>* answers, std::string label) {
    return [answers, label](GVariant* reply, const std::string& error) {
        if (!reply) {
            answers->push_back(label + ":" + error);
            return;
        }
        gint32 hr = -1;
        g_variant_get_child(reply, 0, "i", &hr);
        std::string text = label + ":" + std::to_string(hr);
        if (g_variant_n_children(reply) > 1) {
            gboolean valid = FALSE;
            const gchar* state = nullptr;
            g_variant_get_child(reply, 1, "(b&s)", &valid, &state);
            text += std::string(":") + state;
        }
        answers->push_back(text);
    };
}

GVariant* Names(const char* names) { return g_variant_new("((bs))", TRUE, names); }

class AutomationSlowCall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(Handle()->InitATL(true));
        ASSERT_TRUE(m_service.Start()) << m_service.Error();
        m_service.SetReply(StateReply());
        MyWebManager::GetInstance()->SetLinks({{"webserviceurl", wxString::FromUTF8(m_service.Url())}});
    }
    void TearDown() override {
        MyWebManager::GetInstance()->SetLinks({});
        Handle()->ExitATL();
    }
    static ATLModuleHandle* Handle() { return ATLModuleHandle::GetInstance(); }

    CannedSoapServer m_service;  // one request at a time, in the order they come
};

TEST_F(AutomationSlowCall, ReleaseAndASecondCallDuringASlowStateCheck) {
    // Each answer trickles in over about two seconds.
    m_service.SetDrip(5);
    std::vector<std::string> answers;  // before the caller: its pending answers land here
    BusClient caller;
    ASSERT_TRUE(caller.Connected());
    std::string first, second;
    ASSERT_EQ(caller.CreateInstance(&first), comlite::S_OK);
    ASSERT_EQ(caller.CreateInstance(&second), comlite::S_OK);

    caller.Send(first, kClientInterface, "GetBatchState", Names("bob"), Record(&answers, "first"));
    ASSERT_TRUE(PumpUntil([&] { return m_service.RequestCount() == 1; }));
    // While the service answers: the asking object is released, and the
    // other object asks too (its request waits behind the first at the service).
    caller.Send(first, kObjectInterface, "Release", nullptr, Record(&answers, "release"));
    caller.Send(second, kClientInterface, "GetBatchState", Names("carol"), Record(&answers, "second"));
    ASSERT_TRUE(PumpUntil([&] {
        caller.Drain();
        return answers.size() == 3;
    }));

    // The release is served at once, and the first state check is answered
    // when its service has answered, not when a later call is done.
    const std::vector<std::string> expected = {"release:0", "first:0:bob:1", "second:0:bob:1"};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(m_service.RequestCount(), 2);
    EXPECT_EQ(Handle()->Server()->ObjectCount(), 1u);
    std::string error;
    EXPECT_EQ(caller.Call(first, kClientInterface, "IsLoggedIn", nullptr, &error), nullptr);
    EXPECT_NE(error.find("UnknownObject"), std::string::npos) << error;
}

TEST_F(AutomationSlowCall, ACallerThatLeavesDuringASlowStateCheckTakesItsObjects) {
    m_service.SetDrip(3);
    std::vector<std::string> answers;
    BusClient stays;
    ASSERT_TRUE(stays.Connected());
    std::string kept;
    ASSERT_EQ(stays.CreateInstance(&kept), comlite::S_OK);
    {
        BusClient leaves;
        ASSERT_TRUE(leaves.Connected());
        std::string path;
        ASSERT_EQ(leaves.CreateInstance(&path), comlite::S_OK);
        leaves.Send(path, kClientInterface, "GetBatchState", Names("bob"), [](GVariant*, const std::string&) {});
        ASSERT_TRUE(PumpUntil([&] { return m_service.RequestCount() == 1; }));
        leaves.Disconnect();
    }
    ASSERT_TRUE(PumpUntil([&] { return Handle()->Server()->ObjectCount() == 1; }));
    // The server still answers, the remaining caller's state check included.
    stays.Send(kept, kClientInterface, "GetBatchState", Names("bob"), Record(&answers, "kept"));
    ASSERT_TRUE(PumpUntil([&] {
        stays.Drain();
        return !answers.empty();
    }));
    EXPECT_EQ(answers, std::vector<std::string>{"kept:0:bob:1"});
}

}  // namespace

namespace {

/// How many answers in `answers` hold `text`.
size_t Holding(const std::vector<std::string>& answers, const std::string& text) {
    size_t count = 0;
    for (const std::string& answer : answers) count += answer.find(text) != std::string::npos ? 1 : 0;
    return count;
}

}  // namespace

// A service that never answers: state checks beyond the caps (per caller, in
// all) are refused at once, and a quit answers the waiting ones with an
// error at once instead of waiting for the service's deadline.
TEST_F(AutomationSlowCall, StateChecksAreCappedAndAQuitAnswersTheWaitingOnesAtOnce) {
    m_service.SetSilent(true);
    using Answers = talvix::automation::StateCheckAnswers;
    std::vector<std::string> answers;
    // The first caller asks one more than its share; the second fills the
    // process's share with its own; the third asks once, one too many.
    struct Ask {
        size_t calls;
        size_t refused;  // answered at once, in all so far
        size_t waiting;  // for the service, in all so far
    };
    const Ask asks[] = {{Answers::kMaxPerCaller + 1, 1, Answers::kMaxPerCaller},
                        {Answers::kMaxInAll - Answers::kMaxPerCaller, 1, Answers::kMaxInAll},
                        {1, 2, Answers::kMaxInAll}};
    std::vector<std::unique_ptr<BusClient>> callers;
    const auto drainAll = [&] {
        for (auto& caller : callers) caller->Drain();
    };
    size_t sent = 0;
    for (const Ask& ask : asks) {
        const std::string label = "caller" + std::to_string(callers.size());
        callers.push_back(std::make_unique<BusClient>());
        ASSERT_TRUE(callers.back()->Connected());
        std::string path;
        ASSERT_EQ(callers.back()->CreateInstance(&path), comlite::S_OK);
        for (size_t n = 0; n < ask.calls; ++n, ++sent)
            callers.back()->Send(path, kClientInterface, "GetBatchState", Names("bob"), Record(&answers, label));
        ASSERT_TRUE(PumpUntil([&] {
            drainAll();
            return answers.size() == ask.refused && Handle()->Server()->StateChecksWaiting() == ask.waiting;
        })) << label << ": " << answers.size() << " answered, " << Handle()->Server()->StateChecksWaiting()
            << " waiting";
    }
    EXPECT_EQ(Holding(answers, "caller0:"), 1u);
    EXPECT_EQ(Holding(answers, "caller2:"), 1u);
    EXPECT_EQ(Holding(answers, "org.talvix.Client.Error.Busy"), 2u);

    const auto start = std::chrono::steady_clock::now();
    Handle()->ExitATL();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the quit waited for the service";
    ASSERT_TRUE(PumpUntil([&] {
        drainAll();
        return answers.size() == sent;
    })) << answers.size() << " of " << sent;
    EXPECT_EQ(Holding(answers, "org.talvix.Client.Error.Quitting"), Answers::kMaxInAll);
}
