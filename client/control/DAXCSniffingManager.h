#pragma once
// Holds the embedding hook a host installed.
class DAXCFrameSniffing;

/// The single holder of the embedding hook (not owned; null when none).
class DAXCSniffingManager {
public:
    static DAXCSniffingManager* GetInstance();

    void SetDaxcframeSniffing(DAXCFrameSniffing* sniffing) { m_sniffing = sniffing; }
    DAXCFrameSniffing* GetDaxcframeSniffing() const { return m_sniffing; }

    /// True when a hook is installed and reports the client as embedded.
    static bool IsEmbedded();

private:
    DAXCSniffingManager() = default;
    DAXCFrameSniffing* m_sniffing = nullptr;
};
