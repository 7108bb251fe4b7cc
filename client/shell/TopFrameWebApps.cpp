// The top frame's web applications, page functions and secretary queries.
#include <wx/intl.h>


#include "ChatHelpers.h"
#include "CoreLog.h"
#include "DaxChatRoom.h"
#include "DaxJabberJob.h"
#include "DaxMainFrame.h"
#include "DaxSelectUser.h"
#include "HtmlCallFuncEvent.h"
#include "JabberEvent.h"
#include "MessageConfig.h"
#include "MessageManager.h"
#include "MyWebManager.h"
#include "TopFramePackets.h"
#include "WebUrlChecker.h"
#include "webAppManager.h"
#include "wxIEFrame.h"
#include "wxIEHtmlWin.h"

namespace {

// Joins the items with commas and no space: "a" and "b" give "a,b", and an empty list gives an
// empty string.
wxString Joined(const wxArrayString& items) {
    wxString out;
    for (const wxString& item : items) {
        if (!out.empty()) out += ",";
        out += item;
    }
    return out;
}

}  // namespace

void DaxMainFrame::OnWebApp(JabberEvent& event) {
    // The cast gives null for a missing stanza as well as for one of another kind, so a single
    // test covers both.
    const auto* packet = dynamic_cast<const webAppPacket*>(event.GetDaxXml());
    if (!packet || packet->GetUrl().empty()) return;
    const wxString url = packet->GetUrl();
    // A pushed address opens a window with the page bridge: web pages only.
    if (!WebUrlChecker::IsWebAddress(url)) {
        chatkernel::LogWarning("web application refused: not an http or https address");
        return;
    }
    // The server pushed it: its page may use the bridge.
    MyWebManager::GetInstance()->AddServerAddress(url);
    webAppManager::GetInstance()->ShowWeb(packet->GetType(), url, packet->GetTitle(), packet->width, packet->height,
                                          packet->delay, this);
}

// Runs the page functions the top frame offers. Names are compared without regard to case, and
// both functions need at least one parameter; a call without any does nothing.
void DaxMainFrame::OnHtmlFunction(HtmlCallFuncEvent& event) {
    const wxString name = event.GetFuncname();
    const wxArrayString params = event.GetParams();
    if (name.CmpNoCase("FetchUsers") == 0 && !params.empty()) {
        DaxSelectUser picker(nullptr, 62, true, _("Select User:"), 10018, _("Usrer:"), wxDefaultPosition,
                             wxSize(450, 330), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
        // If the user cancels the picker, SetUsers is not called, so the page must not count on an
        // answer.
        if (picker.ShowModal() != wxID_OK) return;
        wxIEHtmlWin* page = event.GetIEWin();
        if (!page) return;
        // SetUsers takes its arguments by position: users, departments, groups, an empty string,
        // then the page's own first parameter handed back. With users a and b picked, nothing
        // else, and the parameter "7", the page gets "a,b", "", "", "", "7".
        wxArrayString args;
        args.Add(Joined(picker.GetSelectedUsers()));
        args.Add(Joined(picker.GetSelectedDeparts()));
        args.Add(Joined(picker.GetSelectedGroups()));
        args.Add(wxEmptyString);
        args.Add(params[0]);
        page->CallJScript("SetUsers", args);
        return;
    }
    if (name.CmpNoCase("OpenUrl") == 0 && !params.empty()) {
        if (!WebUrlChecker::IsWebAddress(params[0])) {
            chatkernel::LogWarning("page call OpenUrl refused: not an http or https address");
            return;
        }
        auto* frame = new wxIEFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize);
        frame->LoadUrl(params[0]);
        // The title is optional: it is set only when a second, non-empty parameter came with the
        // call.
        if (params.size() >= 2 && !params[1].empty()) frame->SetTitle(params[1]);
        frame->Show();
    }
    // Other names ("OpenIM" among them) are not the top frame's: no result.
}

// Opens the chat a secretary query asks for. A query that names a room opens just that room;
// otherwise both addresses are needed, and a room for the two people and the user is found,
// converted or created.
void DaxMainFrame::OnSecretaryQueryCome(JabberEvent& event) {
    const auto* query = dynamic_cast<const SecretaryQueryPacket*>(event.GetDaxXml());
    if (!query || query->GetAction().CmpNoCase("open") != 0 || query->GetFirstJid().empty()) return;
    MessageManager* messages = MessageManager::GetInstance();
    if (!query->GetRoomName().empty()) {
        if (DaxChatRoom* room = messages->CreateMultiUserChatRoom(query->GetRoomName(), wxEmptyString)) room->ShowRoom();
        return;
    }
    const wxString first = query->GetFirstJid();
    const wxString second = query->GetSecondJid();
    if (second.empty()) return;
    const wxString myJid = DaxJabberJob::GetInstance()->GetMyJid();
    const wxString roomName = wxString::Format("mucroom_secretary_%s_%s_%s", ParseName(first), ParseName(second),
                                               GetNewConfJid(wxEmptyString, true));
    // The key shares its beginning with the room name but ends in the user's own name and an
    // underscore. If the parsed names are ann, bob and me, it is "mucroom_secretary_ann_bob_me_".
    // It serves the search below, while a new room gets roomName.
    const wxString key = wxString::Format("mucroom_secretary_%s_%s_%s_", ParseName(first), ParseName(second),
                                          ParseName(myJid));
    wxArrayString members;
    members.Add(GetJidWithoutResource(myJid));
    members.Add(first);
    members.Add(second);

    // An existing room for these people is reused, so a repeated query does not open a second one.
    // The single chat with the first person is then closed.
    if (DaxChatRoom* found = messages->FindSingleRoomBySecretary(key)) {
        found->ShowRoom();
        if (DaxChatRoom* single = messages->FindSingleRoom(first)) single->CloseRoom();
        return;
    }
    // An open single chat with the first person is turned into the group room under the new name;
    // a new room is created only if there is none.
    DaxChatRoom* room = messages->FindSingleRoom(first);
    if (room)
        room->SetMutlChatRoom(roomName);
    else
        room = messages->CreateMultiUserChatRoom(roomName, wxEmptyString);
    if (!room) return;
    // The members are added before the room is shown, so that it opens with them already in it.
    room->AddUser2ChatRoom(members);
    room->ShowRoom();
}
