// The event centre's delivery rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <wx/thread.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEvent.h"
#include "JabberSimpleEvent.h"
#include "Presence.h"
#include "event_pump.h"

namespace {

// Checks how the event centre picks handlers, orders them and crosses threads. Recorders register
// for one or both of these types and write their name into a shared log on delivery, so comparing
// the log shows who was called and in what order. The second argument of SendEvent selects the
// path: 0 runs the handlers before it returns and is refused off the main thread, 1 queues the
// event until the main loop is pumped. Most of the tests use a private centre, and the last two
// work on the process-wide one.
wxDEFINE_EVENT(kEvtA, wxCommandEvent);
wxDEFINE_EVENT(kEvtB, wxCommandEvent);

/// A handler that records deliveries in a shared log and may run an action.
class Recorder : public wxEvtHandler {
public:
    // Binds both types whatever the test needs, so which events arrive is decided by the
    // registrations at the centre alone. The log is not owned and must outlive the recorder.
    Recorder(std::vector<wxString>* log, wxString name) : m_log(log), m_name(std::move(name)) {
        Bind(kEvtA, &Recorder::OnEvent, this);
        Bind(kEvtB, &Recorder::OnEvent, this);
    }
    std::function<void()> action;
    // Says something only after a delivery, since it starts out true. Tests wait for a log entry
    // before they read it.
    bool onMainThread = true;
    wxString lastString;

private:
    void OnEvent(wxCommandEvent& event) {
        m_log->push_back(m_name);
        onMainThread = wxThread::IsMain();
        lastString = event.GetString();
        event.Skip();  // a skipping handler must not stop later registrations
        // The action runs last because it may change registrations or destroy handlers. By then
        // the delivery is logged and no member is used again.
        if (action) action();
    }
    std::vector<wxString>* m_log;
    wxString m_name;
};

// Recorders are locals of the tests and die before these members do. They may stay registered at
// that point because nothing is sent through the centre any more.
class EventCentreTest : public ::testing::Test {
protected:
    DaxJabberEventCenter centre;  // a private centre per test
    std::vector<wxString> log;
};

TEST_F(EventCentreTest, DeliversInRegistrationOrderToThatTypeOnly) {
    Recorder a(&log, "a"), b(&log, "b"), c(&log, "c");
    // b is registered before a, so the expected order differs from both the order of declaration
    // and the alphabet.
    centre.Register(&b, kEvtA, "B", "kEvtA");
    centre.Register(&a, kEvtA, "A", "kEvtA");
    centre.Register(&c, kEvtB, "C", "kEvtB");
    EXPECT_FALSE(centre.Register(&a, kEvtA)) << "a second registration is refused";
    JabberEvent event(kEvtA, 0);
    EXPECT_TRUE(centre.SendEvent(event, 0));
    EXPECT_EQ((std::vector<wxString>{"b", "a"}), log);
}

TEST_F(EventCentreTest, DispatchUsesTheRegistrationsOfItsStart) {
    Recorder a(&log, "a"), b(&log, "b"), late(&log, "late");
    centre.Register(&a, kEvtA);
    centre.Register(&b, kEvtA);
    // a unregisters b and registers a newcomer during the dispatch.
    a.action = [&] {
        centre.UnRegister(&b, kEvtA);
        centre.Register(&late, kEvtA);
    };
    JabberEvent event(kEvtA, 0);
    centre.SendEvent(event, 0);
    EXPECT_EQ((std::vector<wxString>{"a"}), log) << "b was removed, late came after the start";

    log.clear();
    // Without this the second send would run the removal and the registration again.
    a.action = nullptr;
    centre.SendEvent(event, 0);
    EXPECT_EQ((std::vector<wxString>{"a", "late"}), log);
}

TEST_F(EventCentreTest, HandlerDestroyedDuringDispatchIsSkipped) {
    Recorder a(&log, "a");
    auto doomed = std::make_unique<Recorder>(&log, "doomed");
    centre.Register(&a, kEvtA);
    centre.Register(doomed.get(), kEvtA);
    a.action = [&] {
        // The type -1 drops all registrations of the handler. It has to come before the reset,
        // because the centre holds a plain pointer and would otherwise call a destroyed object
        // next.
        centre.UnRegister(doomed.get(), -1);  // as a window's destructor does
        doomed.reset();
    };
    JabberEvent event(kEvtA, 0);
    centre.SendEvent(event, 0);
    EXPECT_EQ((std::vector<wxString>{"a"}), log);
}

TEST_F(EventCentreTest, UnRegisterByTypeOrAll) {
    Recorder a(&log, "a");
    centre.Register(&a, kEvtA);
    centre.Register(&a, kEvtB);
    struct Case {
        wxEventType type;
        bool removed;
        size_t left;
    };
    // The rows run in order on the same centre, starting from two registrations. Removing kEvtB
    // leaves 1, and repeating it finds nothing and returns false. Then -1 takes the last one, and
    // a second -1 returns false as well.
    const Case cases[] = {{kEvtB, true, 1}, {kEvtB, false, 1}, {-1, true, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.removed, centre.UnRegister(&a, c.type));
        EXPECT_EQ(c.left, centre.GetHandlerCount());
    }
}

// Many handlers on two types, removed by type, all at once and during a
// dispatch, and registered again: each type keeps its own registration order.
TEST_F(EventCentreTest, ManyRegistrationsKeepOrderPerTypeThroughRemovals) {
    constexpr int kHandlers = 300;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < kHandlers; ++i) recorders.push_back(std::make_unique<Recorder>(&log, wxString::Format("%d", i)));
    // A from the first up, B from the last down.
    for (int i = 0; i < kHandlers; ++i) {
        centre.Register(recorders[i].get(), kEvtA);
        centre.Register(recorders[kHandlers - 1 - i].get(), kEvtB);
    }
    // Every third loses its A only, every fifth both; every seventh that lost
    // its A registers it again (now last), the others are refused a second one.
    for (int i = 0; i < kHandlers; ++i) {
        if (i % 3 == 0) {
            EXPECT_TRUE(centre.UnRegister(recorders[i].get(), kEvtA));
        }
        if (i % 5 == 0) {
            // For multiples of 15 the registration for A is already gone, but the one for B is
            // still there, so the call still returns true.
            EXPECT_TRUE(centre.UnRegister(recorders[i].get(), -1));
        }
    }
    const auto keptA = [](int i) { return i % 3 != 0 && i % 5 != 0; };
    // Register succeeds only where A was lost. Handler 7 still has it and is refused, while 21
    // lost it to the rule of three and goes to the end of the list.
    for (int i = 0; i < kHandlers; i += 7) EXPECT_EQ(centre.Register(recorders[i].get(), kEvtA), !keptA(i));
    // Of the 300 handlers 160 keep A and 21 come back at the end, which makes 181. B loses the 60
    // multiples of five and keeps 240, running from the high numbers down.
    std::vector<wxString> expectA, expectB;
    for (int i = 0; i < kHandlers; ++i)
        if (keptA(i)) expectA.push_back(wxString::Format("%d", i));
    for (int i = 0; i < kHandlers; i += 7)
        if (!keptA(i)) expectA.push_back(wxString::Format("%d", i));
    for (int i = kHandlers - 1; i >= 0; --i)
        if (i % 5 != 0) expectB.push_back(wxString::Format("%d", i));
    EXPECT_EQ(centre.GetHandlerCount(kEvtA), expectA.size());
    EXPECT_EQ(centre.GetHandlerCount(kEvtB), expectB.size());
    EXPECT_EQ(centre.GetHandlerCount(), expectA.size() + expectB.size());

