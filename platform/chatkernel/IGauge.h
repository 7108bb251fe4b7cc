#pragma once
// The progress of one transfer, as the transfer engine reports it.
#include <cstdint>

#include <wx/string.h>

/// Receives a transfer's progress on the GUI thread (through GaugeManager).
class IGauge {
public:
    virtual ~IGauge() = default;
    virtual void SetRange(int64_t total) = 0;
    virtual void SetValue(int64_t done) = 0;
    virtual void Succeed(const wxString& savedPath) = 0;
    /// The transfer failed; `reason` in words for the user (may be empty).
    virtual void Fail(const wxString& reason) = 0;
    virtual void Stop(int reason) = 0;
    virtual void Notify(int value) = 0;
    virtual void SetSavePath(const wxString& savedPath) = 0;
};
