/*
 * Builds the IQ texts that send, list and cancel broadcasts, and reads the server's list back into
 * drafts. The three Build functions assemble a payload and wrap it in the shared Iq envelope, with
 * Attr escaping attribute values. ParseList walks the reply's child elements, and FormatTime and
 * ParseTime convert the timed-send moment in both directions. Nothing is sent or stored here.
 */
#include "BroadcastProtocol.h"

#include "wxXml2.h"

namespace talvix::broadcast {
namespace {

// The leading space lets calls be chained straight after an element name. Only the value is
// escaped, so the name must already be valid XML.
wxString Attr(const wxString& name, const wxString& value) {
    return " " + name + "=\"" + wxXml2Escape(value) + "\"";
}

// The payload goes in unescaped and so must be finished XML.
wxString Iq(const wxString& type, const wxString& iqId, const wxString& domain, const wxString& payload) {
    return "<iq type=\"" + type + "\"" + Attr("id", iqId) + Attr("to", domain) + ">" + payload + "</iq>";
}

wxString Receivers(const BroadcastDraft& draft) {
    wxString out;
    for (const wxString& jid : draft.users) out += "<user" + Attr("jid", jid) + "/>";
    for (const wxString& id : draft.departments) out += "<department" + Attr("id", id) + "/>";
    for (const wxString& name : draft.groups) out += "<group" + Attr("name", name) + "/>";
    return out;
}

}  // namespace

wxString BuildSend(const wxString& iqId, const wxString& domain, const BroadcastDraft& draft) {
    wxString payload = "<broadcast xmlns=\"" + wxString(kNamespace) + "\"" + Attr("title", draft.title);
    if (draft.at.IsValid()) payload += Attr("at", FormatTime(draft.at));
    payload += ">" + Receivers(draft) + "<body>" + wxXml2Escape(draft.body) + "</body></broadcast>";
    return Iq("set", iqId, domain, payload);
}

wxString BuildList(const wxString& iqId, const wxString& domain) {
    return Iq("get", iqId, domain, "<broadcasts xmlns=\"" + wxString(kNamespace) + "\"/>");
}

wxString BuildCancel(const wxString& iqId, const wxString& domain, const wxString& broadcastId) {
    return Iq("set", iqId, domain,
              "<broadcasts xmlns=\"" + wxString(kNamespace) + "\"><cancel" + Attr("id", broadcastId) + "/></broadcasts>");
}

std::vector<BroadcastDraft> ParseList(const wxXml2Node& broadcasts) {
    std::vector<BroadcastDraft> out;
    // A null element starts the loop with a null node, which gives an empty list.
    for (wxXml2Node b = broadcasts ? broadcasts.GetFirstChildElement() : wxXml2Node(); b; b = b.GetNextElement()) {
        if (b.GetName() != "broadcast" || b.GetPropVal("id").empty()) continue;
        BroadcastDraft draft;
        draft.id = b.GetPropVal("id");
        draft.title = b.GetPropVal("title");
        draft.at = ParseTime(b.GetPropVal("at"));
        for (wxXml2Node c = b.GetFirstChildElement(); c; c = c.GetNextElement()) {
            const wxString name = c.GetName();
            if (name == "user") draft.users.Add(c.GetPropVal("jid"));
            else if (name == "department") draft.departments.Add(c.GetPropVal("id"));
            else if (name == "group") draft.groups.Add(c.GetPropVal("name"));
            else if (name == "body") draft.body = c.GetNodeContent();
        }
        out.push_back(draft);
    }
    return out;
}

wxString FormatTime(const wxDateTime& when) {
    return when.IsValid() ? when.Format("%Y-%m-%dT%H:%M:%SZ", wxDateTime::UTC) : wxString();
}

wxDateTime ParseTime(const wxString& text) {
    wxDateTime when;
    wxString::const_iterator end;
    // The format must use up the whole text: "2026-12-14T20:00:00Zx" parses but leaves "x" and is
    // refused.
    if (!when.ParseFormat(text, "%Y-%m-%dT%H:%M:%SZ", &end) || end != text.end()) return wxDateTime();
    // The digits were read as local time; this shifts them, so 20:00Z becomes 22:00 local at
    // UTC+2.
    return when.MakeFromUTC();
}

}  // namespace talvix::broadcast
