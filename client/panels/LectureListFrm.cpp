/*
 * Keeps one lecture window behind a process-wide pointer and rebuilds its rows from the lecture
 * manager each time the window is shown. Refill writes the list control and a vector of session
 * ids in step, and activating a row uses its index to find the id whose chat room is opened. The
 * pointer is dropped on close and again in the destructor, so the next GetInstance call makes a
 * new window.
 */
#include "LectureListFrm.h"

#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "DaxChatRoom.h"
#include "DaxWindowManager.h"
#include "LectureManager.h"
#include "MessageManager.h"

namespace {
LectureListFrm* s_lectureList = nullptr;

enum LectureColumn { kLectureTitle, kLectureExpert, kLectureStart, kLectureEnd, kLectureRole };

/// The lecture's chat rooms are group chats of kind 2, keyed by session id.
constexpr int kLectureRoomKind = 2;
}  // namespace

LectureListFrm* LectureListFrm::GetInstance() {
    if (!s_lectureList) s_lectureList = new LectureListFrm;
    return s_lectureList;
}

LectureListFrm* LectureListFrm::Find() { return s_lectureList; }

LectureListFrm::LectureListFrm()
    : wxFrame(nullptr, wxID_ANY, _("Lectures"), wxDefaultPosition, wxSize(560, 320), wxDEFAULT_FRAME_STYLE) {
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->InsertColumn(kLectureTitle, _("Title"), wxLIST_FORMAT_LEFT, 170);
    m_list->InsertColumn(kLectureExpert, _("Expert"), wxLIST_FORMAT_LEFT, 100);
    m_list->InsertColumn(kLectureStart, _("Start"), wxLIST_FORMAT_LEFT, 110);
    m_list->InsertColumn(kLectureEnd, _("End"), wxLIST_FORMAT_LEFT, 110);
    m_list->InsertColumn(kLectureRole, _("Role"), wxLIST_FORMAT_LEFT, 70);
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &LectureListFrm::OnActivated, this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A request before the delayed deletion gets a new window, not this one.
        if (s_lectureList == this) s_lectureList = nullptr;
        // The skipped event reaches the frame's default handler, which destroys the window;
        // without it the window would stay open.
        event.Skip();
    });
    DaxWindowManager::Get()->Register(this);
}

LectureListFrm::~LectureListFrm() {
    // The comparison matters when a closed window is deleted after a new one was made: the pointer
    // then belongs to the new window and must stay.
    if (s_lectureList == this) s_lectureList = nullptr;
}

void LectureListFrm::Refill() {
    m_list->DeleteAllItems();
    // Cleared together with the rows, so that index 2 means the same lecture in the list and in
    // the vector.
    m_sessions.clear();
    long row = 0;
    for (const LectureBean& lecture : LectureManager::GetInstance()->GetLectures()) {
        // A lecture without a title shows its session id instead of a blank row.
        m_list->InsertItem(row, lecture.GetTitle().empty() ? lecture.GetSessionId() : lecture.GetTitle());
        m_list->SetItem(row, kLectureExpert, lecture.GetExpert());
        m_list->SetItem(row, kLectureStart, lecture.GetStartTime());
        m_list->SetItem(row, kLectureEnd, lecture.GetEndTime());
        m_list->SetItem(row, kLectureRole, lecture.GetFigure() == "expert" ? _("Expert") : _("Audience"));
        m_sessions.push_back(lecture.GetSessionId());
        ++row;
    }
}

void LectureListFrm::ShowLectureList() {
    Refill();
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
}

bool LectureListFrm::OpenLecture(long row) {
    // The index is checked for a negative value before the cast, which would turn it into a huge
    // unsigned number.
    if (row < 0 || static_cast<size_t>(row) >= m_sessions.size()) return false;
    DaxChatRoom* room = MessageManager::GetInstance()->CreateExpertChatRoom(m_sessions[row], kLectureRoomKind);
    if (!room) return false;
    room->ShowRoom();
    return true;
}

void LectureListFrm::OnActivated(wxListEvent& event) { OpenLecture(event.GetIndex()); }
