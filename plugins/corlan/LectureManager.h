#pragma once
// Lecture requests and the store of the lectures the signed-in user is in.
#include <atomic>
#include <unordered_map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/thread.h>

#include "LectureBean.h"

/// Sends the eight lecture requests (no from or to: the server takes them
/// as the sender's own) and keeps the lectures by session id; the replies
/// come through IQLectureProvider. GUI thread, except GetInstance.
class LectureManager {
public:
    static LectureManager* GetInstance();
    LectureManager(const LectureManager&) = default;
    LectureManager& operator=(const LectureManager&) = default;

    // Requests: each goes out whatever its arguments (an empty session id
    // sends the stanza without payload).
    void JoinLecture(const wxString& sessionId);
    /// Also forgets the lecture here, whether or not the server agrees.
    void QuitLecture(const wxString& sessionId);
    void FetchLecture(const wxString& sessionId);
    void DismissLecture(const wxString& sessionId);
    void KickLecture(const wxString& sessionId, const wxArrayString& users);
    void ForbidLecture(const wxString& sessionId, const wxArrayString& users);
    void UnForbidLecture(const wxString& sessionId, const wxArrayString& users);
    void GetForbidUser(const wxString& sessionId);

    // The store; empty or unknown session ids change nothing.
    void PersisteSaveLecture(const LectureBean& bean);
    void PersisteDeleteLecture(const wxString& sessionId);
    void PersisteClearLecture();
    void PersisteAddLectureForbidUsers(const wxString& sessionId, const wxArrayString& users);
    void PersisteAddLectureForbidUsers(const wxString& sessionId, const wxString& user);
    void PersisteRemoveLectureForbidUsers(const wxString& sessionId, const wxArrayString& users);
    void PersisteRemoveLectureForbidUsers(const wxString& sessionId, const wxString& user);
    /// True and `out` set when the lecture is stored; `out` untouched otherwise.
    bool GetLectureBean(const wxString& sessionId, LectureBean& out) const;
    /// Every stored lecture, by start time, then title, then session id.
    std::vector<LectureBean> GetLectures() const;

    static std::atomic<LectureManager*> m_Instance;
    static wxMutex m_mutex;

private:
    LectureManager();
    void Send(int action, const wxString& type, const wxString& sessionId, const wxArrayString& users = {});
    LectureBean* Find(const wxString& sessionId);

    std::unordered_map<wxString, LectureBean, wxStringHash, wxStringEqual> m_lectures;
};
