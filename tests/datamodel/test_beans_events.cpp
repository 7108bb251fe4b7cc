// IM events, beans and records.
#include <gtest/gtest.h>

#include <memory>

#include "Dax_xml_Message.h"
#include "Dax_xml_Presence.h"
#include "JabberEvent.h"
#include "JabberMessageEvent.h"
#include "JabberSimpleEvent.h"
#include "MessageBean.h"
#include "OrgRecords.h"
#include "Packet_Iq.h"
#include "Presence.h"
#include "SmsBeans.h"

namespace {

// Checks what the IM events, beans and records share and what they copy. The events are built,
// cloned and read back but never sent, so this type only has to be distinct. Strings, lists and
// whole beans are held by value, while stanzas, parsed messages and the bean of a simple event are
// plain pointers that a clone shares. Whoever fills in such a pointer must keep its target alive
// for as long as the event or a clone of it is used.
wxDEFINE_EVENT(kEvtTest, wxCommandEvent);

TEST(JabberEventPayload, CopySharesStanzaAndDataAndOwnsItsList) {
    Packet_Iq stanza("<iq type='result' id='x'/>");
    int data = 42;
    JabberEvent event(kEvtTest, 0, &stanza, &data);
    EXPECT_EQ(0, event.GetX());
    EXPECT_EQ(0, event.GetY());
    EXPECT_TRUE(event.GetStringArrData().IsEmpty());
    wxArrayString list;
    list.Add("one");
    event.SetStringArrData(list);
    event.SetX(3);

    // Clone returns a new heap object that belongs to the caller, hence the unique_ptr in these
    // tests.
    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* copy = dynamic_cast<JabberEvent*>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(&stanza, copy->GetDaxXml());
    EXPECT_EQ(&data, copy->GetData());
    EXPECT_EQ(3, copy->GetX());
    EXPECT_EQ(kEvtTest, copy->GetEventType());
    // The event's list grows to two entries after the cloning. The clone still has one, so the
    // list was copied and not shared.
    list.Add("two");
    event.SetStringArrData(list);
    EXPECT_EQ(1u, copy->GetStringArrData().GetCount());
    clone.reset();  // deleting the copy leaves the payload alive
    EXPECT_EQ("x", stanza.GetRootId());
    EXPECT_EQ(42, data);

    JabberEvent defaults;
    EXPECT_EQ(wxEVT_NULL, defaults.GetEventType());
    EXPECT_EQ(nullptr, defaults.GetDaxXml());
    EXPECT_EQ(nullptr, defaults.GetData());
}

TEST(JabberMessageEventPayload, BeansTravelByValue) {
    Dax_xml_Message parsed;
    parsed.SetSubMsgType("notice");
    MessageBean bean;
    bean.SetSubMsgType("notice");
    // The bean keeps just the address of the parsed message. The same pointer comes out of the
    // clone below, so parsed has to outlive both events.
    bean.SetXmlMessage(&parsed);
    bean.SetBody("hello");
    SmsMobileBean sms;
    sms.SetCookie("c-7");
    sms.SetMobile("123");

    JabberMessageEvent event(kEvtTest, 0);
    event.SetBean(bean);
    event.SetSmsMobileBean(sms);
    // Changed after SetBean, so the event has to show "hello" from its own copy.
    bean.SetBody("changed after");

    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* copy = dynamic_cast<JabberMessageEvent*>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("c-7", copy->GetSmsMobileBean().GetCookie());
    EXPECT_EQ("notice", copy->GetBean().GetSubMsgType());
    EXPECT_EQ(&parsed, copy->GetBean().GetXmlMessage());
    EXPECT_EQ("hello", copy->GetBean().GetBody());
}

TEST(JabberSimpleEventPayload, CarriesPresenceAsBean) {
    Presence presence;
    presence.SetJid("bob@example.org/x");
    presence.SetType(PTYPE_AWAY);
    JabberSimpleEvent event(kEvtTest, 0);
    // Unlike the message event, this one takes the bean by address. The clone hands back that same
    // object, not a duplicate.
    event.SetBean(&presence);
    std::unique_ptr<wxEvent> clone(event.Clone());
    auto* copy = static_cast<JabberSimpleEvent*>(clone.get());
    Presence* back = Presence::FromBean(copy->GetBean());
    ASSERT_EQ(&presence, back);

    // Copy makes a separate object owned by the caller. It keeps the derived type, which is why
    // FromBean still recognises it through the base pointer.
    std::unique_ptr<SimpleBean> dup(presence.Copy());
    Presence* p = Presence::FromBean(dup.get());
    ASSERT_NE(nullptr, p);
    EXPECT_NE(&presence, p);
    EXPECT_EQ("bob@example.org/x", p->GetJid());
    EXPECT_EQ(PTYPE_AWAY, p->GetType());

    SimpleBean base;
    // The base class has nothing to duplicate and returns null, so callers of Copy must be ready
    // for that.
    EXPECT_EQ(nullptr, base.Copy());
}

TEST(MessageBeanFields, DefaultsAndCopies) {
    MessageBean bean;
    EXPECT_TRUE(bean.GetBroadReply());
    EXPECT_FALSE(bean.GetOffline());
    EXPECT_FALSE(bean.GetEncryptMsg());
    EXPECT_EQ(0, bean.GetErrorCode());
    EXPECT_EQ(0, bean.GetMode());
    EXPECT_EQ(0, bean.GetServerType());
    EXPECT_EQ(nullptr, bean.GetXmlMessage());
    EXPECT_EQ("", bean.GetSender());

    bean.SetSender("a@b");
    bean.SetRootFrom("a@b/r");
    // Copy construction and assignment are both tried, and the source is changed afterwards to
    // show that neither stays tied to it.
    MessageBean copy(bean);
    MessageBean assigned;
    assigned = bean;
    bean.SetSender("changed");
    EXPECT_EQ("a@b", copy.GetSender());
    EXPECT_EQ("a@b/r", assigned.GetRootFrom());
}

TEST(SmsBeans, ResultBeanItems) {
    SmsResultData data;
    data.SetMobiles("138;139");
    data.SetCode(7);
    data.SetObjType(SMS_OBJECT_GROUP);
    SmsResultBean result;
    result.AppendData(data);
    data.SetCode(8);  // the bean keeps its own copy
    ASSERT_EQ(1, result.GetCount());
    const SmsResultData first = result.GetItem(0);
    EXPECT_EQ("138;139", first.GetMobiles());
    EXPECT_EQ(7, first.GetCode());
    EXPECT_EQ(SMS_OBJECT_GROUP, first.GetObjType());
    // With one element only index 0 is valid. Index 1 and index -1 both give code 0, so a caller
    // cannot tell them from a real element with that code and should check GetCount first.
    EXPECT_EQ(0, result.GetItem(1).GetCode()) << "out of range gives a default element";
    EXPECT_EQ(0, result.GetItem(-1).GetCode());
}

TEST(SmsBeans, ArrayOwnsPointersAndCopiesReferences) {
    SmsResultDataArray array;
    auto make = [](int code) {
        auto* d = new SmsResultData;
        d->SetCode(code);
        return d;
    };
    // Adding a pointer hands the object over to the array, so it must come from new and must not
    // be deleted by the caller. Adding a reference, as with value below, stores copies and leaves
    // the original alone.
    array.Add(make(3));
    array.push_back(make(1));
    SmsResultData value;
    value.SetCode(2);
    // The second argument is the number of copies. After the insert at the front the codes run 9,
    // 3, 1, 2, 2.
    array.Add(value, 2);
    array.Insert(make(9), 0);
    ASSERT_EQ(5u, array.GetCount());
    EXPECT_EQ(9, array[0].GetCode());
    EXPECT_EQ(2, array.Last().GetCode());

    SmsResultDataArray copy(array);
    copy[0].SetCode(100);
    EXPECT_EQ(9, array[0].GetCode()) << "copies copy the elements";

    // The array stores pointers and the comparison receives pointers to those, so each side is
    // dereferenced twice. A negative result puts a first, which gives ascending codes.
    array.Sort([](SmsResultData** a, SmsResultData** b) { return (*a)->GetCode() - (*b)->GetCode(); });
    std::vector<int> codes;
    for (size_t i = 0; i < array.size(); ++i) codes.push_back(array.Item(i).GetCode());
    EXPECT_EQ((std::vector<int>{1, 2, 2, 3, 9}), codes);

    // Detach takes the element out without deleting it and gives ownership back to the caller. An
    // index past the end gives null and leaves the count alone, so 5 becomes 4 and stays there.
    std::unique_ptr<SmsResultData> detached(array.Detach(0));
    ASSERT_NE(nullptr, detached);
    EXPECT_EQ(1, detached->GetCode());
    EXPECT_EQ(nullptr, array.Detach(99));
    EXPECT_EQ(4u, array.Count());
    array.Clear();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_TRUE(array.empty());
}

TEST(Records, DefaultsAndCopies) {
    SERVER_INFOMATION server;
    EXPECT_EQ("", server.m_name);
    EXPECT_EQ("", server.m_address);
    EXPECT_EQ("", server.m_kind);

    PresenceItem item;
    item.SetJid("j");
    PresenceItem copy(item);
    item.SetJid("k");
    EXPECT_EQ("j", copy.GetJid());

    Dax_xml_Message message;
    message.SetReceNumber("555");
    message.SetReplyType(REPLY_TO_ALL);
    message.SetRootFrom("x@y");
    // Copied before the source changes, so "555" must survive in the copy.
    Dax_xml_Message mcopy(message);
    message.SetReceNumber("0");
    EXPECT_EQ("555", mcopy.GetReceNumber());
    EXPECT_EQ(REPLY_TO_ALL, mcopy.GetReplyType());
    EXPECT_EQ("x@y", mcopy.GetRootFrom());

    Dax_xml_Presence presence;
    presence.SetPriority(5);
    presence.SetPresenceType(PRESENCE_UNAVAILABLE);
    EXPECT_EQ(5, presence.GetPriority());
    EXPECT_EQ(PRESENCE_UNAVAILABLE, presence.GetPresenceType());
}

}  // namespace
