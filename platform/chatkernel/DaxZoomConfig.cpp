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

void DaxZoomConfig::SaveMainSize(const wxSize& size) {
    SetConfig_Int(kZoom, "Width", size.x);
    SetConfig_Int(kZoom, "Height", size.y);
}

void DaxZoomConfig::SaveMainPos(const wxPoint& pos) {
    SetConfig_Int(kZoom, "X", pos.x);
    SetConfig_Int(kZoom, "Y", pos.y);
}

wxSize DaxZoomConfig::GetMainSize() const {
    return wxSize(GetConfig_Int(kZoom, "Width", -1), GetConfig_Int(kZoom, "Height", -1));
}

wxPoint DaxZoomConfig::GetMainPos() const {
    return wxPoint(GetConfig_Int(kZoom, "X", kNoPosition), GetConfig_Int(kZoom, "Y", kNoPosition));
}
