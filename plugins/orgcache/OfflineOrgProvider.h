#pragma once
// The provider of the organisation download's replies.
#include <set>

#include "IQProvider.h"

/// Collects the download's chunks in OrgDownload and starts the writing when
/// every announced chunk has arrived. The IM core keeps one instance for the
/// session, so the chunk count lives across replies.
class OfflineOrgProvider : public IQProvider {
public:
    OfflineOrgProvider() = default;
    OfflineOrgProvider(const OfflineOrgProvider& other) = default;
    OfflineOrgProvider& operator=(const OfflineOrgProvider& other) = default;

    /// Stores the reply's chunk, takes its total and chunk count, sends
    /// jabEVT_JABBER_OFFLINEORG_COME, and starts the download when the
    /// distinct chunks stored since the last start number the announced batch.
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

    /// Chunks stored since the last start.
    int GetChunkCount() const { return static_cast<int>(m_chunks.size()); }

private:
    // The chunk numbers stored since the last start: a number sent twice counts once.
    std::set<int> m_chunks;
    // OrgDownload's request number the chunks above belong to: a new request forgets them.
    unsigned m_requestNumber = 0;

    wxDECLARE_DYNAMIC_CLASS(OfflineOrgProvider);
};
