#pragma once
// The host program: makes the install folder current, loads the skin, the
// display texts and, until the main window exists, shows a demonstration frame.
#include <wx/app.h>

class TalvixApp : public wxApp {
public:
    bool OnInit() override;

private:
    bool LoadSkin();
};
