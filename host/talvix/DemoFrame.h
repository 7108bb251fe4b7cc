#pragma once
// A skinned frame that shows the main panel's skin until the main window
// exists: clicks on its buttons are reported in the status bar.
#include <memory>

#include "BitmapPanelRenderer.h"
#include "DaxFrameBase.h"

class DaxPanelBase;

class DemoFrame : public DaxFrameBase {
public:
    DemoFrame();
    ~DemoFrame() override;

    BitmapPanelRenderer& GetRenderer() { return m_renderer; }
    DaxPanelBase* GetPanel() const { return m_panel; }

private:
    void OnSkinButton(wxCommandEvent& event);

    DaxPanelBase* m_panel = nullptr;  // owned by the frame
    BitmapPanelRenderer m_renderer;
};
