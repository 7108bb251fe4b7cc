/*
 * Turns the ways callers name people into user addresses, departments and groups. VisitReceivers
 * does the parsing for both readers and hands each name and type to a callback, which decides
 * where the entry goes. Both readers append to the caller's lists without clearing them.
 */
#include "ChatRoomPeople.h"

#include <functional>

#include "ChatHelpers.h"
#include "wxXml2.h"

wxString NodeOfName(const wxString& name) {
    if (name.Find('@') != wxNOT_FOUND) return ParseName(name);
    return name.BeforeFirst('/');
}

namespace {
/// Calls `each(name, type)` for every "user" entry with a name, in document
/// order; text that is not XML is one user. False for a foreign root.
bool VisitReceivers(const wxString& receivers, const std::function<void(const wxString&, const wxString&)>& each) {
    wxXml2Document doc;
    if (!doc.LoadFromString(receivers)) {
        each(receivers, wxEmptyString);
        return true;
    }
    const wxXml2Node root = doc.GetRoot();
    if (!root || root.GetName().CmpNoCase("receiver") != 0) return false;
    for (wxXml2Node child = root.GetFirstChildElement(); child; child = child.GetNextElement()) {
        // Other elements and users without a name are skipped; they do not make the reading fail.
        if (child.GetName().CmpNoCase("user") != 0) continue;
        const wxString name = child.GetPropVal("username");
        if (!name.empty()) each(name, child.GetPropVal("type"));
    }
    return true;
}
}  // namespace

bool ReadReceivers(const wxString& receivers, const wxString& server, ChatRoomPeople* people) {
    return VisitReceivers(receivers, [&](const wxString& name, const wxString& type) {
        if (type.empty() || type.CmpNoCase("user") == 0)
            people->users.Add(NodeOfName(name) + "@" + server);
        else if (type.CmpNoCase("group") == 0)
            people->groups.Add(NodeOfName(name));
        else if (type.CmpNoCase("depart") == 0)
            people->departs.Add(NodeOfName(name));
    });
}

bool ReadReceiverAddresses(const wxString& receivers, const wxString& server, wxArrayString* addresses) {
    return VisitReceivers(receivers, [&](const wxString& name, const wxString&) {
        addresses->Add(NodeOfName(name) + "@" + server);
    });
}

bool IsOstrelRoomInfo(const wxString& description) {
    wxXml2Document doc;
    if (!doc.LoadFromString(description)) return false;
    // The root element decides, not the text around it: both its name and its domain attribute
    // must match.
    const wxXml2Node root = doc.GetRoot();
    return root && root.GetName().CmpNoCase("roominfo") == 0 &&
           root.GetPropVal("domain").CmpNoCase("ostrel") == 0;
}
