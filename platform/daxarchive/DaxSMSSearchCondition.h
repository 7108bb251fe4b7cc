#pragma once
// Which stored SMS records a delivery result changes.
#include <wx/string.h>

/// Delivery states of a sent SMS record.
enum SmsRecordState { SMS_STATE_UNKNOWN = 0, SMS_STATE_SUCCESS = 1, SMS_STATE_UNSUCCESS = 2 };

/// The records of one send request (its cookie) whose state is still
/// unknown, and the state they take.
class DaxSMSSearchCondition {
public:
    explicit DaxSMSSearchCondition(const wxString& cookie) : m_cookie(cookie) {}
    /// The records become delivered.
    void UpdateUnKnown2Success() { m_newState = SMS_STATE_SUCCESS; }
    /// The records become failed.
    void UpdateUnKnown2UnSuccess() { m_newState = SMS_STATE_UNSUCCESS; }
    const wxString& GetCookie() const { return m_cookie; }
    /// The state the records take; SMS_STATE_UNKNOWN changes nothing.
    SmsRecordState GetNewState() const { return m_newState; }

private:
    wxString m_cookie;
    SmsRecordState m_newState = SMS_STATE_UNKNOWN;
};
