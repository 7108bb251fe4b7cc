#pragma once
// A scrolling mix-in that draws nothing of its own.
#include <wx/scrolwin.h>

class DaxScrollHelper : public wxScrollHelper {
public:
    explicit DaxScrollHelper(wxWindow* target);
    ~DaxScrollHelper() override = default;

    void OnDraw(wxDC& dc) override;
};
