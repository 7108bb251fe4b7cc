#include "DaxZoomConfig.h"

#include <memory>

#include <wx/filename.h>

#include "ChatConfig.h"

namespace {
std::unique_ptr<DaxZoomConfig> s_zoom;
const char* const kZoom = "MainFrame";
}  // namespace

DaxZoomConfig* DaxZoomConfig::GetInstance() {
    if (!s_zoom) s_zoom.reset(new DaxZoomConfig);
    return s_zoom.get();
}

void DaxZoomConfig::Release() {
    s_zoom.reset();
}

bool DaxZoomConfig::IsOk() const {
    // No settings file yet is fine (nothing remembered); one that is not a
    // readable file is not.
    const wxString file = talGetConfigFile();
    if (!wxFileName::Exists(file)) return true;
    return wxFileName::FileExists(file) && wxFileName::IsFileReadable(file);
}

void DaxZoomConfig::SaveMainSize(const wxSize& size, const wxSize& workArea) {
    SetConfig_Int(kZoom, "Width", size.x);
    SetConfig_Int(kZoom, "Height", size.y);
    SetConfig_Int(kZoom, "AreaWidth", workArea.x);
    SetConfig_Int(kZoom, "AreaHeight", workArea.y);
}

void DaxZoomConfig::SaveMainPos(const wxPoint& pos) {
    SetConfig_Int(kZoom, "X", pos.x);
    SetConfig_Int(kZoom, "Y", pos.y);
}

wxSize DaxZoomConfig::GetMainSize(const wxSize& workArea) const {
    // Settings of an earlier version keep no work area: their size is
    // still taken (fitted to the screen by the caller).
    const wxSize keptOn(GetConfig_Int(kZoom, "AreaWidth", -1), GetConfig_Int(kZoom, "AreaHeight", -1));
    if (keptOn != wxDefaultSize && keptOn != workArea) return wxDefaultSize;
    return wxSize(GetConfig_Int(kZoom, "Width", -1), GetConfig_Int(kZoom, "Height", -1));
}

wxPoint DaxZoomConfig::GetMainPos() const {
    return wxPoint(GetConfig_Int(kZoom, "X", kNoPosition), GetConfig_Int(kZoom, "Y", kNoPosition));
}