    // During the dispatch of A the first handler delivered removes every handler of index 1 mod 4.
    bool removing = true;
    long first = 0;
    expectA.front().ToLong(&first);
    // The first in line is handler 1, which itself is 1 mod 4, so it removes its own registrations
    // while it is being called.
    recorders[first]->action = [&] {
        if (!removing) return;
        removing = false;
        for (int i = 1; i < kHandlers; i += 4) centre.UnRegister(recorders[i].get(), -1);
    };
    JabberEvent eventA(kEvtA, 0);
    centre.SendEvent(eventA, 0);
    std::vector<wxString> deliveredA;
    for (const wxString& name : expectA) {
        long index = 0;
        name.ToLong(&index);
        // The first handler was already running when it removed itself, so its name is in the log
        // although the rule of four would exclude it. Later handlers of that group must be
        // missing.
        if (index % 4 != 1 || name == expectA.front()) deliveredA.push_back(name);
    }
    EXPECT_EQ(deliveredA, log);

    log.clear();
    JabberEvent eventB(kEvtB, 0);
    centre.SendEvent(eventB, 0);
    std::vector<wxString> deliveredB;
    for (const wxString& name : expectB) {
        long index = 0;
        name.ToLong(&index);
        // No exception for the first handler here: the removal covered all types, so it is gone
        // from B before this dispatch starts.
        if (index % 4 != 1) deliveredB.push_back(name);
    }
    EXPECT_EQ(deliveredB, log);
    // The return value is ignored because some handlers have no registration left.
    for (const auto& recorder : recorders) centre.UnRegister(recorder.get(), -1);
    EXPECT_EQ(centre.GetHandlerCount(), 0u);
}

TEST_F(EventCentreTest, QueuedEventArrivesOnTheGuiThreadLater) {
    Recorder a(&log, "a");
    centre.Register(&a, kEvtA);
    std::thread worker([&] {
        JabberEvent event(kEvtA, 0);
        event.SetString("from worker");
        // The event is a local of the worker and is gone by the time of delivery, so the centre
        // has to queue its own copy.
        EXPECT_TRUE(centre.SendEvent(event, 1));
    });
    // The join comes before the log is read, so the two threads never touch it at the same time.
    // The main loop has not been pumped yet either.
    worker.join();
    EXPECT_TRUE(log.empty()) << "nothing is delivered on the worker";
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return !log.empty(); }));
    EXPECT_TRUE(a.onMainThread);
    EXPECT_EQ("from worker", a.lastString);
}

