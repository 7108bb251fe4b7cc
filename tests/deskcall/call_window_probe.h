#pragma once
// Finds the desk-phone library's call windows among the top-level windows
// and reads their rows (the list's row accessors are inline).
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/toplevel.h>

#include "CallStateList.h"

namespace deskcall::test {

inline std::vector<wxTopLevelWindow*> CallWindows() {
    std::vector<wxTopLevelWindow*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(w);
            top && top->GetTitle() == "ConsolePan" && !w->IsBeingDeleted() && !wxPendingDelete.Member(w))
            out.push_back(top);
    return out;
}

inline CallStateList* ListOf(wxWindow* window) { return static_cast<CallStateList*>(window->FindWindow(1002)); }

/// "number=state" of each row.
inline std::vector<std::string> Rows(wxWindow* window) {
    std::vector<std::string> rows;
    CallStateList* list = ListOf(window);
    for (size_t i = 0; i < list->GetRowCount(); ++i)
        rows.push_back(std::string((list->GetRow(i).GetNumber() + "=" + list->GetRow(i).GetState()).utf8_str()));
    return rows;
}

inline bool HasRowNumber(wxWindow* window, const wxString& number) {
    CallStateList* list = ListOf(window);
    for (size_t i = 0; i < list->GetRowCount(); ++i)
        if (list->GetRow(i).GetNumber() == number) return true;
    return false;
}

/// The call window with a row of `number`, or null.
inline wxTopLevelWindow* WindowWith(const wxString& number) {
    for (wxTopLevelWindow* w : CallWindows())
        if (HasRowNumber(w, number)) return w;
    return nullptr;
}

}  // namespace deskcall::test
