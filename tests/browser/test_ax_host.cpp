// The ActiveX host over a fake control: type tables, properties and methods
// by name, event dispatch to the parent, the site's script dispatch and
// ambient answers, and the page-call event of the callback interface.
#include <stdexcept>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "FakeControl.h"
#include "HtmlCallFuncEvent.h"
#include "event_pump.h"
#include "wxActiveX.h"
#include "wxActiveXSite.h"

namespace {

// A host window that answers page calls itself and records them, so tests can see which name and
// arguments came through the site's script dispatch.
class ScriptHost : public wxActiveX {
public:
    using wxActiveX::wxActiveX;
    // Decides which names GetIDsOfNames accepts; anything else is refused there with E_NOTIMPL.
    bool JScriptCheck(const wxString& name) override { return name == "OpenIE" || name == "Echo"; }
    wxString JScriptProcess(const wxString& name, wxArrayString& args) override {
        calls.push_back(name);
        lastArgs = args;
        // Echo gives an empty answer, which the site test needs to tell an empty string from no
        // value.
        return name == "Echo" ? wxString() : "answer:" + name;
    }
    // Changes the inherited flag directly. The site reads it at the time of each ambient query, so
    // the next answer follows it.
    void SetUserMode(bool on) { m_bAmbientUserMode = on; }
    std::vector<wxString> calls;
    wxArrayString lastArgs;
};

// Each test gets a fresh frame, host and control, so recorded calls do not carry over.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The class must be registered before the host is built, because the host looks it up by
        // its class id.
        FakeControl::Register();
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(300, 200));
        // The window id 77 comes back later as the id of the events. The frame is the parent and
        // takes the host with it when it is destroyed.
        host = new ScriptHost(frame, CLSID{FakeControl::kClassId}, 77, wxPoint(0, 0), wxSize(200, 100), 0x4 | 0x8);
        // The host's constructor creates the control, so the newest instance is the one inside
        // this host. The pointer is borrowed.
        fake = FakeControl::Last();
        ASSERT_NE(fake, nullptr);
    }
    void TearDown() override {
        // Destroying a frame is deferred to the event loop, so pending work is pumped here to
        // finish it before the next test.
        frame->Destroy();
        talvix::test::PumpPending();
    }
    // Turns an expected exception into its message. When none comes, the returned text makes the
    // comparison fail readably.
    std::string Thrown(const std::function<void()>& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }
    wxFrame* frame = nullptr;
    ScriptHost* host = nullptr;
    FakeControl* fake = nullptr;
};

// The control declares eleven callable entries: three methods and eight property accessors. Getter
// and setter of Visible and of Text merge by name, which leaves six properties.
TEST_F(HostTest, TypeScanBuildsTheThreeTables) {
    EXPECT_EQ(host->GetEventCount(), 3);
    EXPECT_EQ(host->GetMethodCount(), 3);
    EXPECT_EQ(host->GetPropCount(), 6);
    const auto& ask = host->GetEventDesc(1);
    EXPECT_EQ(ask.name, "Ask");
    ASSERT_EQ(ask.params.size(), 2u);
    EXPECT_EQ(ask.params[0].name, "Question");
    EXPECT_EQ(ask.params[1].name, "Cancel");
    // The declared VT_PTR to VT_BOOL is flattened: isPtr holds the pointer part and vt the type
    // behind it.
    EXPECT_TRUE(ask.params[1].isPtr);
    EXPECT_EQ(ask.params[1].vt, VT_BOOL);
    // hasOut comes from the by-reference Cancel parameter. It matters later, as events with such a
    // parameter are delivered at once and the others are queued.
    EXPECT_TRUE(ask.hasOut);
    EXPECT_FALSE(host->GetEventDesc(0).hasOut);
    EXPECT_TRUE(host->GetPropDesc("Text").putByRef);
    EXPECT_FALSE(host->GetPropDesc("Count").CanSet());
    EXPECT_FALSE(host->GetPropDesc("Name").CanGet());
}

