#pragma once
// The cooperation window that docks beside the main window.
#include <wx/frame.h>

/// The one cooperation window, created hidden on first use. Its web page
/// joins with the cooperation service; until then it is an empty frame.
class DaxCooperationFrm : public wxFrame {
public:
    static DaxCooperationFrm* GetInstance();
    ~DaxCooperationFrm() override;

private:
    DaxCooperationFrm();
};
