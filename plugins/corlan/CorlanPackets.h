#pragma once
// The plug-in's request packets: each writes its feature's payload; the
// providers also read replies through them.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Packet_Iq.h"

extern const char* const kNsHitList;
extern const char* const kNsInterfaceLabels;
extern const char* const kNsLecture;

/// A hit-list request: report a peer (add) or ask for a client's address (getip).
class IQHitList : public Packet_Iq {
public:
    enum Action { kNone = 0, kGetIp = 1, kAdd = 2 };

    IQHitList() = default;
    explicit IQHitList(const wxString& text) : Packet_Iq(text) {}
    explicit IQHitList(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQHitList() override = default;

    /// Empty unless the action's fields are there: add needs name and IP.
    wxString GetChildElementXML() const override;

    wxString m_peerName;
    wxString m_peerIp;
    wxString m_desc;
    wxArrayString m_discords;
    int m_action = kNone;
};

/// The interface-labels query: an empty `x`.
class IQLabelInterface : public Packet_Iq {
public:
    IQLabelInterface() = default;
    explicit IQLabelInterface(const wxString& text) : Packet_Iq(text) {}
    explicit IQLabelInterface(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQLabelInterface() override = default;

    wxString GetChildElementXML() const override;
};

/// A lecture request; codes 1 to 8 are add, exit, fetch, dismiss, kick,
/// forbid, unforbid and getforbid.
class IQLecture : public Packet_Iq {
public:
    enum Action { kNone = 0, kAdd, kExit, kFetch, kDismiss, kKick, kForbid, kUnforbid, kGetForbid };

    IQLecture() = default;
    explicit IQLecture(const wxString& text) : Packet_Iq(text) {}
    explicit IQLecture(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQLecture() override = default;

    /// The word an action code writes; empty outside 1 to 8.
    static wxString ActionWord(int action);
    /// Empty when the session id is empty or no action is chosen.
    wxString GetChildElementXML() const override;

    int m_action = kNone;
    wxString m_sessionId;
    wxArrayString m_users;
};