TEST_F(HostTest, PropertiesByNameWithoutCase) {
    // 70000 does not fit in 16 bits; a conversion that cut it down would give 4464.
    EXPECT_EQ(host->GetPropAsLong("count"), 70000);
    EXPECT_EQ(host->GetPropAsString("COUNT"), "70000");
    EXPECT_DOUBLE_EQ(host->GetPropAsDouble("Count"), 70000.0);
    EXPECT_TRUE(host->GetPropAsBool("Flag"));  // -1 reads as true
    host->SetPropW("visible", wxVariant(true));
    EXPECT_TRUE(fake->m_visible);
    // Automation requires a property put to name its value argument DISPID_PROPERTYPUT, so exactly
    // one named id must arrive.
    ASSERT_EQ(fake->m_lastNamed.size(), 1u);
    EXPECT_EQ(fake->m_lastNamed[0], DISPID_PROPERTYPUT);
    EXPECT_TRUE(host->GetPropAsBool("VISIBLE"));
    // Name has no getter, so the assignment has to work without reading the property first.
    host->Prop("Name") = wxVariant("bob");
    EXPECT_EQ(fake->m_name, "bob");
    const wxDateTime when = host->GetPropAsDateTime("When");
    EXPECT_EQ(when.GetYear(), 2023);
    EXPECT_EQ(when.GetHour(), 12);
    EXPECT_EQ(host->GetPropAsWxVariant("Count").GetString(), "70000");
}

TEST_F(HostTest, PropertyFailuresThrowTheirMessages) {
    // The message repeats the name as the caller wrote it, not as the control declares it.
    EXPECT_EQ(Thrown([&] { host->SetPropW("COUNT", wxVariant(1L)); }), "property <COUNT> is readonly");
    EXPECT_EQ(Thrown([&] { host->GetPropAsLong("Name"); }), "property <Name)> is writeonly");
    EXPECT_EQ(Thrown([&] { host->GetPropAsLong("Missing"); }), "property <Missing> not found");
    // Six properties make 0 to 5 valid, so 6 is the first index past the end. With three methods,
    // that index is 3.
    EXPECT_EQ(Thrown([&] { host->GetPropDesc(6); }), "Property index out of bounds");
    EXPECT_EQ(Thrown([&] { host->GetPropDesc(-1); }), "Property index out of bounds");
    EXPECT_EQ(Thrown([&] { host->GetMethodDesc(3); }), "Method index out of bounds");
    EXPECT_EQ(Thrown([&] { host->CallMethod("Nope"); }), "method <Nope> not found");
    // The property itself can be read in these three cases; it is the value that has no form in
    // the type asked for, such as "hello" as a date.
    EXPECT_EQ(Thrown([&] { host->GetPropAsChar("Count"); }), "Unable to convert variant");
    EXPECT_EQ(Thrown([&] { host->GetPropAsPointer("Count"); }), "Unable to convert variant");
    EXPECT_EQ(Thrown([&] { host->GetPropAsDateTime("Text"); }), "Unable to convert variant to wxDateTime");
}

TEST_F(HostTest, MethodsTakeArgumentsInOrderAndGiveOutValuesBack) {
    wxVariant add[2] = {wxVariant(2L), wxVariant(40L)};
    EXPECT_EQ(host->CallMethod("add", add, 2).GetLong(), 42);
    ASSERT_EQ(fake->m_lastArgs.size(), 2u);
    EXPECT_EQ(fake->m_lastArgs[0].lVal, 40);  // the last argument first
    EXPECT_EQ(fake->m_lastFlags, DISPATCH_METHOD);

    wxVariant swap[2] = {wxVariant(1L), wxVariant(2L)};
    // The count of -1 stands in for the two declared parameters. The control refuses any other
    // number, and the array must come back exchanged.
    host->CallMethod("Swap", swap, -1);
    EXPECT_EQ(swap[0].GetLong(), 2);
    EXPECT_EQ(swap[1].GetLong(), 1);

    // The cast selects the overload for VARIANT. A null array sends no arguments even though Note
    // declares one.
    host->CallMethod("Note", static_cast<VARIANT*>(nullptr), -1);
    EXPECT_EQ(fake->m_lastMemid, FakeControl::M_NOTE);
    EXPECT_TRUE(fake->m_lastArgs.empty());
    wxVariant note[1] = {wxVariant("hi")};
    EXPECT_EQ(host->CallMethod("NOTE", note, 1).GetString(), "noted:hi");
}

