// The event tap in this process, over the real event centre and the real
// hook registry: what each IM event and hook reports, and that hooks raised
// on other threads stay safe while taps come and go.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <AutomationEventTypes.h>
#include <Dax_xml_Message.h>
#include <DaxJabberEventCenter.h>
#include <DefaultInterceptorContext.h>
#include <Interceptor.h>
#include <InterceptorHelper.h>
#include <PanelEventTypes.h>
#include <RoomNoticePackets.h>

#include "SniffingEvtHandler.h"
#include "event_pump.h"
#include "recording_callback.h"

using talvix::test::PumpUntil;
using talvix::test::RecordingCallBack;

namespace {

// One hook call as plain data, so that the tables below can list calls next to the report they
// should cause. The pointer parameter is left out because Raise takes it separately.
struct HookRaise {
    const char* hook;
    const char* action;
    int iParam;
    const char* strParam;
    std::vector<const char*> arrParam;
};

// Fills a new context and hands it to the hook's handlers through execute; it is not touched here
// afterwards. A ptrParam must stay valid at least until this returns, as the handlers read it
// during the call.
void Raise(const HookRaise& r, void* ptrParam = nullptr) {
    auto* context = new DefaultInterceptorContext;
    context->SetAction(r.action);
    context->SetIParam(r.iParam);
    context->SetStrParam(r.strParam);
    wxArrayString items;
    for (const char* item : r.arrParam) items.push_back(item);
    context->SetArrParam(items);
    context->SetPtrParam(ptrParam);
    InterceptorHelper::execute(r.hook, context);
}

/// Raises "CallEvent" for a phone event as the phone control centre does.
void RaisePhoneEvent(int code, const char* utf8Text) {
    // The hook name "CallEvent" serves two kinds of call, told apart by the action. With the
    // action "CallEvent" too, the code travels in the int parameter and the UTF-8 text in the
    // pointer parameter; with actions such as "outcalling" the number is in the string parameter.
    auto* context = new DefaultInterceptorContext;
    context->SetAction("CallEvent");
    context->SetIParam(code);
    context->SetPtrParam(const_cast<char*>(utf8Text));
    InterceptorHelper::execute("CallEvent", context);
}

// Gives each test a fresh tap with a recording callback attached. A report is recorded as one
// line: the event's name, then its arguments, separated by bars.
class EventTap : public ::testing::Test {
protected:
    void SetUp() override { m_tap.RegisterCallBack(&m_callback); }
    /// Posts a marker phone event after a step's and waits for it: phone
    /// events reach the tap in order, so nothing of the step is still due.
    bool Marker() {
        // The count is taken first because the last report may already be the marker of an earlier
        // step. Only a list that has grown and ends in a marker shows that this one has arrived.
        const size_t before = m_callback.Reports().size();
        RaisePhoneEvent(4, "marker");
        return PumpUntil([&] {
            const auto reports = m_callback.Reports();
            return reports.size() > before && reports.back() == "OnInComing|<null>|marker";
        });
    }

