#pragma once
// A chat window for one conversation: transcript, input box, send.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "ChatLine.h"
#include "ChatTranscript.h"
#include "ConversationScrollBar.h"
#include "RoomTalkFrmProxy.h"
#include "TranscriptFollower.h"

class DaxRichText;
class RoomMemberList;
class wxBoxSizer;
class wxButton;
class FaceSet;

/// One conversation (a user's JID or a group chat) in its own window. A
/// group chat is joined when the room is made and left when it closes.
class DaxChatRoom : public wxFrame {
public:
    /// Most lines and characters of lines a window keeps (at least its newest
    /// line), shown or hidden: older ones stay in the message records and
    /// come back a page at a time when the user scrolls to the top.
    static constexpr size_t kMaxLines = ChatTranscript::kMaxLines;
    static constexpr size_t kMaxKeptChars = ChatTranscript::kMaxChars;
    /// Most lines read back at a time; fewer when they are long (at most
    /// kMaxKeptChars, at least one).
    static constexpr size_t kEarlierPage = 50;
    /// Most characters of lines read at a time (at least one line).
    static constexpr size_t kPageChars = kMaxKeptChars / 4;
    /// Text lines a wheel notch moves the view.
    static constexpr int kWheelLines = 3;
    /// Shortest time between two writes of received lines into the transcript.
    static constexpr std::chrono::milliseconds kFlushInterval{100};
    /// The one-to-one window's button that offers a file to the peer.
    enum { ID_SEND_FILE = wxID_HIGHEST + 901 };

    DaxChatRoom(const wxString& roomId, const wxString& title, bool multiUser);
    ~DaxChatRoom() override;

    /// The conversation's key: a bare JID, or the group chat's address.
    const wxString& GetRoomId() const { return m_roomId; }
    bool IsMultiUser() const { return m_multiUser; }

    /// Appends a received line (sender, local time, text). In a group chat
    /// the room's echo of a line this window sent is not shown twice.
    /// False when the line was such an echo.
    bool AppendLine(const ChatLine& line);
    /// True, and forgotten, when `line` is the room's echo of an own line sent from here.
    bool TakeOwnEcho(const ChatLine& line);
    /// Appends a notice "now" from `sender` (none: the window's own), as a
    /// line without record: kept in its place among the records while the
    /// user reads back and forth.
    void AppendMessage(const wxString& sender, const wxString& text);
    /// Says in the window when the own line `recordId` (0: not recorded)
    /// went out but is not kept in the records (its commit failed).
    void TellIfNotKept(int64_t recordId);
    /// Appends "now" what the user did in this chat outside its input box
    /// (a file sent, accepted or declined, and how it went), under the
    /// user's own name as the user's lines are.
    void AppendOwnNotice(const wxString& text);
    /// The newest lines (at most kMaxLines, more only while the user reads back).
    const std::vector<ChatLine>& GetLines() const { return m_text->Lines(); }
    /// A group chat's member list (null in a one-to-one window).
    RoomMemberList* GetMemberList() const { return m_members; }
    /// The transcript as the window shows it, lines still on their way included.
    wxString GetTranscript();
    /// Whether received lines wait to be written into the transcript (a burst
    /// is written at most every kFlushInterval, a long one over several
    /// turns); a hidden window writes its lines once it is shown, and has none
    /// waiting till then; neither has a window whose reader, further up, has
    /// lines held below.
    bool HasPendingText() const { return m_text->HasWaiting() && !m_text->IsHeld() && IsShown(); }
    /// Reads the page of records before the window's oldest line back into
    /// the window (done when the user scrolls near the top); the lines read.
    /// The view stays on the line it showed.
    size_t ShowEarlierLines();
    /// Reads the page of records after the window's newest line into it
    /// (done when the user scrolls near the bottom of a window that read
    /// back); the lines read. The view stays on the line it showed.
    size_t ShowLaterLines();
    /// The conversation's first page (Ctrl+Home) or newest page (Ctrl+End).
    void ShowFirstLines();
    void ShowNewestLines();
    /// Whether the records hold lines newer than those the window holds.
    bool HasNewerInRecords() const { return m_text->HasNewerInRecords(); }
    /// The lines written into the transcript that are at least partly in view, oldest first.
    std::vector<ChatLine> GetLinesInView() const;
    /// Whether lines are being read back or forth and written, or the view's
    /// edges wait to be looked at after a move.
    bool IsReading() const;

