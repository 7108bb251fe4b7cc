#pragma once
// The embedding hook: lets a host program build or embed the main window.
class DAXCframe;

/// A host that embeds the client overrides these; the base answers false to all.
class DAXCFrameSniffing {
public:
    virtual ~DAXCFrameSniffing() = default;
    /// True when the host built the main window's content itself.
    virtual bool CreateControl(DAXCframe* frame);
    /// True suppresses the tray icon.
    virtual bool IsDisableTaskbar();
    /// True while the client runs inside a host window.
    virtual bool IsEmbedded();
    /// Asked by nothing; kept for hosts that answer it.
    virtual bool IsDisableLoginFrame();

private:
    bool No() const { return false; }
};
