// A method that opens a modal window (the pick of people of SendMessageSimple),
// called over the session bus of the test's own while the server runs in the
// test's process under a GUI loop, as in the client: while the window is up
// no other call is served (a Release of the very object, another object's
// call, a new object); they are served in order once it is closed, and the
// window's own call is answered then.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "HResult.h"
#include "bus_client.h"
#include "event_pump.h"
#include "wait_limits.h"

using talvix::automation::kClientInterface;
using talvix::automation::kFactoryInterface;
using talvix::automation::kObjectInterface;
using talvix::automation::kRootPath;
using talvix::test::BusClient;
using talvix::test::PumpUntil;

namespace {

/// Records an answer as "<label>:<result code>", or "<label>:<error>".
BusClient::Answered Record(std::vector<std::string>* answers, std::string label) {
    return [answers, label](GVariant* reply, const std::string& error) {
        if (!reply) {
            answers->push_back(label + ":" + error);
            return;
        }
        gint32 hr = -1;
        g_variant_get_child(reply, 0, "i", &hr);
        answers->push_back(label + ":" + std::to_string(hr));
    };
}

/// While a modal dialog is up, runs `whileUp` from a timer of that dialog's
/// loop until it answers true, then cancels the dialog.
class ModalDriver : public wxModalDialogHook {
public:
    explicit ModalDriver(std::function<bool()> whileUp) : m_whileUp(std::move(whileUp)) {
        Register();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (m_dialog && m_whileUp()) {
                m_timer.Stop();
                m_dialog->EndModal(wxID_CANCEL);
            }
        });
    }
    ~ModalDriver() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        ++entered;
        m_dialog = dialog;
        m_timer.Start(20);
        return wxID_NONE;  // shown as usual
    }
    void Exit(wxDialog*) override {
        m_dialog = nullptr;
        m_timer.Stop();
    }
    int entered = 0;

private:
    std::function<bool()> m_whileUp;
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
};

class AutomationModal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        ASSERT_TRUE(Handle()->InitATL(true));
    }
    void TearDown() override { Handle()->ExitATL(); }
    static ATLModuleHandle* Handle() { return ATLModuleHandle::GetInstance(); }
};

// While a window call's modal window is up, calls on objects wait their turn;
// a new object, which touches none of those under the window, is made at once.
TEST_F(AutomationModal, NoCallOnAnObjectIsServedWhileAWindowCallsModalWindowIsUp) {
    std::vector<std::string> answers;  // before the callers: their pending answers land here
    BusClient caller, other;
    ASSERT_TRUE(caller.Connected() && other.Connected());
    std::string first, second;
    ASSERT_EQ(caller.CreateInstance(&first), comlite::S_OK);
    ASSERT_EQ(caller.CreateInstance(&second), comlite::S_OK);

    std::vector<std::string> answeredWhileUp;
    bool sentWhileUp = false;
    ModalDriver driver([&] {
        caller.Drain();
        other.Drain();
        if (!sentWhileUp) {
            sentWhileUp = true;
            caller.Send(first, kObjectInterface, "Release", nullptr, Record(&answers, "release"));
            caller.Send(second, kClientInterface, "IsLoggedIn", nullptr, Record(&answers, "second"));
            other.Send(kRootPath, kFactoryInterface, "CreateInstance", nullptr, Record(&answers, "create"));
        }
        // The two object calls have reached the server, which holds them until
        // the window is closed; the new object is answered meanwhile.
        const bool created = std::find(answers.begin(), answers.end(), "create:0") != answers.end();
        if ((Handle()->Server()->WaitingCount() < 2 || !created) && answers.size() < 3) return false;
        answeredWhileUp = answers;
        return true;
    });
    caller.Send(first, kClientInterface, "SendMessageSimple", g_variant_new("((bs)b)", TRUE, "hello", TRUE),
                Record(&answers, "simple"));
    ASSERT_TRUE(PumpUntil([&] {
        caller.Drain();
        other.Drain();
        return answers.size() == 4;
    })) << answers.size();

    EXPECT_EQ(driver.entered, 1);
    EXPECT_EQ(answeredWhileUp, std::vector<std::string>{"create:0"});
    // The new object at once; then in the order the calls came: the window's
    // own once it closed, then the ones held.
    const std::vector<std::string> expected = {"create:0", "simple:0", "release:0", "second:0"};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(Handle()->Server()->ObjectCount(), 2u);  // second, and other's new one
    EXPECT_EQ(Handle()->Server()->Find(first), nullptr);
}

}  // namespace
