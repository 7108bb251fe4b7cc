/*
 * Turns lecture operations into IQ requests and keeps the lectures in a map under their session
 * ids. The request methods pass an action code, an IQ type and their arguments to Send, and
 * sending leaves the map alone except when quitting. The Persiste methods and the getters work on
 * the map without a lock, so they must stay on one thread; the mutex serves only the creation of
 * the instance. Readers get copies, so changing a returned lecture does not change the store.
 */
#include "LectureManager.h"

#include <algorithm>

#include "CorlanPackets.h"
#include "PluginRequest.h"
#include "PluginSingleton.h"

std::atomic<LectureManager*> LectureManager::m_Instance{nullptr};
wxMutex LectureManager::m_mutex;

// Makes room for 100 lectures without rehashing; it is no upper limit.
LectureManager::LectureManager() { m_lectures.reserve(100); }

LectureManager* LectureManager::GetInstance() {
    return plugincommon::CreateOnce(m_Instance, m_mutex, [] { return new LectureManager(); });
}

void LectureManager::Send(int action, const wxString& type, const wxString& sessionId, const wxArrayString& users) {
    IQLecture request;
    request.m_action = action;
    request.m_sessionId = sessionId;
    request.m_users = users;
    plugincommon::SendRequest(request, type, plugincommon::Addressing::Unaddressed);
}

void LectureManager::JoinLecture(const wxString& sessionId) { Send(IQLecture::kAdd, "set", sessionId); }

// The lecture is erased without waiting for the reply, so a refusal from the server does not bring
// it back.
void LectureManager::QuitLecture(const wxString& sessionId) {
    Send(IQLecture::kExit, "set", sessionId);
    PersisteDeleteLecture(sessionId);
}

void LectureManager::FetchLecture(const wxString& sessionId) { Send(IQLecture::kFetch, "get", sessionId); }

void LectureManager::DismissLecture(const wxString& sessionId) { Send(IQLecture::kDismiss, "set", sessionId); }

void LectureManager::KickLecture(const wxString& sessionId, const wxArrayString& users) {
    Send(IQLecture::kKick, "set", sessionId, users);
}

void LectureManager::ForbidLecture(const wxString& sessionId, const wxArrayString& users) {
    Send(IQLecture::kForbid, "set", sessionId, users);
}

void LectureManager::UnForbidLecture(const wxString& sessionId, const wxArrayString& users) {
    Send(IQLecture::kUnforbid, "set", sessionId, users);
}

void LectureManager::GetForbidUser(const wxString& sessionId) { Send(IQLecture::kGetForbid, "get", sessionId); }

// The pointer leads into the map and dangles once that lecture is erased or the map cleared, so
// use it at once and don't keep it.
LectureBean* LectureManager::Find(const wxString& sessionId) {
    if (sessionId.empty()) return nullptr;
    auto it = m_lectures.find(sessionId);
    return it == m_lectures.end() ? nullptr : &it->second;
}

// Replaces the whole record, forbidden users included: saving a bean with an empty list drops the
// users added before.
void LectureManager::PersisteSaveLecture(const LectureBean& bean) {
    if (!bean.GetSessionId().empty()) m_lectures[bean.GetSessionId()] = bean;
}

void LectureManager::PersisteDeleteLecture(const wxString& sessionId) {
    if (!sessionId.empty()) m_lectures.erase(sessionId);
}

void LectureManager::PersisteClearLecture() { m_lectures.clear(); }

std::vector<LectureBean> LectureManager::GetLectures() const {
    std::vector<LectureBean> lectures;
    lectures.reserve(m_lectures.size());
    for (const auto& entry : m_lectures) lectures.push_back(entry.second);
    std::sort(lectures.begin(), lectures.end(), [](const LectureBean& a, const LectureBean& b) {
        // Times compare as text, so "9:00" would come after "10:00". The session id, unique in the
        // map, settles the last ties and keeps the order independent of hashing.
        if (a.GetStartTime() != b.GetStartTime()) return a.GetStartTime() < b.GetStartTime();
        if (a.GetTitle() != b.GetTitle()) return a.GetTitle() < b.GetTitle();
        return a.GetSessionId() < b.GetSessionId();
    });
    return lectures;
}

void LectureManager::PersisteAddLectureForbidUsers(const wxString& sessionId, const wxArrayString& users) {
    if (LectureBean* bean = Find(sessionId))
        for (const wxString& user : users) bean->AddForbidUser(user);
}

void LectureManager::PersisteAddLectureForbidUsers(const wxString& sessionId, const wxString& user) {
    PersisteAddLectureForbidUsers(sessionId, wxArrayString(1, &user));
}

void LectureManager::PersisteRemoveLectureForbidUsers(const wxString& sessionId, const wxArrayString& users) {
    if (LectureBean* bean = Find(sessionId))
        for (const wxString& user : users) bean->RemoveForbidUser(user);
}

void LectureManager::PersisteRemoveLectureForbidUsers(const wxString& sessionId, const wxString& user) {
    PersisteRemoveLectureForbidUsers(sessionId, wxArrayString(1, &user));
}

// An empty id needs no check here, since no lecture is ever saved under one.
bool LectureManager::GetLectureBean(const wxString& sessionId, LectureBean& out) const {
    auto it = m_lectures.find(sessionId);
    if (it == m_lectures.end()) return false;
    out = it->second;
    return true;
}
