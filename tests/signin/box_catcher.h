#pragma once
// Answers every modal dialog at once and records the message boxes.
#include <vector>

#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace talvix::test {

class BoxCatcher : public wxModalDialogHook {
public:
    struct Box {
        wxString text, caption;
        wxWindow* over;  ///< the top-level window the box belongs to (null: none)
    };
    explicit BoxCatcher(int answer = wxID_OK) : m_answer(answer) { Register(); }
    ~BoxCatcher() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        wxWindow* over = dialog->GetParent() ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            boxes.push_back({box->GetMessage(), box->GetTitle(), over});
        else
            boxes.push_back({wxString(), dialog->GetTitle(), over});
        return m_answer;
    }
    void Exit(wxDialog*) override {}
    bool Has(const wxString& text) const {
        for (const Box& b : boxes)
            if (b.text == text) return true;
        return false;
    }
    std::vector<Box> boxes;

private:
    int m_answer;
};

}  // namespace talvix::test
