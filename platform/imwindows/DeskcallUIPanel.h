#pragma once
// The desk-phone page of the main panel.
#include <wx/panel.h>

/// The desk phone's dial page; its controls come with the phone's own work.
class DeskcallUIPanel : public wxPanel {
public:
    explicit DeskcallUIPanel(wxWindow* parent);
};

/// The desk-phone page, made as a child of `parent`; null without a parent.
/// The page belongs to `parent`: a page deleted there is made again.
wxWindow* GetDeskcallUIPanel(wxWindow* parent);
