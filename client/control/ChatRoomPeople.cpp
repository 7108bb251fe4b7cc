#include "ChatRoomPeople.h"

#include "ChatHelpers.h"
#include "wxXml2.h"

wxString NodeOfName(const wxString& name) {
    if (name.Find('@') != wxNOT_FOUND) return ParseName(name);
    return name.BeforeFirst('/');
}

bool ReadReceivers(const wxString& receivers, const wxString& server, ChatRoomPeople* people) {
    wxXml2Document doc;
    if (!doc.LoadFromString(receivers)) {
        people->users.Add(NodeOfName(receivers) + "@" + server);
        return true;
    }
    const wxXml2Node root = doc.GetRoot();
    if (!root || root.GetName().CmpNoCase("receiver") != 0) return false;
    for (wxXml2Node child = root.GetFirstChildElement(); child; child = child.GetNextElement()) {
        if (child.GetName().CmpNoCase("user") != 0) continue;
        const wxString name = child.GetPropVal("username");
        if (name.empty()) continue;
        const wxString type = child.GetPropVal("type");
        if (type.empty() || type.CmpNoCase("user") == 0)
            people->users.Add(NodeOfName(name) + "@" + server);
        else if (type == "group")
            people->groups.Add(NodeOfName(name));
        else if (type == "depart")
            people->departs.Add(NodeOfName(name));
    }
    return true;
}

bool IsOstrelRoomInfo(const wxString& description) {
    wxXml2Document doc;
    if (!doc.LoadFromString(description)) return false;
    const wxXml2Node root = doc.GetRoot();
    return root && root.GetName().CmpNoCase("roominfo") == 0 &&
           root.GetPropVal("domain").CmpNoCase("ostrel") == 0;
}
