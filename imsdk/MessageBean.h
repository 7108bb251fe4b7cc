/*
 * Gathers what a window needs to show one message into a single value object with no logic of its
 * own. A producer fills it through the setters, JabberMessageEvent stores a copy, and listeners
 * read that copy through the getters. Fields do not influence one another, so setters may run in
 * any order and related values must be kept in step by the producer. The one field that is not a
 * self-contained value is the stanza pointer, which copies of a bean share.
 */
#pragma once
// A chat, broadcast or notice message as it travels to the windows.
#include <wx/object.h>
#include <wx/string.h>

#include "ImTypes.h"

// A forward declaration is enough because the bean only stores the pointer; code that looks inside
// the stanza must include Dax_xml_Message.h itself.
class Dax_xml_Message;

/// A chat, broadcast or notice message. Copies copy every field; the parsed
/// stanza pointer is copied as it is and stays with its owner.
class MessageBean : public wxObject {
public:
    // Every number, flag, enum and pointer below has an initializer, so a new bean holds no
    // indeterminate values. A field added later needs one too.
    MessageBean() = default;
    // Being defaulted, the copy operations pick up new fields without further edits. Cloning a
    // JabberMessageEvent goes through here, so the original and the queued clone point to the same
    // stanza.
    MessageBean(const MessageBean&) = default;
    MessageBean& operator=(const MessageBean&) = default;
    // Does not delete m_XmlMessage; doing so would destroy the stanza once for each copy of the
    // bean.
    ~MessageBean() override = default;

