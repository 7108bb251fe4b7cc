#pragma once
// One fax's upload job.
#include <atomic>
#include <memory>

#include <wx/object.h>
#include <wx/string.h>

#include "FaxBeans.h"

class NetFaxUploadThread;
class talDaxFileTransfer;

/// A fax's document on its way to the fax store. Filled by SendFile before
/// its thread starts, written by that thread during the upload, and read on
/// the GUI thread only after the thread queued its exit.
class UpLoadNetFaxTransfer : public wxObject {
public:
    explicit UpLoadNetFaxTransfer(const wxString& sessionId);
    ~UpLoadNetFaxTransfer() override;
    UpLoadNetFaxTransfer(const UpLoadNetFaxTransfer&) = delete;
    UpLoadNetFaxTransfer& operator=(const UpLoadNetFaxTransfer&) = delete;

    /// Uploads the document (on the worker thread) and sets the result.
    void Upload();
    /// Sends the fax request when the upload succeeded and the job was not
    /// cancelled (on the worker thread).
    void SendFaxRequest() const;
    /// Stops the upload soon (any thread); the job then fails and sends nothing.
    void Cancel() { m_cancel = true; }

    wxString m_sessionId;
    wxString m_localFile;
    wxString m_remoteName;  // set once the upload succeeded
    wxString m_senderNum;
    wxString m_sipIp;
    wxRecipientBeanArray m_recipients;
    int m_result = -1;
    NetFaxUploadThread* m_thread = nullptr;  // owned and joined by the manager
    std::unique_ptr<talDaxFileTransfer> m_transfer;

    // The store's TLS rule and the IM core's CA file, read when the job is made.
    bool m_tlsRequired = true;
    wxString m_extraCaFile;
    std::atomic<bool> m_cancel{false};
};
