/*
 * Turns the replies of the organisation download into stored chunks and totals, and starts the
 * writing once the batch is complete. Only the chunk numbers are kept here; the text goes to
 * OrgDownload. Its request number tells when those numbers are out of date.
 */
#include "OfflineOrgProvider.h"

#include <memory>

#include "OfflineOrg.h"
#include "OrgCacheEvents.h"
#include "OrgDownload.h"
#include "OrgDownloadText.h"
#include "PluginEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(OfflineOrgProvider, IQProvider);

using orgcache::DecimalValue;
using orgcache::IsNumericText;

Packet_Iq* OfflineOrgProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    // Every reply is read, whatever its type: the server marks errors by an
    // x without chunk, which stores nothing.
    auto copy = std::make_unique<OfflineOrg>(*packet);
    const wxXml2Node x = copy->GetNode().GetFirstChildElement();
    if (!x) return nullptr;
    OrgDownload* download = OrgDownload::GetInstance();
    if (download->GetRequestNumber() != m_requestNumber) {
        // SendDownloadOrg has dropped the stored chunks, so their numbers must not count towards
        // the new batch.
        m_requestNumber = download->GetRequestNumber();
        m_chunks.clear();
    }

    const wxString all = x.GetPropVal("downloadall");
    download->SetDownloadAll(IsNumericText(all) ? DecimalValue(all) : 0);

    wxString info, num, max, batch;
    for (wxXml2Node c = x.GetFirstChildElement(); c; c = c.GetNextElement()) {
        const wxString name = c.GetName();
        if (name == "info") {
            info = c.GetNodeContent();
        } else if (name == "num") {
            num = c.GetNodeContent();
        } else if (name == "max") {
            max = c.GetNodeContent();
        } else if (name == "batch") {
            batch = c.GetNodeContent();
            download->SetBatch(DecimalValue(batch));
        }
    }

    if (!info.empty() && IsNumericText(num)) {
        const int number = DecimalValue(num);
        download->StoreChunk(number, info);
        m_chunks.insert(number);
    }
    if (!info.empty() && IsNumericText(max)) {
        download->SetMax(DecimalValue(max));
        plugincommon::QueuePluginEvent(jabEVT_JABBER_OFFLINEORG_COME);
    }
    // Tested after this reply's chunk and total are taken, as the writer stops at the total. With
    // a batch of 3, chunks numbered 1, 101, 101 and 201 give counts 1, 2, 2 and 3, so the fourth
    // reply starts it.
    if (DecimalValue(batch) == GetChunkCount()) {
        download->Start();
        m_chunks.clear();
    }
    return copy.release();
}