    wxString GetLectureType() const { return m_LectureType; }
    void SetLectureType(const wxString& value) { m_LectureType = value; }
    wxString GetLectureId() const { return m_LectureId; }
    void SetLectureId(const wxString& value) { m_LectureId = value; }
    wxString GetTipContent() const { return m_TipContent; }
    void SetTipContent(const wxString& value) { m_TipContent = value; }
    wxString GetFileName() const { return m_FileName; }
    void SetFileName(const wxString& value) { m_FileName = value; }
    wxString GetSender() const { return m_Sender; }
    void SetSender(const wxString& value) { m_Sender = value; }
    wxString GetSenderName() const { return m_SenderName; }
    void SetSenderName(const wxString& value) { m_SenderName = value; }
    wxString GetSenderDeptName() const { return m_SenderDeptName; }
    void SetSenderDeptName(const wxString& value) { m_SenderDeptName = value; }
    wxString GetPicMD5() const { return m_PicMD5; }
    void SetPicMD5(const wxString& value) { m_PicMD5 = value; }
    wxString GetSenderType() const { return m_SenderType; }
    void SetSenderType(const wxString& value) { m_SenderType = value; }
    wxString GetSessionId() const { return m_SessionId; }
    void SetSessionId(const wxString& value) { m_SessionId = value; }
    int GetServerType() const { return m_ServerType; }
    void SetServerType(int value) { m_ServerType = value; }
    bool GetBroadReply() const { return m_BroadReply; }
    // Independent of SetReplyType: passing false here leaves the reply type as it was.
    void SetBroadReply(bool value) { m_BroadReply = value; }
    wxString GetOnlinehandwriting() const { return m_Onlinehandwriting; }
    void SetOnlinehandwriting(const wxString& value) { m_Onlinehandwriting = value; }
    wxString GetTitle() const { return m_Title; }
    void SetTitle(const wxString& value) { m_Title = value; }
    wxString GetBody() const { return m_Body; }
    void SetBody(const wxString& value) { m_Body = value; }
    wxString GetThread() const { return m_Thread; }
    void SetThread(const wxString& value) { m_Thread = value; }
    wxString GetNumber() const { return m_Number; }
    void SetNumber(const wxString& value) { m_Number = value; }
    wxString GetResource() const { return m_Resource; }
    void SetResource(const wxString& value) { m_Resource = value; }
    wxString GetScope() const { return m_Scope; }
    void SetScope(const wxString& value) { m_Scope = value; }
    wxString GetUrl() const { return m_Url; }
    void SetUrl(const wxString& value) { m_Url = value; }
    wxString GetUrlProperty() const { return m_UrlProperty; }
    void SetUrlProperty(const wxString& value) { m_UrlProperty = value; }
    // Null until a stanza is attached. The bean cannot tell when the owner destroys the stanza, so
    // a caller must check for null and also know that the owner still keeps it.
    Dax_xml_Message* GetXmlMessage() const { return m_XmlMessage; }
    // Replaces the pointer without deleting the former stanza, whose owner remains responsible for
    // it.
    void SetXmlMessage(Dax_xml_Message* value) { m_XmlMessage = value; }
    bool GetOffline() const { return m_Offline; }
    void SetOffline(bool value) { m_Offline = value; }
    MessageType GetMessageType() const { return m_MessageType; }
    // Does not touch m_RootType, which holds a type as text; a producer that uses both sets both.
    void SetMessageType(MessageType value) { m_MessageType = value; }
    wxString GetRootType() const { return m_RootType; }
    void SetRootType(const wxString& value) { m_RootType = value; }
    wxString GetRootTo() const { return m_RootTo; }
    void SetRootTo(const wxString& value) { m_RootTo = value; }
    wxString GetRootFrom() const { return m_RootFrom; }
    void SetRootFrom(const wxString& value) { m_RootFrom = value; }
    wxString GetRootId() const { return m_RootId; }
    void SetRootId(const wxString& value) { m_RootId = value; }
    int GetMode() const { return m_Mode; }
    void SetMode(int value) { m_Mode = value; }
    wxString GetReceivers() const { return m_Receivers; }
    void SetReceivers(const wxString& value) { m_Receivers = value; }
    wxString GetTime() const { return m_Time; }
    // Stored as text without parsing, so the producer and the readers have to agree on the format.
    void SetTime(const wxString& value) { m_Time = value; }
    int GetErrorCode() const { return m_ErrorCode; }
    void SetErrorCode(int value) { m_ErrorCode = value; }
    MessageReplyType GetReplyType() const { return m_ReplyType; }
    void SetReplyType(MessageReplyType value) { m_ReplyType = value; }
    wxString GetReplyerName() const { return m_ReplyerName; }
    void SetReplyerName(const wxString& value) { m_ReplyerName = value; }
    wxString GetReplyMsgId() const { return m_ReplyMsgId; }
    void SetReplyMsgId(const wxString& value) { m_ReplyMsgId = value; }
    wxString GetSubMsgType() const { return m_SubMsgType; }
    void SetSubMsgType(const wxString& value) { m_SubMsgType = value; }
    bool GetEncryptMsg() const { return m_EncryptMsg; }
    // Only records the flag; the body is neither encrypted nor decrypted by this call.
    void SetEncryptMsg(bool value) { m_EncryptMsg = value; }

private:
    wxString m_LectureType;
    wxString m_LectureId;
    wxString m_TipContent;
    wxString m_FileName;
    wxString m_Sender;
    wxString m_SenderName;
    wxString m_SenderDeptName;
    wxString m_PicMD5;
    wxString m_SenderType;
    wxString m_SessionId;
    int m_ServerType = 0;
    // Starts true, unlike the other flags, so a bean whose producer never calls SetBroadReply
    // answers true.
    bool m_BroadReply = true;
    wxString m_Onlinehandwriting;
    wxString m_Title;
    wxString m_Body;
    wxString m_Thread;
    wxString m_Number;
    wxString m_Resource;
    wxString m_Scope;
    wxString m_Url;
    wxString m_UrlProperty;
    Dax_xml_Message* m_XmlMessage = nullptr;
    bool m_Offline = false;
    MessageType m_MessageType = MESSAGE_NORMAL;
    wxString m_RootType;
    wxString m_RootTo;
    wxString m_RootFrom;
    wxString m_RootId;
    int m_Mode = 0;
    wxString m_Receivers;
    wxString m_Time;
    int m_ErrorCode = 0;
    // A new bean therefore combines REPLY_NONE with a true m_BroadReply; a reader that looks at
    // one alone may conclude differently from a reader of the other.
    MessageReplyType m_ReplyType = REPLY_NONE;
    wxString m_ReplyerName;
    wxString m_ReplyMsgId;
    wxString m_SubMsgType;
    bool m_EncryptMsg = false;

    // Lets wxWidgets create the bean by class name, which requires the public default constructor
    // to stay.
    wxDECLARE_DYNAMIC_CLASS(MessageBean);
};
