#pragma once
// What every skin renderer offers its panel: the skin's buttons and points.
#include <map>
#include <memory>
#include <vector>

#include <wx/event.h>
#include <wx/gdicmn.h>

#include "SkinButton.h"

class SkinRendererBase : public wxEvtHandler {
public:
    SkinRendererBase() = default;
    ~SkinRendererBase() override = default;
    SkinRendererBase(const SkinRendererBase&) = delete;
    SkinRendererBase& operator=(const SkinRendererBase&) = delete;

    /// The skin button with that id, or null when the skin has none.
    SkinButton* GetSkinButton(int id) const;
    /// The point the skin defines under that id, in panel coordinates; (0, 0) when it has none.
    wxPoint GetSkinPoint(int id) const;
    bool HasSkinPoint(int id) const { return m_points.count(id) != 0; }
    /// The rectangle of the button with that id; empty when the skin has none.
    wxRect GetSkinRuttonRect(int id) const;

    /// The topmost shown button under `pos`, or null.
    SkinButton* HitTest(const wxPoint& pos) const;

protected:
    std::vector<std::unique_ptr<SkinButton>> m_buttons;
    std::map<int, wxPoint> m_points;
};
