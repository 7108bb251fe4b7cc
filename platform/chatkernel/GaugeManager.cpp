/*
 * Maps stream ids to gauges and turns each progress report into a closure queued on the
 * application's event loop. The map is read only when that closure runs, so posting threads don't
 * touch it and it has no lock; registering must therefore stay on the GUI thread.
 */
#include "GaugeManager.h"

#include <wx/app.h>

#include "IGauge.h"

GaugeManager* GaugeManager::GetInstance() {
    static GaugeManager instance;
    return &instance;
}

void GaugeManager::Register(const wxString& streamId, IGauge* gauge) {
    if (gauge) m_gauges[streamId] = gauge;
}

// The map doesn't own gauges: unregister one before destroying it, or a queued report would call a
// dangling pointer.
void GaugeManager::UnRegister(const wxString& streamId) { m_gauges.erase(streamId); }

IGauge* GaugeManager::Find(const wxString& streamId) const {
    const auto it = m_gauges.find(streamId);
    return it == m_gauges.end() ? nullptr : it->second;
}

void GaugeManager::Post(const wxString& streamId, std::function<void(IGauge&)> call) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    // Without an application object there is no event loop to queue on, so the report is dropped.
    if (!app) return;
    // The gauge is looked up when the report runs: one removed meanwhile gets nothing.
    app->CallAfter([id = streamId.Clone(), call = std::move(call)] {
        if (IGauge* gauge = GetInstance()->Find(id)) call(*gauge);
    });
}

void GaugeManager::PostRange(const wxString& streamId, int64_t total) {
    Post(streamId, [total](IGauge& g) { g.SetRange(total); });
}
void GaugeManager::PostValue(const wxString& streamId, int64_t done) {
    Post(streamId, [done](IGauge& g) { g.SetValue(done); });
}
void GaugeManager::PostSucceed(const wxString& streamId, const wxString& savedPath) {
    // Clone gives the closure its own characters; a plain wxString copy may share its buffer with
    // the posting thread.
    Post(streamId, [path = savedPath.Clone()](IGauge& g) { g.Succeed(path); });
}
void GaugeManager::PostSavePath(const wxString& streamId, const wxString& savedPath) {
    Post(streamId, [path = savedPath.Clone()](IGauge& g) { g.SetSavePath(path); });
}
void GaugeManager::PostFail(const wxString& streamId, const wxString& reason) {
    Post(streamId, [reason = reason.Clone()](IGauge& g) { g.Fail(reason); });
}
void GaugeManager::PostStop(const wxString& streamId, int reason) {
    Post(streamId, [reason](IGauge& g) { g.Stop(reason); });
}
