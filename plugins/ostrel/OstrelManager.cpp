/*
 * Sends the plug-in's requests through SendRequest and keeps in memory what later steps need. The
 * add, delete and list requests leave m_msgTypes alone; MsgTypeProvider changes it through
 * PersisteSaveMsgType and PersisteDeleteMsgType when it reads a reply, so a lookup right after a
 * request still gives the old state. The password hand-off works in a similar way:
 * SendGetOtherPassword files the address under the request's id, and OtherPasswordHandler fetches
 * and removes it when the reply comes. The maps have no lock of their own, which is why they
 * belong to one thread.
 */
#include "OstrelManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <wx/uri.h>

#include "CoreLog.h"
#include "DaxJabberJob.h"
#include "IQMessageNotice.h"
#include "IQMsgType.h"
#include "IQMucSession.h"
#include "IQOtherPassword.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"
#include "SystemNoticeText.h"

// Null until GetInstance is first called; the pointer and the mutex are handed to CreateOnce
// together.
std::atomic<OstrelManager*> OstrelManager::m_instance{nullptr};
wxMutex OstrelManager::m_mutex;

using plugincommon::Addressing;
using plugincommon::SendRequest;

namespace {

/// The signed leading number of a type id: white space around it skipped,
/// reading stops at the first character that is not a digit; 0 without digits.
long LeadingNumber(const wxString& id) {
    // strtol skips leading white space itself. " 12b" gives 12 and "b12" gives 0; a number too
    // large for a long becomes the largest or smallest long instead of wrapping.
    wxString trimmed = id;
    trimmed.Trim(true);
    return std::strtol(trimmed.utf8_str().data(), nullptr, 10);
}

bool IsHttpsAddress(const wxString& url) {
    const wxURI uri(url);
    return uri.GetScheme().CmpNoCase("https") == 0 && uri.HasServer() && !uri.GetServer().empty();
}

}  // namespace

OstrelManager* OstrelManager::GetInstance() {
    return plugincommon::CreateOnce(m_instance, m_mutex, [] { return new OstrelManager; });
}

// ---- message types -----------------------------------------------------------

void OstrelManager::GetMsgType(const wxString&) {
    // Returns before there is an answer. The types arrive in MsgTypeProvider::ParseIQ, which
    // stores them and then posts talEVT_OSTREL_MSGTYPE_COME.
    IQMsgType request;
    request.SetAction(IQMsgType::kGet);
    request.SetRootFrom(DaxJabberJob::GetInstance()->GetMyJid());
    SendRequest(request, request.GetRootType(), Addressing::Unaddressed);
}

// No uri is sent or stored here. The map is keyed by uri, and the type enters it when a reply
// brings uri, id and label together.
void OstrelManager::AddMsgType(const wxString& typeId, const wxString& label) {
    IQMsgType request;
    request.SetAction(IQMsgType::kAdd);
    request.SetTypeId(typeId);
    request.SetLabel(label);
    SendRequest(request, request.GetRootType(), Addressing::Unaddressed);
}

void OstrelManager::DeleteMsgType(const wxString& uri) {
    IQMsgType request;
    request.SetAction(IQMsgType::kDelete);
    request.SetUri(uri);
    SendRequest(request, request.GetRootType(), Addressing::Unaddressed);
}

void OstrelManager::PersisteSaveMsgType(const wxString& uri, const wxString& msgId, const wxString& label) {
    m_msgTypes[uri] = MessageTypeModel(uri, msgId, label);
}

// Erasing a uri that is not stored does nothing, so a repeated delete reply is harmless to the
// map.
void OstrelManager::PersisteDeleteMsgType(const wxString& uri) { m_msgTypes.erase(uri); }

wxString OstrelManager::GetMsgTypeId(const wxString& uri) const {
    auto it = m_msgTypes.find(uri);
    return it == m_msgTypes.end() ? wxString() : it->second.GetMsgId();
}

wxString OstrelManager::GetMsgTypeLabel(const wxString& uri) const {
    auto it = m_msgTypes.find(uri);
    return it == m_msgTypes.end() ? wxString() : it->second.GetLabel();
}

wxString OstrelManager::GetMsgTypeLabelById(const wxString& id) const {
    // The map is walked in uri order, so when two types share an id the one with the smaller uri
    // gives the label.
    for (const auto& entry : m_msgTypes)
        if (entry.second.GetMsgId().CmpNoCase(id) == 0) return entry.second.GetLabel();
    return wxString();
}

wxArrayString OstrelManager::GetAllPersisteMsgType() const {
    std::vector<std::pair<long, wxString>> keyed;
    // Sorting by number puts id "9" before "10", which a text sort would reverse. Ids without
    // digits count as 0 and come before the positive ones. The stable sort keeps types with equal
    // numbers in the map's uri order.
    for (const auto& entry : m_msgTypes) keyed.emplace_back(LeadingNumber(entry.second.GetMsgId()), entry.first);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    wxArrayString uris;
    for (const auto& k : keyed) uris.Add(k.second);
    return uris;
}

// ---- system notices --------------------------------------------------------------

int OstrelManager::SendSysMessage(const wxString& xml) {
    IQMessageNotice notice;
    if (!ostrel::ReadSystemNotice(xml, notice)) return -1;
    // Set after reading; the reader has no field for the resource, so the document cannot choose
    // it.
    notice.m_resource = "M/7";
    SendRequest(notice, "set", Addressing::Unaddressed);
    return 0;
}

// ---- room history ----------------------------------------------------------------

void OstrelManager::SendGetHistoryPage(const wxString& roomId, int page, const wxString& sender,
                                       const wxString& receiver, const wxString& chatType,
                                       const wxString& startDate, const wxString& endDate) {
    IQMucSession request;
    request.m_roomId = roomId;
    request.m_page = page;
    request.m_sender = sender;
    request.m_receiver = receiver;
    request.m_chatType = chatType;
    request.m_startDate = startDate;
    request.m_endDate = endDate;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    request.SetRootFrom(job->GetMyJid());
    request.SetRootTo("admin@" + job->GetServername());
    // No type of its own: the IM core sends it as a query.
    SendRequest(request, wxEmptyString, Addressing::Unaddressed);
}

// ---- other-password hand-off ---------------------------------------------------------

void OstrelManager::SendGetOtherPassword(const wxString& url) {
    if (!IsHttpsAddress(url)) {
        chatkernel::LogWarning("other-password request refused: the application's address is not https");
        return;
    }
    IQOtherPassword request;
    request.SetRootFrom(DaxJabberJob::GetInstance()->GetMyJid());
    // Stored before sending, so the address is in place whenever the reply is handled. The
    // request's id is the key, which keeps the addresses of several open requests apart.
    m_launchUrls[request.GetRootId()] = url;
    SendRequest(request, wxEmptyString, Addressing::Unaddressed);
}

wxString OstrelManager::GetUrlById(const wxString& id) const {
    auto it = m_launchUrls.find(id);
    return it == m_launchUrls.end() ? wxString() : it->second;
}

void OstrelManager::RemoveUrlById(const wxString& id) { m_launchUrls.erase(id); }