    // Declared before the tap so that it is destroyed after it: the tap holds a pointer to this
    // callback for its whole life.
    RecordingCallBack m_callback;
    SniffingEvtHandler m_tap;
};

// Actions match without regard to case ("ONTRANSFER", "recvfile"), and a non-zero int parameter
// means success, so 7 counts like 1. Missing array items become empty fields: a failed send
// without a receiver reads "OnFileSendFailure|a.txt||".
TEST_F(EventTap, HooksReportAsTheirActionAndParamsSay) {
    // The signed-in user is nobody here: "me" reads as empty text.
    const struct {
        HookRaise raise;
        const char* report;  // nullptr: nothing
    } cases[] = {
        {{"CallEvent", "outcalling", 0, "5551234", {}}, "OnOutCalling|<null>|5551234"},
        {{"CallEvent", "ONTRANSFER", 0, "6000", {}}, "OnTransfer|6000"},
        {{"CallEvent", "senddtmf", 0, "1", {}}, nullptr},
        {{"CreateSingleUserChatRoom", "", 0, "bob@localhost", {}}, "OnSessionCreate|1|bob@localhost"},
        {{"DaxTransferFileCtrl", "SendFile", 1, "a.txt", {"bob@localhost"}}, "OnFileSendSuccess|a.txt||bob@localhost"},
        {{"DaxTransferFileCtrl", "SendFile", 0, "a.txt", {}}, "OnFileSendFailure|a.txt||"},
        {{"DaxTransferFileCtrl", "recvfile", 0, "b.txt", {"bob@localhost"}}, "OnFileRecvFailure|b.txt|bob@localhost|"},
        {{"DaxTransferFileCtrl", "RecvFile", 7, "c.txt", {"carol@localhost"}}, "OnFileRecvSuccess|c.txt|carol@localhost|"},
        {{"DaxTransferFileCtrl", "Other", 1, "d.txt", {"x"}}, nullptr},
        {{"audiorecording", "", 1, "rec.mp3", {"100", "200"}}, "OnAudioRecordingSuccess|100|200|rec.mp3"},
        {{"audiorecording", "", 0, "rec.mp3", {"100"}}, "OnAudioRecordingFailure|100||rec.mp3"},
        {{"SendJabberMessage", "", 0, "", {}}, nullptr},  // no message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.raise.hook) + " " + c.raise.action);
        // The count is compared straight after Raise, with no pumping between, because these hooks
        // report before execute returns. A row with nullptr must leave the count as it was.
        const size_t before = m_callback.Reports().size();
        Raise(c.raise);
        const auto reports = m_callback.Reports();
        if (c.report) {
            ASSERT_EQ(reports.size(), before + 1);
            EXPECT_EQ(reports.back(), c.report);
        } else {
            EXPECT_EQ(reports.size(), before);
        }
    }

    // The message hook takes its message through the pointer parameter, so the object stays on
    // this stack for the whole call. In the recorded line a character outside ASCII appears as its
    // decimal code point: the bytes C3 A9 are one character, number 233.
    Dax_xml_Message sent;
    sent.SetMessageType(MESSAGE_CHAT);
    sent.SetBody(wxString::FromUTF8("h\xC3\xA9llo"));
    Raise({"SendJabberMessage", "", 0, "", {}}, &sent);
    EXPECT_EQ(m_callback.Reports().back(), "OnReceiveMsg|1|hU+233;llo|");

    // A hook raised by name alone has no context: nothing to report.
    InterceptorHelper::execute("CreateSingleUserChatRoom");
    EXPECT_EQ(m_callback.Reports().back(), "OnReceiveMsg|1|hU+233;llo|");
}

// Phone events are posted and not reported inside the hook call, so every step has to wait for its
// marker. Several codes share one report: 6, 14 and 23 all hang up, while 7, 8 and 15 are failed
// outgoing calls.
TEST_F(EventTap, PhoneEventCodesReportOnTheGuiThreadAsTheTableSays) {
    const struct {
        int code;
        const char* report;  // nullptr: nothing
    } cases[] = {
        {1, "OnAudioRegisterSuccess|<null>|<null>"}, {2, "OnAudioRegisterFailure|<null>|<null>"},
        {3, nullptr},
        {4, "OnInComing|<null>|t"},  {5, "OnAudioCallOutSuccTalk"},  {6, "OnAudioHangUp|t|<null>"},
        {7, "OnAudioCallOutFailure"}, {8, "OnAudioCallOutFailure"},   {12, "OnAudioCallOutSuccess"},
        {13, "OnAudioAnswerSuccess"}, {14, "OnAudioHangUp|t|<null>"}, {15, "OnAudioCallOutFailure"},
        {21, "OnAudioHoldSuccess"},   {22, "OnAudioGetHoldSuccess"},  {23, "OnAudioHangUp|t|<null>"},
        {99, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t before = m_callback.Reports().size();
        RaisePhoneEvent(c.code, "t");
        ASSERT_TRUE(Marker());
        const auto reports = m_callback.Reports();
        // The marker itself adds one report. A code with a report therefore adds two, with its own
        // at index before, and a silent code such as 3 or 99 adds only the marker.
        ASSERT_EQ(reports.size(), before + (c.report ? 2 : 1));
        if (c.report) EXPECT_EQ(reports[before], c.report);
    }
    // The text is UTF-8; bytes that are not become U+FFFD, the rest survives.
    RaisePhoneEvent(14, "caf\xC3\xA9 \xFF!");
    ASSERT_TRUE(Marker());
    // Searched for in the whole list, since the marker is now the last report. 65533 is U+FFFD in
    // decimal, standing for the single byte FF.
    EXPECT_TRUE(m_callback.Has("OnAudioHangUp|cafU+233; U+65533;!|<null>"));
}

// One notice becomes one report per user, and the part of an address after the slash is dropped:
// "carol@localhost/r1" is reported as "carol@localhost". A dismissed room gives a single report
// without a user.
TEST_F(EventTap, RoomNoticesReportEachUserInListOrder) {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    wxArrayString users;
    for (const char* u : {"carol@localhost/r1", "bob@localhost", "dave@localhost/x"}) users.push_back(u);

    // The events only point at their records (as the IM core sends them); the sender keeps them.
    MucRoomUserQuit quitRecord("room7", users, "room7@conference.localhost");
    MucRoomUserQuit kickRecord("room8", users, "room8@conference.localhost");
    MucRoomUserDismiss dismissRecord("room9");
    wxCommandEvent quit(cltEVT_MUCROOM_USERQUIT);
    // The events carry bare pointers to records on this stack. That holds because SendEvent has
    // run the handlers by the time it returns, which is also why the reports are compared at the
    // end without pumping.
    quit.SetClientObject(&quitRecord);
    centre->SendEvent(quit);
    wxCommandEvent kick(cltEVT_MUCROOM_USERKICK);
    kick.SetClientObject(&kickRecord);
    centre->SendEvent(kick);
    wxCommandEvent dismiss(cltEVT_MUCROOM_USERDISMISS);
    dismiss.SetClientObject(&dismissRecord);
    centre->SendEvent(dismiss);
    // Without its record a notice reports nothing.
    wxCommandEvent bare(cltEVT_MUCROOM_USERQUIT);
    centre->SendEvent(bare);

    const std::vector<std::string> expected = {
        "OnMucQuit|room7|carol@localhost", "OnMucQuit|room7|bob@localhost", "OnMucQuit|room7|dave@localhost",
        "OnMucKick|room8|carol@localhost", "OnMucKick|room8|bob@localhost", "OnMucKick|room8|dave@localhost",
        "OnSessionDismiss|room9",
    };
    EXPECT_EQ(m_callback.Reports(), expected);
}

// Every event is given the text "done", but only the result and connect events pass it on. The two
// disconnects report their name alone, and the last three types must report nothing.
TEST_F(EventTap, RemoteAssistanceEventsReport) {
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    const struct {
        wxEventType type;
        const char* report;
    } cases[] = {
        {cltEVT_ASSISTENCE_RESULT, "OnAssistenceResult|done"}, {cltEVT_ASSISTENCE_CONNECT, "OnAssistenceConnect|done"},
        {cltEVT_ASSISTENCESVR_DISCON, "OnAssistencesvrDiscon"}, {cltEVT_ASSISTENCECLT_DISCON, "OnAssistencecltDiscon"},
        {cltEVT_ASSISTENCESVR_STAR, nullptr}, {cltEVT_ASSISTENCESCLIENT_STAR, nullptr}, {cltEVT_ASSISTENCE_RIGHT, nullptr},
    };
    for (const auto& c : cases) {
        const size_t before = m_callback.Reports().size();
        wxCommandEvent event(c.type);
        event.SetString("done");
        centre->SendEvent(event);
        const auto reports = m_callback.Reports();
        ASSERT_EQ(reports.size(), before + (c.report ? 1 : 0));
        if (c.report) EXPECT_EQ(reports.back(), c.report);
    }
}

// Both hooks raised here would report on an attached tap. The tap is destroyed before the pending
// events are pumped, so an event still queued for it would show up as a report or a use of the
// dead object.
TEST(EventTapLife, ADetachedTapReportsNothingAndItsHooksPassOn) {
    RecordingCallBack callback;
    auto tap = std::make_unique<SniffingEvtHandler>();
    tap->RegisterCallBack(&callback);
    tap->DetachInterceptors();
    Raise({"CreateSingleUserChatRoom", "", 0, "bob@localhost", {}});
    RaisePhoneEvent(14, "t");
    tap.reset();
    talvix::test::PumpPending();
    EXPECT_TRUE(callback.Reports().empty());
    // No registration of the tap is left behind.
    EXPECT_EQ(DaxJabberEventCenter::GetInstance()->GetHandlerCount(cltEVT_MUCROOM_USERQUIT), 0u);
}

/// A hook handler that counts its runs and checks it is still alive.
class Counting : public Interceptor {
public:
    // Marks the object as dead, so that a run which outlives it fails the check in intercept
    // instead of passing unnoticed.
    ~Counting() override { m_alive = 0; }
    int intercept(DefaultInterceptorPoint* point) override {
        // Giving up the processor before the check widens the moment in which the other thread can
        // unregister and drop this handler during a run.
        std::this_thread::yield();
        EXPECT_EQ(m_alive, 0x600d);
        ++runs;
        return 1;
    }
    std::atomic<int> runs{0};

private:
    // Volatile keeps the compiler from removing the destructor's write, which nothing in the
    // object's lifetime reads afterwards, and makes intercept read the value afresh.
    volatile int m_alive = 0x600d;
};

// One thread runs the hook without pause while this one registers and drops 2000 handlers. When
// the local pointer goes at the end of a round, a run still under way may hold the last share, and
// the handler must live until that run ends.
TEST(InterceptorRegistry, ARunKeepsAHandlerUnregisteredOnAnotherThreadAlive) {
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        while (!stop) InterceptorHelper::execute("Test.SharedHook");
    });
    for (int i = 0; i < 2000; ++i) {
        auto handler = std::make_shared<Counting>();
        ASSERT_TRUE(RegisterInerceptor("Test.SharedHook", handler));
        EXPECT_FALSE(RegisterInerceptor("Test.SharedHook", handler));  // once per name
        ASSERT_TRUE(UnRegisterInterceptor("Test.SharedHook", handler.get()));
        // The registry's share is gone; a run under way holds its own.
    }
    stop = true;
    raiser.join();
}

