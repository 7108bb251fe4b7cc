#pragma once
// Payloads of the notices the top frame handles: the packets the server
// pushes and the requests peers send. Each is valid during the delivery of
// its event and belongs to the IM core.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Packet.h"

/// A web application the server asks the client to open.
class webAppPacket : public Packet {
public:
    wxString GetUrl() const { return m_url; }
    void SetUrl(const wxString& url) { m_url = url; }
    /// "frame", "modal" or "tip" (exact case).
    wxString GetType() const { return m_type; }
    void SetType(const wxString& type) { m_type = type; }
    wxString GetTitle() const { return m_title; }
    void SetTitle(const wxString& title) { m_title = title; }

    int width = 0;
    int height = 0;
    int delay = 0;  ///< the tip's display time in seconds

private:
    wxString m_url;
    wxString m_type;
    wxString m_title;
};

/// The server asks to open a group chat with two other parties.
class SecretaryQueryPacket : public Packet {
public:
    wxString GetAction() const { return m_action; }
    void SetAction(const wxString& v) { m_action = v; }
    wxString GetFirstJid() const { return m_first; }
    void SetFirstJid(const wxString& v) { m_first = v; }
    wxString GetSecondJid() const { return m_second; }
    void SetSecondJid(const wxString& v) { m_second = v; }
    wxString GetRoomName() const { return m_room; }
    void SetRoomName(const wxString& v) { m_room = v; }

private:
    wxString m_action;
    wxString m_first;
    wxString m_second;
    wxString m_room;
};

/// A peer's choice of voice transport for a video call.
class VideoIQ : public Packet {
public:
    /// 601 either transport, 602 peer to peer, 603 through the soft phone.
    int GetVideoType() const { return m_videoType; }
    void SetVideoType(int type) { m_videoType = type; }
    /// The peer's VoIP number and network address.
    wxString GetVoipNumber() const { return m_number; }
    void SetVoipNumber(const wxString& v) { m_number = v; }
    wxString GetAddress() const { return m_address; }
    void SetAddress(const wxString& v) { m_address = v; }

private:
    int m_videoType = 0;
    wxString m_number;
    wxString m_address;
};

/// An audio-conference notice: created, invitation or recall.
class AudioData {
public:
    /// The error code as text; empty when there is no error.
    wxString GetAudioCode() const { return m_code; }
    void SetAudioCode(const wxString& v) { m_code = v; }
    wxString GetAudioCreater() const { return m_creator; }
    void SetAudioCreater(const wxString& v) { m_creator = v; }
    wxString GetAudioRoomID() const { return m_roomId; }
    void SetAudioRoomID(const wxString& v) { m_roomId = v; }
    /// The group chat the conference belongs to.
    wxString GetConfid() const { return m_confId; }
    void SetConfid(const wxString& v) { m_confId = v; }
    wxArrayString GetAudioUsers() const { return m_users; }
    void AddAudioUser(const wxString& jid) { m_users.Add(jid); }
    wxString GetErrorContent() const { return m_error; }
    void SetErrorContent(const wxString& v) { m_error = v; }

private:
    wxString m_code;
    wxString m_creator;
    wxString m_roomId;
    wxString m_confId;
    wxArrayString m_users;
    wxString m_error;
};

/// The audio state of a group chat: who speaks in its conference.
class AudioStateData {
public:
    wxString GetState() const { return m_state; }
    void SetState(const wxString& v) { m_state = v; }
    wxArrayString GetUsers() const { return m_users; }
    void AddUser(const wxString& jid) { m_users.Add(jid); }

private:
    wxString m_state;
    wxArrayString m_users;
};

/// A peer's request for remote assistance.
struct AssistenceRequest {
    wxString text;
    bool control = false;  ///< the peer asks to control, not only to watch
};

/// What a history request asks to show: 0 a conversation, 1 a group chat,
/// 2 a search; the text names what.
struct HistoryViewRequest {
    int kind = 0;
    wxString text;
};