// Event types for control events are made at run time, so there is no typed constant to give to
// Bind. The tag adds the event class that Bind needs to check the handler.
template <typename F>
void BindAx(wxEvtHandler* h, wxEventType type, F f) {
    h->Bind(wxEventTypeTag<wxActiveXEvent>(type), f);
}

TEST_F(HostTest, EventWithOutParameterIsDeliveredAtOnceAndWrittenBack) {
    wxString question, type1;
    int calls = 0;
    // Bound on the frame, not on the host that raises the event, so this also shows that control
    // events travel up to the parent.
    BindAx(frame, wxGetActiveXEventType(wxT("Ask")), [&](wxActiveXEvent& e) {
        ++calls;
        question = e["question"].GetString();
        type1 = e.ParamType(1);
        EXPECT_EQ(e.EventName(), "Ask");
        EXPECT_EQ(e.GetId(), 77);
        // Writing the parameter must reach the control's own variable through the reference;
        // FireAsk returns what it finds there.
        e["Cancel"] = true;
    });
    EXPECT_TRUE(fake->FireAsk("go?"));
    // No events were pumped in between, so the handler must have run inside FireAsk.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(question, "go?");
    EXPECT_EQ(type1, "bool");
}

TEST_F(HostTest, EventWithoutOutParametersArrivesThroughTheQueue) {
    std::vector<std::pair<wxString, long>> got;
    BindAx(frame, wxGetActiveXEventType(wxT("changed")), [&](wxActiveXEvent& e) {
        // Parameters are found by name and stand in declared order, though the control passes
        // Count before Text.
        got.emplace_back(e["Text"].GetString(), e["Count"].GetLong());
        EXPECT_EQ(e.ParamName(0), "Text");
        EXPECT_EQ(e.ParamCount(), 2);
    });
    fake->FireChanged("a", 1);
    fake->FireChanged("b", 2);
    // Nothing may arrive before the loop runs. The queued events need their own copies of the
    // arguments, because the control's list is gone when FireChanged returns.
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return got.size() == 2; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(got[0], std::make_pair(wxString("a"), 1L));
    EXPECT_EQ(got[1], std::make_pair(wxString("b"), 2L));
}

TEST_F(HostTest, MemberIdBeatsNameAndArgumentCountsFollowTheDeclaration) {
    int byName = 0;
    std::vector<std::vector<long>> byId;
    // The same event is bound by name and by member id. The binding by id wins, so this counter
    // must stay at zero.
    BindAx(frame, wxGetActiveXEventType(wxT("Wide")), [&](wxActiveXEvent&) { ++byName; });
    BindAx(frame, wxGetActiveXEventType(static_cast<DISPID>(FakeControl::E_WIDE)), [&](wxActiveXEvent& e) {
        std::vector<long> v;
        for (int k = 0; k < e.ParamCount(); ++k) v.push_back(e[k].GetLong());
        byId.push_back(v);
    });
    // A call with arguments (1, 2, 3): the last first, as the control passes them.
    fake->FireRaw(FakeControl::E_WIDE, {AxVariant::I4(3), AxVariant::I4(2), AxVariant::I4(1)});
    // One argument fewer than declared: the event reports one parameter instead of filling up the
    // second.
    fake->FireRaw(FakeControl::E_WIDE, {AxVariant::I4(1)});
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return byId.size() == 2; }, talvix::test::kSlowWaitMs));
    EXPECT_EQ(byName, 0);
    // Wide declares two parameters, so one of three arguments is dropped. The reversed list is 3,
    // 2, 1; its first two entries are kept and turned round, giving 2, 3.
    EXPECT_EQ(byId[0], (std::vector<long>{2, 3}));
    EXPECT_EQ(byId[1], (std::vector<long>{1}));
}

