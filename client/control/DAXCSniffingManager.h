#pragma once
// Holds the embedding hook a host installed.
#include <memory>
#include <vector>

class DAXCFrameSniffing;

/// The single holder of the embedding hook; it owns the hook it is given.
class DAXCSniffingManager {
public:
    static DAXCSniffingManager* GetInstance();
    /// Deletes the manager and every hook it took over. The shut-down chain
    /// calls it while wx runs: a hook may hold windows, and a static
    /// destructor would reach them only after wx is gone.
    static void Release();
    ~DAXCSniffingManager();
    DAXCSniffingManager(const DAXCSniffingManager&) = delete;
    DAXCSniffingManager& operator=(const DAXCSniffingManager&) = delete;

    /// Installs `sniffing` (null: none) and takes it over: it must be made
    /// with new and is deleted by the manager. A hook installed
    /// before stays alive, no longer asked, until the manager ends: its host
    /// may still hold it.
    void SetDaxcframeSniffing(DAXCFrameSniffing* sniffing);
    DAXCFrameSniffing* GetDaxcframeSniffing() const { return m_sniffing.get(); }

    /// True when a hook is installed and reports the client as embedded.
    static bool IsEmbedded();

private:
    DAXCSniffingManager() = default;
    std::unique_ptr<DAXCFrameSniffing> m_sniffing;
    std::vector<std::unique_ptr<DAXCFrameSniffing>> m_replaced;
};