// Three workers raise a phone event, a message and a file transfer over and over while 200 taps
// are made and destroyed in turn. The message they share is declared here and outlives them,
// because they are joined before the test returns.
TEST(EventTapThreads, HooksOnWorkerThreadsWhileTapsComeAndGo) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    Dax_xml_Message sent;
    sent.SetBody("hi");
    for (int w = 0; w < 3; ++w) {
        workers.emplace_back([&, w] {
            while (!stop) {
                if (w == 0) RaisePhoneEvent(14, "t");
                if (w == 1) Raise({"SendJabberMessage", "", 0, "", {}}, &sent);
                if (w == 2) Raise({"DaxTransferFileCtrl", "SendFile", 1, "f", {"bob"}});
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // The callback sits outside the tap's block so that it can still be read once the tap is
        // gone.
        RecordingCallBack callback;
        {
            SniffingEvtHandler tap;
            tap.RegisterCallBack(&callback);
            // The workers' hooks reach this tap before it goes.
            ASSERT_TRUE(PumpUntil([&] { return callback.Reports().size() >= 3; }));
        }  // the tap goes while the workers raise
        // Counted after the tap's destructor has returned. Pumping then runs phone events that
        // were already posted, and a higher count would mean that one of them still reached the
        // callback.
        const size_t atEnd = callback.Reports().size();
        talvix::test::PumpPending();
        EXPECT_EQ(callback.Reports().size(), atEnd) << "a report after the tap went";
    }
    stop = true;
    for (auto& worker : workers) worker.join();
}

}  // namespace
