#pragma once
// The embedding hook: lets a host program build or embed the main window.
class DAXCframe;

/// A host that embeds the client overrides these; the base embeds nothing.
class DAXCFrameSniffing {
public:
    virtual ~DAXCFrameSniffing() = default;
    /// True when the host built the main window's content itself.
    virtual bool CreateControl(DAXCframe* frame);
    /// True while the client runs inside a host window.
    virtual bool IsEmbedded();
    /// True suppresses the tray icon.
    virtual bool IsDisableTaskbar();
};