TEST(ActiveXEventRegistry, NamesWithoutCaseShareOneType) {
    // Held as a reference and compared by address, since both spellings must lead to one stored
    // type. It is read again after "Other" was added, so the registry must not move its entries.
    const wxEventType& a = wxGetActiveXEventType(wxT("BeforeNavigate2"));
    const wxEventType& b = wxGetActiveXEventType(wxT("beforenavigate2"));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(wxGetActiveXEventType(wxT("Other")), a);
    EXPECT_EQ(&wxGetActiveXEventType(static_cast<DISPID>(250)), &wxGetActiveXEventType(static_cast<DISPID>(250)));
}

TEST(ActiveXEventRegistry, UnknownParameterNamesShareOneEmptyVariantAndClonesAreDeep) {
    wxActiveXEvent e1, e2;
    // An unknown name yields one variant shared by all events, so a value written to it would show
    // up in other events too.
    EXPECT_EQ(&e1["nothing"], &e2["else"]);
    // The name of the parameter list doubles as the event's name, which EventName reads back from
    // the clone.
    e1.Params().SetName("Ev");
    wxVariant p(1L);
    p.SetName("Count");
    e1.Params().Append(p);
    // Clone hands over ownership. The parameter is changed in the clone next, and the original
    // must keep its 1.
    std::unique_ptr<wxActiveXEvent> clone(static_cast<wxActiveXEvent*>(e1.Clone()));
    (*clone)["count"] = 5L;
    EXPECT_EQ(e1["Count"].GetLong(), 1);
    EXPECT_EQ(clone->EventName(), "Ev");
}

// A window whose static event table names control events, as panels do.
class TableFrame : public wxFrame {
public:
    TableFrame() : wxFrame(nullptr, wxID_ANY, "t") {}
    // Finds the declared Cancel in spite of the lower case, and sets it in time for FireAsk to
    // return it.
    void OnAsk(wxActiveXEvent& e) { e["cancel"] = true; }
    wxDECLARE_EVENT_TABLE();
};
// The entry is built before any control exists, so the name alone must lead to the same event type
// that the host uses later. Its case differs from the declared "Ask".
wxBEGIN_EVENT_TABLE(TableFrame, wxFrame)
    EVT_ACTIVEX(wxID_ANY, "ASK", TableFrame::OnAsk)
wxEND_EVENT_TABLE()

TEST(ActiveXStaticTable, EventTableEntriesReachHandlers) {
    FakeControl::Register();
    auto* frame = new TableFrame;
    // Not leaked: the frame owns its child windows and deletes this one with itself.
    new wxActiveX(frame, CLSID{FakeControl::kClassId});
    EXPECT_TRUE(FakeControl::Last()->FireAsk("q"));
    frame->Destroy();
    talvix::test::PumpPending();
}

