#pragma once
// The desk-phone call library's interface to its host: the exported
// functions (C linkage, so a loader finds them by name), the callbacks the
// library calls and the contact record they exchange. It lives beside its
// loader (DeskcallLibrary): the library, a floor above, builds on it.
#include <wx/bitmap.h>
#include <wx/object.h>
#include <wx/string.h>

#if defined(DESKCALL_BUILDING)
#define DESKCALL_API __attribute__((visibility("default")))
#else
#define DESKCALL_API
#endif

/// A contact as the call window shows it. Copies share the reference data
/// and copy the picture and the texts.
class PhoneInfoRecord : public wxObject {
public:
    PhoneInfoRecord()
        : m_name(wxString::FromUTF8("未知联系人")),
          m_place(wxString::FromUTF8("未知地点")),
          m_state(wxString::FromUTF8("初始状态")) {}

    const wxBitmap& GetPicture() const { return m_picture; }
    void SetPicture(const wxBitmap& picture) { m_picture = picture; }
    const wxString& GetNumber() const { return m_number; }
    void SetNumber(const wxString& number) { m_number = number; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetPlace() const { return m_place; }
    void SetPlace(const wxString& place) { m_place = place; }
    const wxString& GetState() const { return m_state; }
    void SetState(const wxString& state) { m_state = state; }
    const wxString& GetExtra() const { return m_extra; }
    void SetExtra(const wxString& extra) { m_extra = extra; }

private:
    wxBitmap m_picture;
    wxString m_number;
    wxString m_name;
    wxString m_place;
    wxString m_state;
    wxString m_extra;
};

/// Called with a number whose line became idle (or busy).
using DPXPhoneStateCallback = void (*)(const wxString& number);
/// Asked for the contact record of a number (also of the empty number).
using DPXPhoneInfoCallback = PhoneInfoRecord (*)(const wxString& number);

/// An exported class without data.
class DESKCALL_API CDeskcall {
public:
    CDeskcall();
    CDeskcall& operator=(const CDeskcall&);
};

extern "C" {
DESKCALL_API extern int nDeskcall;
/// Sets the service's address, opens UDP port 5610 and starts the client.
DESKCALL_API void initDeskcall(const wxString& host, unsigned short port, const wxString& localAddress);
DESKCALL_API int DPXLogin();
DESKCALL_API void DPXLogout();
/// Places a call; an empty number, or one with spaces or control
/// characters, sends nothing.
DESKCALL_API void DPXMakeCall(const wxString& number);
DESKCALL_API void DPXConfCall(const wxString& first, const wxString& second);
DESKCALL_API void DPXTakeCall();
DESKCALL_API void DPXClearCall();
DESKCALL_API DPXPhoneStateCallback SetDPXPhoneIDLE(DPXPhoneStateCallback callback);
DESKCALL_API DPXPhoneStateCallback SetDPXPhoneBUSY(DPXPhoneStateCallback callback);
DESKCALL_API DPXPhoneInfoCallback SetPhoneInfo(DPXPhoneInfoCallback callback);
DESKCALL_API int fnDeskcall();
}
