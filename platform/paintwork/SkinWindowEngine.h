#pragma once
// The skin engine: loads the skin's window and panel descriptions and gives
// top-level windows their skinned caption and frame.
#include <map>

#include <wx/string.h>

#include "SkinConfig.h"

class wxWindow;

class SkinWindowEngine {
public:
    /// Attach modes.
    enum Mode { kFrame = 2, kCloseOnly = 3, kStatusBar = 4 };

    static SkinWindowEngine* Get();

    /// Reads the skin's description file; replaces what was loaded. False
    /// (and nothing loaded) when the file cannot be read or is not a description.
    bool LoadConfig(const wxString& path, wxArrayString* errors = nullptr);
    /// Replaces the descriptions (tests, tools).
    void SetConfig(const talvix::paint::SkinConfig& config) { m_config = config; }
    const talvix::paint::SkinConfig& GetConfig() const { return m_config; }

    const talvix::paint::PanelDesc* FindPanel(const wxString& name) const;
    const talvix::paint::WindowDesc* FindWindow(const wxString& name) const;

    /// Skins `window` with the window description `name`: a top-level window
    /// gets a skinned client-side caption and frame (mode 2: the buttons its
    /// style allows; mode 3: only a close button), keeping its client size; a
    /// status bar (mode 4) gets the description's status colours. False when
    /// the skin has no such window or the window cannot take it.
    bool Attach(wxWindow* window, const wxString& name, int mode, int flags);
    /// Forgets `window`; its caption stays as it is until it is destroyed.
    void Detach(wxWindow* window);
    bool IsAttached(wxWindow* window) const { return m_attached.count(window) != 0; }
    /// A skinned window the user cannot resize keeps its present client
    /// size: GTK would shrink it to what wx's content asks for, which for
    /// controls placed by position is nothing (the window would collapse to
    /// its caption).
    void KeepContentSize(wxWindow* window);

private:
    SkinWindowEngine() = default;
    bool AttachTopLevel(wxWindow* window, const talvix::paint::WindowDesc& desc, int mode);
    void InstallStyle(const talvix::paint::WindowDesc& desc);
    void Remember(wxWindow* window, const wxString& name);

    talvix::paint::SkinConfig m_config;
    std::map<wxWindow*, wxString> m_attached;
    std::map<wxString, bool> m_styled;
};
