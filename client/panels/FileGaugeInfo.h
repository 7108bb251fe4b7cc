/*
 * Keeps one file row's transfer progress and state, and passes the transfer's calls on to a
 * handler. Where a call changes the row, the new value or state is stored first and the handler is
 * called afterwards with the stream id, so a handler that looks the row up again reads current
 * values. RUNNING is set from outside through SetState; the gauge calls that end a transfer move
 * the row to one of the other two states.
 */
#pragma once
// One row of the file manager: a received file and its transfer's progress.
#include <cstdint>

#include <wx/string.h>

#include "IGauge.h"

/// What the file manager does with a row's progress; every call names the row by stream id.
class FileGroupHandlerBase {
public:
    virtual ~FileGroupHandlerBase() = default;
    virtual void OnGaugeRange(const wxString& streamId, int64_t total) = 0;
    virtual void OnGaugeValue(const wxString& streamId, int64_t done) = 0;
    virtual void OnGaugeSucceed(const wxString& streamId, const wxString& savedPath) = 0;
    virtual void OnGaugeSavePath(const wxString& streamId, const wxString& savedPath) = 0;
    virtual void OnGaugeFailed(const wxString& streamId, const wxString& reason) = 0;
    virtual void OnGaugeStopped(const wxString& streamId, int reason) = 0;
};

/// A list row's data; updates itself, then tells the handler (when set).
class FileGaugeInfo : public IGauge {
public:
    enum State { NOT_DOWNLOADED = 0, DOWNLOADED = 1, RUNNING = 2 };

    FileGaugeInfo(FileGroupHandlerBase* handler, const wxString& streamId, const wxString& fileName,
                  const wxString& savedPath, int state)
        : m_handler(handler), m_streamId(streamId), m_fileName(fileName), m_savedPath(savedPath), m_state(state) {}

    void SetRange(int64_t total) override {
        m_total = total;
        if (m_handler) m_handler->OnGaugeRange(m_streamId, total);
    }
    void SetValue(int64_t done) override {
        m_done = done;
        if (m_handler) m_handler->OnGaugeValue(m_streamId, done);
    }
    // The path is not stored here: the file manager's OnGaugeSucceed writes it back with
    // SetSavedPath, so without a handler GetSavedPath keeps its old value.
    void Succeed(const wxString& savedPath) override {
        m_state = DOWNLOADED;
        if (m_handler) m_handler->OnGaugeSucceed(m_streamId, savedPath);
    }
    void Fail(const wxString& reason) override {
        m_state = NOT_DOWNLOADED;
        if (m_handler) m_handler->OnGaugeFailed(m_streamId, reason);
    }
    // A stopped transfer puts the row back to NOT_DOWNLOADED, so it can be started again.
    void Stop(int reason) override {
        m_state = NOT_DOWNLOADED;
        if (m_handler) m_handler->OnGaugeStopped(m_streamId, reason);
    }
    void Notify(int) override {}
    void SetSavePath(const wxString& savedPath) override {
        if (m_handler) m_handler->OnGaugeSavePath(m_streamId, savedPath);
    }

    // Called just before the row is deleted. From then on the gauge calls still update the row but
    // reach no handler.
    void ClearHandler() { m_handler = nullptr; }
    const wxString& GetStreamId() const { return m_streamId; }
    const wxString& GetFileName() const { return m_fileName; }
    const wxString& GetSavedPath() const { return m_savedPath; }
    void SetSavedPath(const wxString& path) { m_savedPath = path; }
    int64_t GetTotal() const { return m_total; }
    int64_t GetDone() const { return m_done; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }

private:
    FileGroupHandlerBase* m_handler;
    wxString m_streamId;
    int64_t m_total = 0;
    int64_t m_done = 0;
    wxString m_fileName;
    wxString m_savedPath;
    int m_state;
};
