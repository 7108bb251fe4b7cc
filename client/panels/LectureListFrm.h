#pragma once
// The list of the lectures the signed-in user takes part in.
#include <vector>

#include <wx/frame.h>

class wxListCtrl;
class wxListEvent;

/// One window for the whole process: the lectures of the lecture store
/// (title, expert, start, end, the user's role), refilled each time it is
/// shown. A double click (or Enter) opens the lecture's chat room.
class LectureListFrm : public wxFrame {
public:
    /// The window, made hidden on first use and after the last one was destroyed.
    static LectureListFrm* GetInstance();
    static LectureListFrm* Find();
    ~LectureListFrm() override;

    /// Refills the list from the lecture store and shows the window in front.
    void ShowLectureList();
    wxListCtrl* GetList() const { return m_list; }
    /// Opens the chat room of the lecture in `row`; false for no such row.
    bool OpenLecture(long row);

private:
    LectureListFrm();
    void Refill();
    void OnActivated(wxListEvent& event);

    wxListCtrl* m_list = nullptr;  // child
    std::vector<wxString> m_sessions;  // session id per row
};