    /// Sends the input box's text, faces and pictures to the room and moves
    /// them to the transcript. Pictures leave by MD5; the peer fetches them.
    bool SendInput();
    void SetInput(const wxString& text);
    /// Puts a built-in face into the input box; false for an unknown key.
    bool InsertFace(const wxString& faceKey);
    /// Copies a picture file into the picture folder and puts it into the
    /// input box; false when it is no picture the chat can show.
    bool InsertPicture(const wxString& path);
    DaxRichText* GetTranscriptCtrl() const { return m_transcript; }
    /// The transcript's scroll bar, over the whole conversation.
    ConversationScrollBar* GetScrollBarCtrl() const { return m_bar; }
    /// Whether lines came below while the user read further up.
    bool HasNewLinesBelow() const { return m_follower && m_follower->HasNewLinesBelow(); }
    DaxRichText* GetInputCtrl() const { return m_input; }
    FaceSet& GetFaces() { return *m_faces; }

    /// Shows the window, brings it forward, marks its lines read and gives
    /// its input box the keyboard.
    void ShowRoom();
    /// The user opened the window to write: its input box takes the keyboard.
    void FocusInput();
    /// Puts the conversation's newest lines of the message records (at most
    /// `limit` and kMaxLines, the unread among them) into a window that holds
    /// none yet, to be written and followed to the end once it shows; the
    /// number of lines put in.
    size_t LoadUnreadLines(int limit);
    /// The line this window appended last went to the message records as
    /// `recordId`: it is marked read once the window has been shown.
    void NoteStoredLine(int64_t recordId);
    /// The server has the own line `id`: it shows as sent. False when this
    /// window holds no line on its way under that id.
    bool NoteLineDelivered(const wxString& id);
    /// Closes the window (a group chat is left).
    void CloseRoom();
    /// Turns this one-to-one chat into the group chat `roomId`: the window
    /// keeps its lines and joins the group chat.
    void SetMutlChatRoom(const wxString& roomId);
    /// Invites `jids` (XEP-0249 direct invitations); JIDs that are the own
    /// account are skipped. The number of invitations sent.
    int AddUser2ChatRoom(const wxArrayString& jids);
    const wxArrayString& GetInvited() const { return m_invited; }
    /// Invites the members the client knows of departments (with their
    /// sub-departments) and contact groups; the names asked for are kept.
    void AddDepart2ChatRoom(const wxArrayString& departs);
    void AddGroup2ChatRoom(const wxArrayString& groups);
    const wxArrayString& GetInvitedDeparts() const { return m_invitedDeparts; }
    const wxArrayString& GetInvitedGroups() const { return m_invitedGroups; }

    /// Portal actions started on this room; false when nothing started.
    /// SendFile asks for a file and offers it to the one-to-one peer (not in a
    /// group room; false when cancelled). BeginAudio dials the peer's VoIP
    /// number on the soft phone; BeginVideo places a video call to it in the
    /// video call window (both: one-to-one rooms, a VoIP number known, the
    /// phone idle). BeginVideoConference asks the server for a video
    /// conference with the peer, or with the people, departments and groups
    /// this room invited (signed in). BeginNetFax opens the fax selection.
    bool SendFile();
    bool BeginAudio();
    bool BeginVideo();
    bool BeginVideoConference();
    bool BeginNetFax();

    /// The room's description text (a `roominfo` element of a remote start).
    void ChangeRoomInfo(const wxString& info) { m_roomInfo = info; }
    const wxString& GetRoomInfo() const { return m_roomInfo; }
    /// Puts `text` into the input box, after what is there when `append`.
    void AppendWriteMessage(const wxString& text, bool append);
    wxString GetInput() const;
    /// Locks (true) or unlocks the input box for the user.
    void DisEditableRoom(bool locked);
    bool IsInputEditable() const;
    /// Whether the window still lives (not closing).
    bool CheckHandle() const { return !IsBeingDeleted(); }
    /// The window as the talk-frame interface sees it.
    DaxTalkFrmProxy& GetTalkFrmProxy() { return m_frameProxy; }