// A queued event is delivered after the sender has moved on, when its pointers may no longer be
// valid. The centre therefore refuses any event that carries one, and there is one case here for
// each kind of pointer.
TEST_F(EventCentreTest, QueuedEventsWithPointerPayloadsAreDropped) {
    Recorder a(&log, "a");
    centre.Register(&a, kEvtA);
    int data = 0;
    Presence presence;
    wxStringClientData clientObject("x");

    JabberEvent withData(kEvtA, 0, nullptr, &data);
    // The stanza pointer is really the address of an int, so the centre may compare it with null
    // but must not follow it.
    JabberEvent withStanza(kEvtA, 0, reinterpret_cast<Dax_Xml2*>(&data), nullptr);
    JabberEvent withClientData(kEvtA, 0);
    withClientData.SetClientData(&data);
    JabberSimpleEvent withBean(kEvtA, 0);
    withBean.SetBean(&presence);
    wxCommandEvent withClientObject(kEvtA, 0);
    withClientObject.SetClientObject(&clientObject);
    wxEvent* dropped[] = {&withData, &withStanza, &withClientData, &withBean, &withClientObject};
    for (wxEvent* event : dropped) {
        // Captured afresh for each event, so each refusal has to write its own message.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(centre.SendEvent(*event, 1));
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("dropped"));
    }
    withClientObject.SetClientObject(nullptr);  // the event does not own it here

    JabberEvent plain(kEvtA, 0);
    plain.SetString("plain");
    EXPECT_TRUE(centre.SendEvent(plain, 1));
    talvix::test::PumpUntil([&] { return !log.empty(); }, talvix::test::kSlowWaitMs);
    // The wait above ends at the first delivery. Pumping whatever is left gives a wrongly queued
    // event the chance to show up in the log.
    talvix::test::PumpPending();
    EXPECT_EQ((std::vector<wxString>{"a"}), log) << "only the event without pointers arrives";
}

TEST_F(EventCentreTest, SynchronousSendFromAWorkerIsRefused) {
    Recorder a(&log, "a");
    centre.Register(&a, kEvtA);
    // Starts as true, so only an actual refusal can turn it to false. Accepting the call would
    // have run the GUI handlers on the worker thread.
    bool accepted = true;
    testing::internal::CaptureStderr();
    std::thread worker([&] {
        JabberEvent event(kEvtA, 0);
        accepted = centre.SendEvent(event, 0);
    });
    worker.join();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(log.empty());
}

TEST(EventCentreSingleton, SessionForwardsToTheCentre) {
    std::vector<wxString> log;
    Recorder a(&log, "a");
    DaxJabberEventCenter::GetInstance()->Register(&a, kEvtB);
    JabberEvent event(kEvtB, 0);
    EXPECT_TRUE(DaxJabberJob::GetInstance()->SendEvent(event, 0));
    // This centre lives on after the test while the recorder is a local, so leaving it registered
    // would keep a dangling pointer there.
    DaxJabberEventCenter::GetInstance()->UnRegister(&a, -1);
    EXPECT_EQ((std::vector<wxString>{"a"}), log);
    EXPECT_EQ(DaxJabberEventCenter::GetInstance(), DaxJabberEventCenter::GetInstance());
}

TEST(EventCentreSingletonDeathTest, EveryCallAfterReleaseIsAHarmlessNoOp) {
    // Release ends delivery for the rest of the process: check it in a child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if all four calls after the release returned false and the log
    // stayed empty. The 200 ms of pumping with a condition that is never met give the event queued
    // before the release time to arrive if it still could. The second Release shows that repeating
    // it does no harm.
    EXPECT_EXIT(
        {
            std::vector<wxString> log;
            Recorder a(&log, "a");
            DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
            centre->Register(&a, kEvtA);
            JabberEvent queued(kEvtA, 0);
            centre->SendEvent(queued, 1);  // queued before the release, must not arrive after
            DaxJabberEventCenter::Release();
            JabberEvent event(kEvtA, 0);
            const bool sent0 = DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
            const bool sent1 = DaxJabberEventCenter::GetInstance()->SendEvent(event, 1);
            const bool reg = DaxJabberEventCenter::GetInstance()->Register(&a, kEvtA);
            const bool unreg = DaxJabberEventCenter::GetInstance()->UnRegister(&a, -1);
            DaxJabberEventCenter::Release();
            talvix::test::PumpUntil([] { return false; }, 200);
            std::exit(!sent0 && !sent1 && !reg && !unreg && log.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