TEST_F(HostTest, SiteDispatchesPageCallsToTheWindow) {
    AxDispatch* ext = fake->GetClientSite()->GetExternal();
    DISPID id = 0;
    // Asking for the id also stores the accepted name as pending; Invoke runs the function of that
    // name.
    ASSERT_EQ(ext->GetIDsOfNames("OpenIE", &id), S_OK);
    DISPPARAMS p;
    p.rgvarg = {AxVariant::I4(5), AxVariant::Bstr("x")};  // script wrote ("x", 5)
    AxVariant result;
    ASSERT_EQ(ext->Invoke(id, DISPATCH_METHOD, p, &result), S_OK);
    ASSERT_EQ(host->lastArgs.size(), 2u);
    // The arguments are put back into the order the script wrote and handed over as text, so the
    // number 5 arrives as "5".
    EXPECT_EQ(host->lastArgs[0], "x");
    EXPECT_EQ(host->lastArgs[1], "5");
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(result.bstrVal.text, "answer:OpenIE");

    // Refused names leave the pending one; the later accepted name wins.
    EXPECT_EQ(ext->GetIDsOfNames("Nope", &id), E_NOTIMPL);
    ASSERT_EQ(ext->GetIDsOfNames("OpenIE", &id), S_OK);
    ASSERT_EQ(ext->GetIDsOfNames("Echo", &id), S_OK);
    DISPPARAMS none;
    // A literal 0 is passed instead of id and Echo still runs, as the pending name chooses the
    // function.
    ASSERT_EQ(ext->Invoke(0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, &result), S_OK);
    EXPECT_EQ(host->calls.back(), "Echo");
    EXPECT_TRUE(host->lastArgs.empty());
    EXPECT_EQ(result.vt, VT_BSTR);  // an empty answer is an empty string
    EXPECT_FALSE(result.bstrVal.isNull);

    DISPPARAMS named;
    named.rgvarg = {AxVariant::I4(1)};
    // A named argument is refused unless its id is DISPID_PROPERTYPUT, which the second attempt
    // uses.
    named.rgdispidNamedArgs = {7};
    EXPECT_EQ(ext->Invoke(0, DISPATCH_METHOD, named, &result), DISP_E_NONAMEDARGS);
    named.rgdispidNamedArgs = {DISPID_PROPERTYPUT};
    // Names the function again, so that the next call has a pending name whatever the calls before
    // did to it.
    ext->GetIDsOfNames("Echo", &id);
    EXPECT_EQ(ext->Invoke(0, DISPATCH_METHOD, named, &result), S_OK);
}

TEST_F(HostTest, SiteAnswersAmbientsAndHostInfo) {
    AxDispatch* site = fake->GetClientSite()->GetSiteDispatch();
    DISPPARAMS none;
    AxVariant r;
    ASSERT_EQ(site->Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, none, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    // True is given as 1 here, not as the usual VARIANT_TRUE of -1, so readers should compare with
    // zero.
    EXPECT_EQ(r.boolVal, 1);
    host->SetUserMode(false);
    ASSERT_EQ(site->Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, none, &r), S_OK);
    EXPECT_EQ(r.boolVal, 0);
    ASSERT_EQ(site->Invoke(DISPID_AMBIENT_SILENT, DISPATCH_PROPERTYGET, none, &r), S_OK);
    EXPECT_EQ(r.boolVal, 1);
    ASSERT_EQ(site->Invoke(DISPID_AMBIENT_LOCALEID, DISPATCH_PROPERTYGET, none, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 0);
    EXPECT_EQ(site->Invoke(-9999, DISPATCH_PROPERTYGET, none, &r), DISP_E_MEMBERNOTFOUND);
    // A known ambient without a place for the answer is an argument error, unlike the unknown id
    // above.
    EXPECT_EQ(site->Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, none, nullptr), E_INVALIDARG);

    uint32_t flags = 0x100;
    ASSERT_EQ(fake->GetClientSite()->GetHostInfo(&flags), S_OK);
    // The flags are read and written: the bit passed in survives and the host adds its own two.
    EXPECT_EQ(flags, 0x100u | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO);
}

// A failed lookup does not throw from the constructor. The window exists without a control, and
// its later calls have to cope with that.
TEST(ActiveXNoControl, UnknownClassesLeaveAnEmptyWindow) {
    FakeControl::Register();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "none");
    auto* byId = new wxActiveX(frame, CLSID{"{00000000-0000-0000-0000-00000000DEAD}"});
    EXPECT_EQ(byId->GetControl(), nullptr);
    EXPECT_EQ(byId->GetEventCount(), 0);
    EXPECT_THROW(byId->GetPropAsLong("Count"), std::runtime_error);
    // A call by member id returns an empty variant without a control, while access to a property
    // by name throws.
    EXPECT_EQ(byId->CallMethod(static_cast<DISPID>(1), nullptr, 0).vt, VT_EMPTY);
    auto* byProgId = new wxActiveX(frame, wxString("No.Such.Control"));
    EXPECT_EQ(byProgId->GetControl(), nullptr);
    // Program ids are matched without case, so this one finds the registered class.
    auto* fake = new wxActiveX(frame, wxString("talvix.fakecontrol"));
    EXPECT_NE(fake->GetControl(), nullptr);
    frame->Destroy();
    talvix::test::PumpPending();
}

