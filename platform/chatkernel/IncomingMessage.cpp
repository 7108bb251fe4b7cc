/*
 * Sorts each received message stanza into one kind and either turns it into an event for the rest
 * of the client or drops it. DispatchMessageStanza tests the kinds in a fixed order: delivery
 * error, archive result, repeated delivery, session or group notice, typed notice, invitation and
 * last plain chat; the first that fits decides the outcome. The helpers read the XML into a record
 * on the stack and send it with an event. Those for server and peer notices rely on the sender
 * check made before the call. Shared state is the user-name lookup and a short-lived cache of its
 * answers.
 */
#include "IncomingMessage.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/window.h>

#include "Fnv1a.h"
#include "ChatHelpers.h"
#include "ContactRequests.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DeliveryError.h"
#include "Dax_xml_Message.h"
#include "JabberMessageEvent.h"
#include "MessageChildren.h"
#include "MessageStore.h"
#include "PictureControlEvent.h"
#include "SessionNotices.h"
#include "StanzaSize.h"
#include "TopFrameEventTypes.h"
#include "TopFramePackets.h"
#include "PbxUser.h"
#include "RoomLines.h"
#include "RoomManager.h"
#include "VideoParseIQ.h"
#include "XmppNamespaces.h"
#include "wxXml2.h"

