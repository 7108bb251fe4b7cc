#include "MainPanelSeams.h"

namespace mainpanel::seams {

namespace {
std::vector<wxString>& Requests() {
    static std::vector<wxString> requests;
    return requests;
}
void Record(const wxString& request) {
    Requests().push_back(request);
}
}  // namespace

void TabButton2(int id) {
    Record(wxString::Format("TabButton2 %d", id));
}

void QuickClick(int id) {
    if (id == 1202 || id == 1206 || id == 1218) Record(wxString::Format("QuickClick %d", id));
}

void NetFaxSelect() {
    Record("NetFaxSelect");
}

void ShowSubjectTalkFrame() {
    Record("ShowSubjectTalkFrame");
}

void SecretaryButtons(BitmapPanelRenderer&) {
    Record("SecretaryButtons");
}

const std::vector<wxString>& GetRequests() {
    return Requests();
}

void ClearRequests() {
    Requests().clear();
}

}  // namespace mainpanel::seams