// ---- the page-call event ----

class CallListener : public wxEvtHandler {
public:
    explicit CallListener(bool answer) : m_answer(answer) {
        // Binds to itself, so the event centre needs just the pointer to this handler.
        Bind(wxEventTypeTag<HtmlCallFuncEvent>(htmlEVT_HTMLCALL_FUNCTION), &CallListener::OnCall, this);
    }
    void OnCall(HtmlCallFuncEvent& e) {
        name = e.GetFuncname();
        params = e.GetParams();
        // Reads the first parameter, so the sender has to give at least one. Without SetResult the
        // event's answer stays empty.
        if (m_answer) e.SetResult("users:" + params[0]);
    }
    wxString name;
    wxArrayString params;

private:
    bool m_answer;
};

TEST(HtmlCallFuncEventTest, TravelsSynchronouslyThroughTheEventCentreAndBringsTheAnswer) {
    for (bool answer : {true, false}) {
        CallListener listener(answer);
        DaxJabberEventCenter::GetInstance()->Register(&listener, htmlEVT_HTMLCALL_FUNCTION, "test", "call");
        HtmlCallFuncEvent e(htmlEVT_HTMLCALL_FUNCTION);
        wxArrayString args;
        args.Add("a1");
        args.Add("b2");
        e.SetFunction("fetchUsers", args);
        // The checks follow with no pumping, so the listener must have run on this very event
        // object, not on a queued clone, for its answer to be readable here.
        DaxJabberJob::GetInstance()->SendEvent(e, 0);
        EXPECT_EQ(listener.name, "fetchUsers");
        EXPECT_EQ(listener.params.size(), 2u);
        EXPECT_EQ(e.GetResult(), answer ? "users:a1" : "");
        EXPECT_EQ(e.GetId(), -1);
        // The listener is local to the loop body, so it has to be taken out before it is
        // destroyed; the centre would otherwise keep a pointer to a dead object.
        DaxJabberEventCenter::GetInstance()->UnRegister(&listener, -1);
    }
}

TEST(HtmlCallFuncEventTest, ClonesAreCompleteAndIndependent) {
    HtmlCallFuncEvent e(htmlEVT_HTMLCALL_FUNCTION);
    wxArrayString args;
    args.Add("x");
    e.SetFunction("OpenIM", args);
    e.SetResult("r");
    // A made-up address that is compared and never followed; the clone has to copy the pointer as
    // it is.
    auto* fakeWin = reinterpret_cast<wxIEHtmlWin*>(&e);
    e.SetIEWin(fakeWin);
    std::unique_ptr<HtmlCallFuncEvent> clone(static_cast<HtmlCallFuncEvent*>(e.Clone()));
    EXPECT_EQ(clone->GetIEWin(), fakeWin);
    EXPECT_EQ(clone->GetFuncname(), "OpenIM");
    EXPECT_EQ(clone->GetParams()[0], "x");
    EXPECT_EQ(clone->GetEventType(), htmlEVT_HTMLCALL_FUNCTION);
    clone->SetResult("changed");
    EXPECT_EQ(e.GetResult(), "r");
    // Creation by class name goes through the wxWidgets run-time class information and the default
    // constructor, which leaves the event type at wxEVT_NULL.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("HtmlCallFuncEvent"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<HtmlCallFuncEvent*>(made.get())->GetEventType(), wxEVT_NULL);
}

}  // namespace
