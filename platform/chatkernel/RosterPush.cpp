/*
 * Turns a roster push from the iq stream into one jabEVT_JABBER_ROSTER_PUSH event. The UTF-8 entry
 * parses only text that names the roster namespace and passes the document on; the next step
 * checks the stanza's shape, then its sender, then its single item. A stanza recognised as a push
 * gets one answer, result or error, and returns true even when refused. The result goes out before
 * the event is sent.
 */
#include "RosterPush.h"

#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "wxXml2.h"

wxDEFINE_EVENT(jabEVT_JABBER_ROSTER_PUSH, JabberEvent);

namespace chatkernel {

namespace {
const char* const kRosterNs = "jabber:iq:roster";
// Bounds of what one item may bring; JIDs are bounded by RFC 7622.
const size_t kMaxJidChars = 3071;
const size_t kMaxTextChars = 1024;
const size_t kMaxGroups = 64;

wxXml2Node Query(const wxXml2Node& iq) {
    for (wxXml2Node c = iq.GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.Is("query", kRosterNs)) return c;
    return wxXml2Node();
}

// `error` is ready-made XML and goes in unescaped, so pass fixed text only; an empty one makes a
// plain result. An empty `to` leaves the attribute out, which addresses the account's own server.
void Answer(const wxString& to, const wxString& id, const wxString& error) {
    wxString xml = "<iq type=\"" + wxString(error.empty() ? "result" : "error") + "\" id=\"" + wxXml2Escape(id) + "\"";
    if (!to.empty()) xml << " to=\"" << wxXml2Escape(to) << "\"";
    if (error.empty())
        xml << "/>";
    else
        xml << ">" << error << "</iq>";
    DaxJabberJob::GetInstance()->StringSend(xml);
}

/// The one item of a push; false when there is not exactly one or it is unusable.
bool ReadItem(const wxXml2Node& query, RosterChange* change) {
    wxXml2Node item;
    for (wxXml2Node c = query.GetFirstChildElement(); c; c = c.GetNextElement()) {
        if (c.GetName() != "item") continue;
        // A second item refuses the whole push; the first is not applied on its own.
        if (item) return false;
        item = c;
    }
    if (!item) return false;
    change->jid = item.GetPropVal("jid");
    // An address with a resource, such as "a@b/c", is refused here rather than cut down to its
    // bare form.
    if (change->jid.empty() || change->jid.length() > kMaxJidChars || change->jid.Contains("/") ||
        ParseName(change->jid).empty())
        return false;
    change->jid = change->jid.Lower();
    const wxString subscription = item.GetPropVal("subscription");
    // An unknown value leaves the subscription empty; the item is still taken, as a change that
    // removes nothing.
    for (const char* known : {"none", "to", "from", "both", "remove"})
        if (subscription == known) change->subscription = known;
    change->removed = change->subscription == "remove";
    change->name = item.GetPropVal("name").Left(kMaxTextChars);
    // The bound counts names kept, so empty and repeated groups use up none of the 64.
    for (wxXml2Node g = item.GetFirstChildElement(); g && change->groups.size() < kMaxGroups; g = g.GetNextElement()) {
        const wxString group = g.GetName() == "group" ? g.GetNodeContent().Left(kMaxTextChars) : wxString();
        if (!group.empty() && change->groups.Index(group) == wxNOT_FOUND) change->groups.Add(group);
    }
    return true;
}
}  // namespace

bool DispatchRosterPush(const wxXml2Document& doc) {
    const wxXml2Node iq = doc.GetRoot();
    if (!iq || iq.GetName() != "iq" || iq.GetPropVal("type") != "set") return false;
    const wxXml2Node query = Query(iq);
    if (!query) return false;
    const wxString from = iq.GetPropVal("from");
    const wxString id = iq.GetPropVal("id");
    const wxString own = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    // Only the own account may change the roster: anyone else could plant contacts.
    if (!from.empty() && (from.Contains("/") || !IsEqualJid(from, own))) {
        LogWarning("roster push from '" + from + "' refused: not the own account");
        Answer(from, id, "<error type=\"cancel\"><service-unavailable xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error>");
        return true;
    }
    RosterChange change;
    if (!ReadItem(query, &change)) {
        LogWarning("roster push refused: not exactly one usable item");
        Answer(from, id, "<error type=\"modify\"><bad-request xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\"/></error>");
        return true;
    }
    Answer(from, id, wxString());
    JabberEvent event(jabEVT_JABBER_ROSTER_PUSH, 0, nullptr, &change);
    DaxJabberEventCenter::GetInstance()->SendEvent(event, 0);
    return true;
}

bool DispatchRosterPushUtf8(const std::string& iqText) {
    // Every IQ passes here: only one naming the roster is parsed twice.
    if (iqText.find(kRosterNs) == std::string::npos) return false;
    wxXml2Document doc;
    // Text that does not parse counts as no push: false, and no answer is sent.
    return doc.LoadFromString(wxString::FromUTF8(iqText.c_str())) && DispatchRosterPush(doc);
}

}  // namespace chatkernel