    // The subject chat room (MessageManager::GetSubjectTalkFrameEx).
    /// The user the subject chat room is opened for: account name and nick.
    static void SetMyUserInfo(const wxString& user, const wxString& nick);
    /// The subject chat room's seat page and welcome page (web addresses only).
    static void LoadSeatHeadUrl(const wxString& address);
    static void LoadWelcomeUrl(const wxString& address);
    /// Shows a chat window in front, de-iconised; nothing for null.
    static void ShowFrame(wxFrame* frame);

private:
    void OnSend(wxCommandEvent& event);
    /// Return sends; Shift+Return or Ctrl+Return starts a new line.
    void OnInputKey(wxKeyEvent& event);
    /// A group chat lists its members beside the transcript.
    void ShowMembers();
    void OnFaces(wxCommandEvent& event);
    void OnPicture(wxCommandEvent& event);
    /// After any button of the input's bar: the keys go back to the input.
    void KeysBackToInput();
    /// Writes one line into the transcript: its rich text when it has one.
    void WriteLine(const wxString& header, const wxString& text, const wxString& messageXml,
                   const wxString& senderJid);
    void OnShow(wxShowEvent& event);
    void Join();
    void Leave();
    /// Writes a turn's worth of the lines waiting into the transcript; the
    /// rest follows in the next turns.
    void FlushTranscript();
    /// FlushTranscript when it is this window's turn: not in the pass of the
    /// event loop in which another window made a long write.
    void FlushTranscriptInTurn();
    /// Writes the lines waiting now, or once the last write is kFlushInterval old.
    void ScheduleFlush();
    void WriteKeptLine(const ChatLine& line);
    /// A line without record (a notice) in its place after the conversation's newest record.
    void AppendNotice(const ChatLine& line);
    /// Whether no record of the conversation comes before `recordId`.
    bool IsFirstRecord(int64_t recordId) const;
    /// The page of records before the record `before` (the newest when 0),
    /// oldest first: at most `lines` lines and `chars` characters, at least one line.
    std::vector<ChatLine> LoadEarlierPage(int64_t before, size_t lines = kEarlierPage,
                                          size_t chars = kPageChars) const;
    /// The page of records after the record `after` (from the first when 0),
    /// oldest first; `more` tells whether records follow it.
    std::vector<ChatLine> LoadLaterPage(int64_t after, bool& more) const;
    /// Near the top, reads back; near the bottom of a window that read back, reads forward.
    void OnTranscriptScrolled();
    /// PageUp/PageDown, the arrows and Ctrl+Home move the view, not a caret, over the conversation.
    void OnTranscriptKey(wxKeyEvent& event);
    /// A wheel notch moves the view by kWheelLines text lines.
    void OnTranscriptWheel(wxMouseEvent& event);
    /// Moves the view by `units` scroll units and reads on at its edges.
    void ScrollTranscript(int units);
    /// Looks at the view's edges once the events of the move are served.
    void QueueEdgeCheck();
    /// Whether the conversation's lines go to the message records (history on).
    static bool RecordsKept();
    /// Tells the scroll bar where the lines in view stand in the conversation.
    void UpdateScrollBar();
    /// Counts the conversation's records again, and those before the lines held.
    void CountConversation();
    /// A line that is about to be stored counts in the conversation's records.
    void CountNewRecord();
    /// The place in the conversation of the first of the `recordsHeld` records held.
    int64_t HeldFrom(int64_t recordsHeld);
    /// What the user did with the scroll bar.
    void OnScrollBar(ConversationScrollBar::Move move, int64_t place, bool done);
    /// Shows the conversation from its `place`th line (0 its first).
    void ShowLinesFrom(int64_t place);
    /// Marks read the records of the lines the window holds (it is shown).
    void MarkHeldLinesRead();
    /// Lines read back or forth were placed: counts them in, writes them, and
    /// marks them read when the window is shown.
    void WriteLinesRead();
    /// MarkHeldLinesRead and the unread count again, when the window is shown.
    void MarkReadIfShown();

    wxString m_roomId;
    bool m_multiUser;
    std::unique_ptr<FaceSet> m_faces;  // made before the controls that use it
    DaxRichText* m_transcript = nullptr;
    DaxRichText* m_input = nullptr;
    bool m_flushQueued = false;
    bool m_lastLineHeld = false;  // the line appended last went into the window (not the records only)
    bool m_readingOn = false;     // lines read back or forth are being written
    bool m_newestQueued = false;  // an empty window shown reads its newest page
    bool m_edgeCheckQueued = false;  // the view's edges wait to be looked at
    int m_wheelRotation = 0;      // of a notch not yet whole (fine-grained wheels)
    bool m_toEndOnFlush = false;  // the user's own line went in: the view goes to the end
    wxTimer m_flushTimer;
    std::chrono::steady_clock::time_point m_lastFlush;
    wxArrayString m_pendingEchoes;  // own group-chat lines the room has not echoed yet
    wxArrayString m_invited;
    wxArrayString m_invitedDeparts;
    wxArrayString m_invitedGroups;
    wxString m_roomInfo;
    RoomTalkFrmProxy m_frameProxy{*this};
    wxBoxSizer* m_body = nullptr;            // the transcript and the member list
    RoomMemberList* m_members = nullptr;     // group chats only; owned by wx
    wxButton* m_fileButton = nullptr;        // one-to-one chats only; owned by wx
    ConversationScrollBar* m_bar = nullptr;  // owned by wx
    int64_t m_records = 0;   // the conversation's records (counted on reading, then as lines come)
    int64_t m_heldFrom = 0;  // the place in the conversation of the first record held, when read back
    bool m_counted = false;
    std::unique_ptr<TranscriptFollower> m_follower;
    std::unique_ptr<ChatTranscript> m_text;  // the lines held and their writing
};