namespace chatkernel {

namespace ns {
const char* const kSms = "urn:talvix:sms";
const char* const kSmsResult = "urn:talvix:smsresult";
const char* const kVideoRoom = "urn:talvix:videoroom";
const char* const kPbxUser = "urn:talvix:pbxuser";
const char* const kMucRoom = "urn:talvix:mucroom";
const char* const kWebApp = "urn:talvix:webapp";
const char* const kSecretary = "urn:talvix:secretary";
const char* const kAudioRoom = "urn:talvix:audioroom";
const char* const kAudioState = "urn:talvix:audiostate";
const char* const kNotice = "urn:talvix:notice";
const char* const kVideo = "urn:talvix:video";
const char* const kVoiceCall = "urn:talvix:voicecall";
const char* const kAssist = "urn:talvix:assist";
const char* const kConference = "jabber:x:conference";
}  // namespace ns

namespace {

UserNameLookup& Lookup() {
    static UserNameLookup lookup;
    return lookup;
}

/// Names looked up during the current batch of queued work: a burst from
/// one sender asks the user store once.
std::map<wxString, wxString>& BatchNames() {
    static std::map<wxString, wxString> names;
    return names;
}

// Asks the batch cache first and the lookup only for an address not in it. An empty answer is kept
// too, so an unknown sender is not asked for again in the same batch. Without an application
// object nothing would empty the cache, so the lookup is asked directly.
wxString SenderName(const wxString& bareJid) {
    if (!Lookup()) return wxString();
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) return Lookup()(bareJid);
    std::map<wxString, wxString>& names = BatchNames();
    const auto known = names.find(bareJid);
    if (known != names.end()) return known->second;
    // Tested before the name is added: only the first name of a batch finds the map empty, so one
    // clearing call is queued per batch.
    if (names.empty()) app->CallAfter([] { BatchNames().clear(); });
    return names[bareJid] = Lookup()(bareJid);
}

/// The application's top window (the top frame), when there is a GUI application.
wxWindow* TopWindow() {
    // Not wxDynamicCast: it converts to wxApp before it checks the type.
    wxApp* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    return app ? app->GetTopWindow() : nullptr;
}

bool Send(wxEvent& event) {
    return DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
}

/// The message an archive's result forwards: in "jabber:client", else in any namespace.
wxXml2Node ForwardedMessage(const wxXml2Node& forwarded) {
    // A message in another namespace is only remembered, since one in jabber:client may follow it
    // and wins.
    wxXml2Node any;
    for (wxXml2Node c = forwarded.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (!c.HasName("message")) continue;
        if (c.Is(nullptr, xmppns::kClient)) return c;
        if (!any) any = c;
    }
    return any;
}

// The whole text must be a number that fits an int, else the fallback is returned: "12" gives 12,
// while "12px", an empty text and "3000000000" give the fallback.
int ToInt(const wxString& text, int fallback = 0) {
    long v = 0;
    return text.ToLong(&v) && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : fallback;
}


/// The sending user of a peer request: a JID with a user part.
bool IsPeer(const wxString& from) {
    return !from.empty() && !ParseName(from).empty();
}

wxString LocalTimeText(const wxDateTime& when) {
    return when.Format("%Y-%m-%d %H:%M:%S");
}

// Picks the branch by the notice's namespace, fills that branch's record and sends it. The caller
// must have checked that the server sent the stanza, since no branch tests the sender again.
// Dropped stands for an unknown namespace or kind, or for a notice without a field its branch
// insists on, such as a room id.
MessageOutcome DispatchServerPush(const wxXml2Document& doc, const wxXml2Node& root, const MessageChildren& children,
                                  const wxXml2Node& notice, const wxString& from) {
    const wxString kind = notice.GetNamespace();
    if (kind == ns::kSms) {
        SmsMobileBean sms;
        sms.SetMobile(notice.GetPropVal("mobile"));
        sms.SetSmsMsg(notice.GetNodeContent());
        sms.SetCookie(notice.GetPropVal("cookie"));
        if (sms.GetMobile().empty()) return MessageOutcome::Dropped;
        JabberMessageEvent event(jabEVT_JABBER_SMS_MOBILE, 0);
        event.SetSmsMobileBean(sms);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kSmsResult) {
        SmsResultBean result;
        result.SetCookie(notice.GetPropVal("cookie"));
        for (wxXml2Node r = notice.GetFirstChildElement(); r; r = r.GetNextElement()) {
            // The fallback of -1 turns a missing or unreadable code into one the next test skips;
            // with the default of 0 it would pass as a real code.
            const int code = ToInt(r.GetPropVal("code"), -1);
            if (r.GetName() != "result" || code < 0) continue;  // a code is a non-negative number
            SmsResultData data;
            data.SetMobiles(r.GetPropVal("mobiles"));
            data.SetCode(code);
            result.AppendData(data);
        }
        // Tested after the loop, because skipped entries can leave the result empty although the
        // notice had children.
        if (result.GetCookie().empty() || result.GetCount() == 0) return MessageOutcome::Dropped;
        JabberMessageEvent event(jabEVT_JABBER_SMS_RESULT, 0);
        event.SetSmsResultBean(result);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kPbxUser) {
        wxArrayString users;
        for (wxXml2Node u = notice.GetFirstChildElement(); u; u = u.GetNextElement())
            if (u.GetName() == "user" && !GetJidWithoutResource(u.GetPropVal("jid")).empty())
                users.Add(GetJidWithoutResource(u.GetPropVal("jid")));
        PbxUser record(notice.GetPropVal("avaya"), notice.GetPropVal("mobile"), users);
        JabberEvent event(jabEVT_JABBER_PBXUSERS_COME, 0, &record);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kMucRoom) {
        MucRoomBean room(notice.GetPropVal("id"), notice.GetPropVal("name"));
        if (room.GetId().empty()) return MessageOutcome::Dropped;
        room.SetMulticastAddr(notice.GetPropVal("multicast"));
        room.SetMulticastPort(notice.GetPropVal("port"));
        room.SetInt(ToInt(notice.GetPropVal("kind")));
        JabberMucRoomEvent event(jabEVT_JABBER_MUC, 0);
        event.SetInt(ToInt(notice.GetPropVal("code")));
        event.SetString(notice.GetPropVal("remove") == "1" ? "1" : "");
        event.SetMucRoomBean(room);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kVideoRoom) {
        VideoParseIQ room(notice.GetPropVal("room"), notice.GetPropVal("name"),
                          GetJidWithoutResource(notice.GetPropVal("creator")), notice.GetPropVal("address"));
        if (room.GetRoom().empty()) return MessageOutcome::Dropped;
        JabberEvent event(jabEVT_JABBER_VIDEOROOM_CREATED, 0, &room);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kWebApp) {
        webAppPacket packet;
        packet.SetDocument(doc, root);
        packet.LoadRootAttributes();
        packet.SetUrl(notice.GetPropVal("url"));
        packet.SetType(notice.GetPropVal("type"));
        packet.SetTitle(notice.GetPropVal("title"));
        packet.width = ToInt(notice.GetPropVal("width"));
        packet.height = ToInt(notice.GetPropVal("height"));
        packet.delay = ToInt(notice.GetPropVal("delay"));
        JabberEvent event(jabEVT_JABBER_WEBAPP, 0, &packet);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kSecretary) {
        SecretaryQueryPacket packet;
        packet.SetDocument(doc, root);
        packet.LoadRootAttributes();
        packet.SetAction(notice.GetPropVal("action"));
        packet.SetFirstJid(notice.GetPropVal("first"));
        packet.SetSecondJid(notice.GetPropVal("second"));
        packet.SetRoomName(notice.GetPropVal("room"));
        JabberEvent event(jabEVT_JABBER_SECRETARYQUERY_COME, 0, &packet);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kAudioRoom) {
        const wxString what = notice.GetPropVal("kind");
        wxEventType type = wxEVT_NULL;
        if (what == "created") type = cltEVT_AUDIOROOM_CREATED;
        else if (what == "invite") type = cltEVT_AUDIOROOM_INVITE;
        else if (what == "recall") type = cltEVT_AUDIOROOM_RECALL;
        else return MessageOutcome::Dropped;
        AudioData data;
        data.SetAudioCode(notice.GetPropVal("code"));
        data.SetAudioCreater(notice.GetPropVal("creator"));
        data.SetAudioRoomID(notice.GetPropVal("room"));
        data.SetConfid(notice.GetPropVal("conf"));
        data.SetErrorContent(notice.GetPropVal("error"));
        for (wxXml2Node u = notice.GetFirstChildElement(); u; u = u.GetNextElement())
            if (u.GetName() == "user" && !u.GetPropVal("jid").empty()) data.AddAudioUser(u.GetPropVal("jid"));
        wxCommandEvent event(type, 0);
        // SetClientData stores just the pointer and data is a local, so it is valid only until
        // this function returns; a receiver that needs it longer must copy it. The audio-state,
        // video and assistance events below work the same way.
        event.SetClientData(&data);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kAudioState) {
        AudioStateData state;
        state.SetState(notice.GetPropVal("state"));
        for (wxXml2Node u = notice.GetFirstChildElement(); u; u = u.GetNextElement())
            if (u.GetName() == "user" && !u.GetPropVal("jid").empty()) state.AddUser(u.GetPropVal("jid"));
        wxCommandEvent event(cltEVT_AUDIOSTATE_COME, 0);
        event.SetString(notice.GetPropVal("conf"));
        event.SetClientData(&state);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kNotice) {
        const wxString what = notice.GetPropVal("kind");
        MessageBean bean;
        bean.SetMessageType(what == "broadcast" ? MESSAGE_BROADCAST : MESSAGE_NOTICE);
        bean.SetSender(notice.GetPropVal("sender", from));
        bean.SetSenderName(notice.GetPropVal("name"));
        bean.SetSessionId(notice.GetPropVal("id"));
        bean.SetTitle(notice.GetPropVal("title"));
        const wxXml2Node& body = children.body;
        bean.SetBody(body ? body.GetNodeContent() : notice.GetNodeContent());
        bean.SetTime(LocalTimeText(wxDateTime::Now()));
        bean.SetRootFrom(from);
        // Tested after the bean is filled, since the text has two sources: the message's body
        // element if there is one, else the notice's own content. This is the one branch here that
        // answers Message; its event is the one chat lines use too.
        if (bean.GetBody().empty()) return MessageOutcome::Dropped;
        JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
        event.SetBean(bean);
        Send(event);
        return MessageOutcome::Message;
    }
    return MessageOutcome::Dropped;
}

// The caller has already made sure that `from` has a user part, so no branch tests it again. A
// namespace other than the three handled here is dropped.
MessageOutcome DispatchPeerRequest(const wxXml2Document& doc, const wxXml2Node& root, const wxXml2Node& request, const wxString& from) {
    const wxString kind = request.GetNamespace();
    if (kind == ns::kVideo) {
        VideoIQ video;
        video.SetDocument(doc, root);
        video.LoadRootAttributes();
        video.SetVideoType(ToInt(request.GetPropVal("type")));
        video.SetVoipNumber(request.GetPropVal("number"));
        video.SetAddress(request.GetPropVal("address"));
        wxCommandEvent event(talEVT_VIDEO_SELECT_COME, 0);
        event.SetClientData(&video);
        Send(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kVoiceCall) {
        // The top frame does not take voice-call requests through the event
        // centre: they go to it, the application's top window, directly.
        wxWindow* top = TopWindow();
        // Without a GUI application or a top window nobody can take the call, and the request
        // counts as dropped.
        if (!top) return MessageOutcome::Dropped;
        wxCommandEvent event(talEVT_P2PAUDIO_REQUEST, 0);
        event.SetString(GetJidWithoutResource(from));
        top->GetEventHandler()->ProcessEvent(event);
        return MessageOutcome::Notice;
    }
    if (kind == ns::kAssist) {
        AssistenceRequest request2;
        request2.text = request.GetNodeContent();
        // Control is asked for only by the exact text "true"; "1", "True" or a missing attribute
        // means a request without it.
        request2.control = request.GetPropVal("control") == "true";
        wxCommandEvent event(cltEVT_ASSISTENCE_REQUEST, 0);
        event.SetString(from);
        event.SetClientData(&request2);
        Send(event);
        return MessageOutcome::Notice;
    }
    return MessageOutcome::Dropped;
}

MessageOutcome DispatchInvitation(const wxXml2Node& invitation, const wxString& from) {
    // Only a user invites, and only into a room with an address of its own.
    if (!IsPeer(from)) return MessageOutcome::Dropped;
    // The room address must have a name and a server and be bare. An address with a /nick part
    // differs from its own bare form and is refused, so that the session id set below names the
    // room itself.
    const wxString room = invitation.GetPropVal("jid");
    if (ParseName(room).empty() || ParseServer(room).empty() || room != GetJidWithoutResource(room) ||
        room.length() > 1023)
        return MessageOutcome::Dropped;
    MessageBean bean;
    bean.SetMessageType(MESSAGE_INVITE);
    bean.SetSender(from);
    bean.SetResource(ParseResource(from));
    bean.SetSenderName(SenderName(GetJidWithoutResource(from)));
    bean.SetSessionId(room);
    bean.SetTitle(invitation.GetPropVal("reason"));
    bean.SetTime(LocalTimeText(wxDateTime::Now()));
    bean.SetRootFrom(from);
    JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
    event.SetBean(bean);
    Send(event);
    return MessageOutcome::Notice;
}

// Shows a message with a body as a chat line. `root` need not be the document's root: an archived
// room line comes in as the message nested in the archive's result, with its own children and
// sender.
MessageOutcome DispatchChat(const wxXml2Document& doc, const wxXml2Node& root, const MessageChildren& children,
                            const wxString& from) {
    const wxString type = root.GetPropVal("type", "normal");
    MessageType messageType;
    if (type == "chat") messageType = MESSAGE_CHAT;
    else if (type == "normal") messageType = MESSAGE_NORMAL;
    else if (type == "groupchat") messageType = MESSAGE_GROUPCHAT;
    else return MessageOutcome::Dropped;  // errors and headlines are not shown
    const wxXml2Node& body = children.body;
    if (!body || from.empty()) return MessageOutcome::Dropped;
    // Picture control travels as the body of a chat message and goes out as its own event before a
    // bean is made, so that it does not appear as a line of text. In a normal or room message the
    // same body is shown as text.
    if (messageType == MESSAGE_CHAT && IsPictureControlBody(body.GetNodeContent())) {
        PictureControlEvent event(jabEVT_JABBER_PICCTRL, from, body.GetNodeContent());
        Send(event);
        return MessageOutcome::Notice;
    }

    Dax_xml_Message stanza;
    stanza.SetDocument(doc, root);
    stanza.LoadRootAttributes();
    stanza.SetBody(body.GetNodeContent());
    stanza.SetMessageType(messageType);
    if (children.subject) stanza.SetSubject(children.subject.GetNodeContent());
    if (children.thread) stanza.SetThread(children.thread.GetNodeContent());

    MessageBean bean;
    bean.SetMessageType(messageType);
    bean.SetSender(from);
    bean.SetResource(ParseResource(from));
    wxString name;
    if (messageType == MESSAGE_GROUPCHAT)
        name = ParseResource(from);  // the speaker's nick in the room
    else
        name = SenderName(GetJidWithoutResource(from));
    bean.SetSenderName(name);
    bean.SetBody(stanza.GetBody());
    bean.SetTitle(stanza.GetSubject());
    bean.SetThread(stanza.GetThread());
    bean.SetRootFrom(from);
    bean.SetRootTo(stanza.GetRootTo());
    bean.SetRootId(stanza.GetRootId());
    bean.SetRootType(type);
    // With several delays the last one decides, since each pass overwrites the time. Without a
    // delay, or when the last stamp does not parse, the time is invalid: the message then counts
    // as live and gets the present time.
    wxDateTime when;
    for (const wxXml2Node& delay : children.delays) when = ParseDelayStamp(delay.GetPropVal("stamp"));
    bean.SetOffline(when.IsValid());
    bean.SetTime(LocalTimeText(when.IsValid() ? when : wxDateTime::Now()));
    bean.SetXmlMessage(&stanza);
    JabberMessageEvent event(jabEVT_JABBER_MSG, 0);
    event.SetBean(bean);
    Send(event);
    return MessageOutcome::Message;
}

}  // namespace

// Cached names came from the former lookup, so they are thrown away with it; otherwise the rest of
// the batch would still show them.
void SetUserNameLookup(UserNameLookup lookup) {
    Lookup() = std::move(lookup);
    BatchNames().clear();
}

// Reads a date and time with its zone into a point in time; an invalid wxDateTime means the text
// did not fit as a whole. For "2024-03-05T10:20:30.5+02:00" the first scan ends at 19, the
// fraction is skipped, the offset is 7200 seconds and the result is 08:20:30 UTC.
wxDateTime ParseDelayStamp(const wxString& stamp) {
    const wxScopedCharBuffer text = stamp.utf8_str();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    // %2d also takes a single digit, so six filled fields are not enough: "2024-3-05T10:20:30"
    // fills all six but ends at 18 and is refused.
    if (std::sscanf(text.data(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19)
        return wxDateTime();
    if (y < 1970 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return wxDateTime();
    const char* rest = text.data() + used;
    if (*rest == '.') {
        ++rest;
        if (*rest < '0' || *rest > '9') return wxDateTime();
        while (*rest >= '0' && *rest <= '9') ++rest;
    }
    long offset = 0;
    if (*rest == 'Z') {
        ++rest;
    } else if (*rest == '+' || *rest == '-') {
        int oh = 0, om = 0, n = 0;
        // n counts from behind the sign, so hh:mm gives exactly 5, and the step of 6 below takes
        // in the sign as well.
        if (std::sscanf(rest + 1, "%2d:%2d%n", &oh, &om, &n) != 2 || n != 5 || oh > 23 || om > 59) return wxDateTime();
        offset = (oh * 60L + om) * 60L * (*rest == '-' ? -1 : 1);
        rest += 6;
    } else {
        return wxDateTime();
    }
    if (*rest != '\0') return wxDateTime();
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // The fields are local to the stamp's zone, so the offset is taken away: -05:00 gives -18000,
    // which adds five hours. timegm reads the fields as UTC, where mktime would apply this
    // machine's own zone.
    const time_t utc = timegm(&tm) - offset;
    return wxDateTime(utc);
}

namespace {

/// The id the user's own server gave a message (XEP-0359 stanza-id by the
/// user's bare address), where the server is known to stamp them (it then
/// removes any a sender forged); empty otherwise.
wxString ServerStanzaId(const MessageChildren& children, const SessionIdentity& who) {
    const wxString own = who.ownJid.BeforeFirst('/');
    if (own.empty() || !who.serverStampsIds) return wxString();
    for (const wxXml2Node& c : children.stanzaIds)
        if (c.GetPropVal("by").CmpNoCase(own) == 0) return c.GetPropVal("id");
    return wxString();
}

std::string Utf8(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

/// Whether the server hands over again a message it delivered before: one
/// the client stored and ended (or crashed) before the server learnt so,
/// which the server then kept for the next sign-in. Only a delayed delivery
/// can be such a repeat, and only proof tells it, never a sender's id alone
/// (a sender's client counts its ids from 1 in each stream): the id the
/// user's own server gave it; else its sender, id and whole content with
/// the server's own first delay stamp, on a stanza the server stamped
/// again since (its store kept it twice). A room's lines are known by the
/// room's own proof (RoomLineKey).
bool RepeatedDelivery(const wxXml2Node& root, const MessageChildren& children, const wxString& from,
                      const SessionIdentity& who) {
    if (from.empty() || root.GetPropVal("type") == "groupchat") return false;
    const bool delayed = !children.delays.empty();
    // The line break keeps neighbouring fields apart, so that two different splits of the same
    // characters do not give one key. The prefixes server-id and server-stamp keep the two kinds
    // of proof apart in the same way.
    const std::string sender = Utf8(from) + '\n';
    // DeliveredBefore is asked before `delayed` is tested, so the key of a live message reaches it
    // as well; swapping the two would leave live messages out. With a server id the answer is
    // final and the content is not looked at.
    if (const wxString serverId = ServerStanzaId(children, who); !serverId.empty())
        return DeliveredBefore(Fnv1a64("server-id\n" + sender + Utf8(serverId))) && delayed;
    if (!delayed || who.domain.empty()) return false;
    std::vector<wxString> serverStamps;
    for (const wxXml2Node& c : children.delays)
        if (c.GetPropVal("from").CmpNoCase(who.domain) == 0) serverStamps.push_back(c.GetPropVal("stamp"));
    const wxString id = root.GetPropVal("id");
    if (id.empty() || serverStamps.empty()) return false;
    // Written out only here: the whole content is the proof only for a
    // stanza the server stamped.
    std::string content;
    for (wxXml2Node c = root.GetFirstChildElement(); c; c = c.GetNextElement()) {
        // Delay and stanza-id are what a delivery adds on the way, so they could make two copies
        // of one message differ; everything else must match.
        if (c.Is("delay", xmppns::kDelay) || c.Is("stanza-id", xmppns::kStanzaId)) continue;
        content += Utf8(c.ToString());
        content += '\n';
    }
    // The first server stamp is used since it stays when a further one is added after it: a copy
    // stamped T1 and a later one stamped T1 and T2 give the same key. The size test lets only the
    // second count as a repeat, though the first is put to DeliveredBefore too.
    const std::string key = "server-stamp\n" + sender + Utf8(id) + '\n' + Utf8(serverStamps.front()) + '\n' + content;
    return DeliveredBefore(Fnv1a64(key)) && serverStamps.size() > 1;
}

wxXml2Node FindChildIn(const wxXml2Node& parent, const char* name, const char* space) {
    for (wxXml2Node c = parent.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.Is(name, space)) return c;
    return wxXml2Node();
}

/// A line a room's archive hands over for a query of ours: the room's line
/// as it was written, shown and stored as one the room sent, with the
/// room's archive id and time on it (the proof a later copy is known by).
/// Only from the room asked, for a query still under way.
MessageOutcome DispatchArchivedRoomLine(const wxXml2Document& doc, const wxXml2Node& result, const wxString& from) {
    // A result must name a query that is still known, come from the room that query went to and
    // carry an archive id; one of these alone is not enough.
    const wxString room = RoomOfArchiveQuery(result.GetPropVal("queryid"));
    const wxString archiveId = result.GetPropVal("id");
    if (room.empty() || from.CmpNoCase(room) != 0 || archiveId.empty()) {
        LogWarning("an archive result from " + from + " that no query of ours asked for dropped");
        return MessageOutcome::Dropped;
    }
    const wxXml2Node forwarded = FindChildIn(result, "forwarded", "urn:xmpp:forward:0");
    wxXml2Node line = ForwardedMessage(forwarded);
    // The line inside carries its own sender, which is checked apart from that of the result: it
    // must belong to the same room.
    if (!line || line.GetPropVal("type") != "groupchat" ||
        GetJidWithoutResource(line.GetPropVal("from")).CmpNoCase(room) != 0)
        return MessageOutcome::Dropped;
    // The archive keeps no id a writer claimed in the room's name: the one added here is the room's.
    wxXml2Node id = line.AddChild("stanza-id");
    id.SetNamespace("urn:xmpp:sid:0");
    id.AddProperty("by", GetJidWithoutResource(line.GetPropVal("from")));
    id.AddProperty("id", archiveId);
    const wxXml2Node delay = FindChildIn(forwarded, "delay", "urn:xmpp:delay");
    // Known to the query whether or not the line was stored before: how far back it reached.
    const wxDateTime when = delay ? ParseDelayStamp(delay.GetPropVal("stamp")) : wxDateTime();
    NoteRoomArchiveResult(result.GetPropVal("queryid"), archiveId, when.IsValid() ? IsoUtc(when) : wxString());
    if (delay) {
        // The archive keeps the time beside the line, while DispatchChat looks for it inside:
        // without this copy an old line would be shown with the present time.
        wxXml2Node stamp = line.AddChild("delay");
        stamp.SetNamespace("urn:xmpp:delay");
        stamp.AddProperty("from", GetJidWithoutResource(line.GetPropVal("from")));
        stamp.AddProperty("stamp", delay.GetPropVal("stamp"));
    }
    // MessageChildren is built here, after the id and the delay were added, so that it can find
    // them. The line's own sender, room and nick, is passed on instead of the archive's address.
    return DispatchChat(doc, line, MessageChildren(line), line.GetPropVal("from"));
}

}  // namespace

MessageOutcome DispatchMessageStanza(const wxString& text, const SessionIdentity& who) {
    // Sized as it travelled: the library wrote it out again with more escapes.
    if (text.length() > kMaxMessageChars) {
        // A text over kMaxMessageChars is only a candidate: it is refused just when its size on
        // arrival is over the stream's limit plus the allowance for what the server adds.
        // Otherwise it is parsed like a short one.
        if (const size_t bytes = ArrivedBytes(text); bytes > StanzaLimit() + kServerAddedBytes) {
            RefuseOversizedMessage(text, bytes);
            return MessageOutcome::Dropped;
        }
    }
    wxXml2Document doc;
    doc.LoadFromString(text);
    return DispatchMessageStanza(doc, text.length(), who);
}

// The order of the tests matters. Archive results leave before the repeat check, which would judge
// the wrapper and not the line in it. The repeat check comes before the notices, so that a
// repeated notice is dropped as well. Chat comes last, as it would take a stanza of another kind
// that also has a body.
MessageOutcome DispatchMessageStanza(const wxXml2Document& doc, size_t chars, const SessionIdentity& who) {
    // Only a large stanza is logged; a small one that did not parse falls to the next test and is
    // dropped without a log line.
    if (!doc.GetRoot() && chars > kMaxMessageChars) {
        LogWarning(wxString::Format("message of %zu characters not read", chars));
        return MessageOutcome::Dropped;
    }
    const wxXml2Node root = doc.GetRoot();
    if (!root || root.GetName() != "message") return MessageOutcome::Dropped;
    const wxString from = root.GetPropVal("from");
    // A line of ours that came back: its sender's chat says so.
    if (root.GetPropVal("type") == "error") return DispatchDeliveryError(root, from);
    const MessageChildren children(root);
    if (children.archiveResult) return DispatchArchivedRoomLine(doc, children.archiveResult, from);
    if (RepeatedDelivery(root, children, from, who)) return MessageOutcome::Dropped;
    // There are three answers: no value means the stanza is not of this kind and the tests go on;
    // true means it was taken as a notice, false that it is dropped, and both end here. The group
    // notice below answers alike.
    if (const std::optional<bool> taken = DispatchSessionNotice(root, children.sessionNotice, who))
        return *taken ? MessageOutcome::Notice : MessageOutcome::Dropped;
    if (const std::optional<bool> taken = DispatchGroupNotice(root, children.groupNotice, who))
        return *taken ? MessageOutcome::Notice : MessageOutcome::Dropped;

    if (const wxXml2Node& notice = children.notice) {
        const wxString kind = notice.GetNamespace();
        // These three may come from a user; every other namespace needs the server as sender. A
        // new peer kind must be added here and in DispatchPeerRequest, or it is refused as not
        // sent by the server.
        const bool peerRequest = kind == ns::kVideo || kind == ns::kVoiceCall || kind == ns::kAssist;
        if (peerRequest) {
            if (!IsPeer(from)) return MessageOutcome::Dropped;
            return DispatchPeerRequest(doc, root, notice, from);
        }
        if (!IsServerSender(from, who)) {
            LogWarning("notice <" + notice.GetName() + " xmlns='" + kind + "'> from " + from +
                       " dropped: only the server sends it");
            return MessageOutcome::Dropped;
        }
        // An empty sender that passed the check stands for the server, so its domain is put in and
        // a notice without a sender attribute still gets one.
        return DispatchServerPush(doc, root, children, notice, from.empty() ? who.domain : from);
    }
    // Tested before chat, so that an invitation that also has a body is not shown as a chat line.
    if (children.invitation) return DispatchInvitation(children.invitation, from);
    return DispatchChat(doc, root, children, from);
}

}  // namespace chatkernel
