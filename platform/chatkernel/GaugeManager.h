#pragma once
// Which progress display belongs to which transfer (by stream id).
#include <cstdint>
#include <functional>
#include <map>

#include <wx/string.h>

class IGauge;

/// Keeps the gauges by stream id and carries the engine's reports, from any
/// thread, to the gauge on the GUI thread; a gauge removed meanwhile gets nothing.
class GaugeManager {
public:
    static GaugeManager* GetInstance();
    /// GUI thread. A later registration of the same stream replaces the earlier one.
    void Register(const wxString& streamId, IGauge* gauge);
    void UnRegister(const wxString& streamId);
    IGauge* Find(const wxString& streamId) const;

    /// Any thread: the report reaches the stream's gauge on the GUI thread.
    void PostRange(const wxString& streamId, int64_t total);
    void PostValue(const wxString& streamId, int64_t done);
    void PostSucceed(const wxString& streamId, const wxString& savedPath);
    void PostSavePath(const wxString& streamId, const wxString& savedPath);
    void PostFail(const wxString& streamId, const wxString& reason);
    void PostStop(const wxString& streamId, int reason);

private:
    GaugeManager() = default;
    void Post(const wxString& streamId, std::function<void(IGauge&)> call);
    std::map<wxString, IGauge*> m_gauges;
};
