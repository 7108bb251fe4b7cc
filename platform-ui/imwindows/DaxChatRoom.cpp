#include "DaxChatRoom.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "AutomationEventTypes.h"
#include "ChatHelpers.h"
#include "DaxJabberEventCenter.h"
#include "DaxFaceLoader.h"
#include "DaxJabberJob.h"
#include "DaxNetFaxSelectDlg.h"
#include "DaxUserSimpleInfo.h"
#include "DaxRichText.h"
#include "PeerTextBounds.h"
#include "WholeTextFrame.h"
#include "FaceSet.h"
#include "DaxRecordManager.h"
#include "DaxTaskBarManager.h"
#include "FileTransferManager.h"
#include "MessageManager.h"
#include "MsgUnreadManager.h"
#include "RichLineExtension.h"
#include "RoomMemberList.h"
#include "RoomMembers.h"
#include "StanzaSize.h"
#include "SubjectTalkFrame.h"
#include "TranscriptFollower.h"
#include "VideoManager.h"
#include "VideoUnit.h"
#include "bmPhoneControlCenter.h"
#include "qTipFrmManager.h"

namespace {
/// A write of a transcript this long is a long one.
constexpr std::chrono::milliseconds kLongWrite{10};
/// When the last long write of any window's transcript ended. Every window
/// writes on the GUI thread: when several are due in the same pass of the
/// event loop, one writes and the others wait for a later pass, so that
/// their turns do not add up into one stall.
std::chrono::steady_clock::time_point& LastLongWriteEnd() {
    static std::chrono::steady_clock::time_point end;
    return end;
}

wxString NowStamp() {
    return wxDateTime::Now().Format("%Y-%m-%d %H:%M:%S");
}
/// Tells the event centre's listeners that a room's window opened or closed:
/// the integer is the room kind (1 single chat, 3 group room), the string the room.
void AnnounceRoom(wxEventType type, const wxString& roomId, bool multiUser) {
    wxCommandEvent event(type);
    event.SetInt(multiUser ? 3 : 1);
    event.SetString(roomId);
    DaxJabberEventCenter::GetInstance()->SendEvent(event);
}
/// A line as it leaves: the line ends (and blank lines) the user left at its end are not sent.
wxString WithoutTrailingLineEnds(const wxString& text) {
    size_t end = text.length();
    while (end > 0) {
        const size_t lineStart = text.find_last_of("\r\n", end - 1);
        if (lineStart == wxString::npos) break;
        // Only a line of nothing but blanks after the last line end goes.
        const wxString tail = text.Mid(lineStart + 1, end - lineStart - 1);
        if (!tail.Strip(wxString::both).empty()) break;
        end = lineStart;
    }
    return text.Left(end);
}
/// The body of a rich line: its plain rendering without the last line end.
wxString PlainBody(const DaxRichText& input) {
    wxString text = input.GetObjectsValue();
    if (text.EndsWith("\n")) text.RemoveLast();
    return text;
}
}  // namespace

DaxChatRoom::DaxChatRoom(const wxString& roomId, const wxString& title, bool multiUser)
    : wxFrame(nullptr, wxID_ANY, title.empty() ? roomId : title, wxDefaultPosition, wxSize(420, 380)),
      m_roomId(roomId),
      m_multiUser(multiUser),
      m_faces(std::make_unique<FaceSet>()) {
    auto* panel = new wxPanel(this);
    m_transcript = new DaxRichText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxRE_MULTILINE | wxRE_READONLY);
    m_input = new DaxRichText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 70), wxRE_MULTILINE);
    m_transcript->RegisteFaceInfoHandler(m_faces.get());
    // The transcript is never edited: keeping an undo step per line written would grow without end.
    m_transcript->BeginSuppressUndo();
    m_input->RegisteFaceInfoHandler(m_faces.get());
    auto* faces = new wxButton(panel, wxID_ANY, _("Faces"));
    auto* picture = new wxButton(panel, wxID_ANY, _("Insert Picture"));
    auto* send = new wxButton(panel, wxID_OK, _("Send"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(faces, 0, wxRIGHT, 4);
    buttons->Add(picture, 0);
    if (!m_multiUser) {
        m_fileButton = new wxButton(panel, ID_SEND_FILE, _("Send File"));
        buttons->Add(m_fileButton, 0, wxLEFT, 4);
        m_fileButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            SendFile();
            KeysBackToInput();
        });
    }
    buttons->AddStretchSpacer();
    buttons->Add(send, 0);
    // The transcript's own bar could tell only where the view stands in the
    // lines held: the window's bar beside it counts the whole conversation.
    m_transcript->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_NEVER);
    m_bar = new ConversationScrollBar(panel, [this](ConversationScrollBar::Move move, int64_t place, bool done) {
        OnScrollBar(move, place, done);
    });
    m_body = new wxBoxSizer(wxHORIZONTAL);
    m_body->Add(m_transcript, 1, wxEXPAND);
    m_body->Add(m_bar, 0, wxEXPAND);
    if (m_multiUser) ShowMembers();
    auto* newLinesBelow = new wxButton(panel, wxID_ANY, _("New lines below"), wxDefaultPosition, wxDefaultSize,
                                       wxBU_EXACTFIT);
    m_follower = std::make_unique<TranscriptFollower>(m_transcript, newLinesBelow);
    m_text = std::make_unique<ChatTranscript>(*m_transcript, *m_follower,
                                              [this](const ChatLine& line) { WriteKeptLine(line); });
    // Lines held below for a reader further up go in once the reader is back.
    m_follower->SetOnReachedEnd([this] {
        if (m_text->HasWaiting()) ScheduleFlush();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_body, 1, wxEXPAND | wxALL, 4);
    sizer->Add(newLinesBelow, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 4);
    sizer->Add(m_input, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 4);
    panel->SetSizer(sizer);
    send->Bind(wxEVT_BUTTON, &DaxChatRoom::OnSend, this);
    faces->Bind(wxEVT_BUTTON, &DaxChatRoom::OnFaces, this);
    m_input->Bind(wxEVT_KEY_DOWN, &DaxChatRoom::OnInputKey, this);
    picture->Bind(wxEVT_BUTTON, &DaxChatRoom::OnPicture, this);
    Bind(wxEVT_SHOW, &DaxChatRoom::OnShow, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) ScheduleFlush();  // what came while hidden
    });
    m_flushTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FlushTranscriptInTurn(); }, m_flushTimer.GetId());
    // Whatever moves the view may bring it near an edge of the lines held.
    for (wxEventType type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_PAGEUP,
                             wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_THUMBTRACK})
        m_transcript->Bind(wxEventTypeTag<wxScrollWinEvent>(type), [this](wxScrollWinEvent& event) {
            event.Skip();
            QueueEdgeCheck();
        });
    m_transcript->Bind(wxEVT_MOUSEWHEEL, &DaxChatRoom::OnTranscriptWheel, this);
    // "N more lines" under a line cut for layout opens its whole text.
    m_transcript->Bind(wxEVT_TEXT_URL, [this](wxTextUrlEvent& event) {
        if (event.GetString() != glyphpad::WholeTextUrl()) return event.Skip();
        const ChatLine* line = m_text->LineAt(event.GetURLStart());
        if (!line) return;
        // A rich line was cut in its rich text: that is the text it opens, not its plain body.
        wxString text;
        const wxString messageXml = richline::MessageXmlOf(line->extension);
        if (messageXml.empty() || !DaxRichText::TextOfMessage(messageXml, &text)) text = line->text;
        WholeTextFrame::Open(this, HeaderOf(*line), text);
    });
    m_transcript->Bind(wxEVT_KEY_DOWN, &DaxChatRoom::OnTranscriptKey, this);
    m_follower->SetJumpToEnd([this] {
        if (!m_text->HasNewerInRecords()) return false;
        ShowNewestLines();
        return true;
    });
    if (m_multiUser) Join();
    AnnounceRoom(talEVT_CHATROOM_OPENED, m_roomId, m_multiUser);
}

DaxChatRoom::~DaxChatRoom() {
    AnnounceRoom(talEVT_CHATROOM_CLOSED, m_roomId, m_multiUser);
    if (m_multiUser) Leave();
    MessageManager::GetInstance()->ForgetRoom(this);
}

void DaxChatRoom::Join() {
    MessageManager::GetInstance()->JoinRoom(m_roomId, true);
}

void DaxChatRoom::Leave() {
    MessageManager::GetInstance()->JoinRoom(m_roomId, false);
}

bool DaxChatRoom::TakeOwnEcho(const ChatLine& line) {
    if (!m_multiUser || line.outgoing || line.sender != MessageManager::GetInstance()->GetNickIn(GetRoomId())) return false;
    const int pending = m_pendingEchoes.Index(line.text);
    if (pending == wxNOT_FOUND) return false;
    m_pendingEchoes.RemoveAt(static_cast<size_t>(pending));
    return true;
}

bool DaxChatRoom::AppendLine(const ChatLine& line) {
    if (TakeOwnEcho(line)) return false;
    // A flood must not grow the window: lines beyond the bounds live on in the records only.
    m_text->SetRecordsKept(RecordsKept());
    if (line.recordId == 0) CountNewRecord();  // the caller stores it (unread lines come stored)
    m_lastLineHeld = m_text->Add(line);
    if (!m_lastLineHeld) {
        m_follower->ShowNewLinesBelow();  // the reader is further up
        // The view stays; the conversation grew (a flood here costs no layout).
        if (m_counted) m_bar->SetPlace(m_bar->GetFirst(), m_bar->GetInView(), std::max(m_records, m_bar->GetTotal()));
        return true;
    }
    if (!IsShown()) {
        // Written only once shown; its pictures are asked for now, while the writer is there.
        const wxString messageXml = richline::MessageXmlOf(line.extension);
        if (!messageXml.empty() && DaxRichText::IsAcceptableMessage(messageXml))
            for (const wxString& md5 : DaxRichText::ListFaceMd5s(messageXml))
                DaxFaceLoader::GetInstance()->LoadPic(nullptr, md5, line.senderJid.empty() ? line.sender : line.senderJid);
    }
    ScheduleFlush();
    return true;
}

void DaxChatRoom::ScheduleFlush() {
    // A hidden window lays nothing out: its lines are written once it shows.
    if (m_flushQueued || m_flushTimer.IsRunning() || !IsShown()) return;
    // Each write lays the text out again: a lone line shows at once, a burst
    // is written at most every kFlushInterval with whatever came meanwhile.
    const auto since = std::chrono::steady_clock::now() - m_lastFlush;
    if (since >= kFlushInterval) {
        m_flushQueued = true;
        CallAfter([this] {
            m_flushQueued = false;
            FlushTranscriptInTurn();
        });
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kFlushInterval - since);
    m_flushTimer.StartOnce(std::max(1, static_cast<int>(wait.count())));
}

void DaxChatRoom::FlushTranscriptInTurn() {
    constexpr std::chrono::milliseconds kPass{2};
    if (std::chrono::steady_clock::now() - LastLongWriteEnd() < kPass) {
        m_flushTimer.StartOnce(static_cast<int>(kPass.count()));
        return;
    }
    FlushTranscript();
}

void DaxChatRoom::FlushTranscript() {
    m_flushTimer.Stop();
    if (!m_text->HasWaiting()) {
        if (m_readingOn) QueueEdgeCheck();
        m_readingOn = false;
        UpdateScrollBar();
        return;
    }
    m_lastFlush = std::chrono::steady_clock::now();
    const bool more = m_text->WriteTurn(m_toEndOnFlush);
    const auto end = std::chrono::steady_clock::now();
    if (end - m_lastFlush >= kLongWrite) LastLongWriteEnd() = end;
    UpdateScrollBar();
    if (more) {
        // The rest in the next turn, once the events waiting meanwhile are served.
        m_flushTimer.StartOnce(1);
        return;
    }
    m_toEndOnFlush = false;
    // Lines read back or forth are in: the view may still be near an edge.
    if (m_readingOn) QueueEdgeCheck();
    m_readingOn = false;
}

void DaxChatRoom::WriteKeptLine(const ChatLine& line) {
    WriteLine(HeaderOf(line), line.text, richline::MessageXmlOf(line.extension),
              line.senderJid.empty() ? line.sender : line.senderJid);
}

namespace {
/// A stored line as the window shows it.
ChatLine LineOfRecord(const MessageRecord& r) {
    ChatLine line;
    line.sender = r.sender;
    line.senderJid = r.sender;
    line.senderName = r.senderName;
    line.time = r.time;
    line.text = r.body;
    // Our rich text alone, within the bound it had on arrival: never a parse of what else was stored.
    richline::ReadBack rich = richline::ReadBackExtension(r.extension);
    line.extension.swap(rich.extension);
    line.richLeftOut = rich.leftOutChars;
    line.outgoing = r.outgoing;
    line.recordId = r.id;
    return line;
}
}  // namespace

std::vector<ChatLine> DaxChatRoom::LoadEarlierPage(int64_t before, size_t lines, size_t mostChars) const {
    // Read a few records at a time, newest first: a page of long lines is never loaded whole.
    constexpr int kReadAtOnce = 10;
    DaxRecordManager* records = DaxRecordManager::Find();
    std::vector<ChatLine> page;
    size_t chars = 0;
    while (page.size() < lines) {
        const std::vector<MessageRecord> read = before > 0 ? records->LoadRecordsBefore(m_roomId, before, kReadAtOnce)
                                                           : records->LoadRecords(m_roomId, kReadAtOnce);
        if (read.empty()) break;
        for (auto r = read.rbegin(); r != read.rend() && page.size() < lines; ++r) {
            chars += r->body.length() + r->extension.length();
            if (!page.empty() && chars > mostChars) {
                std::reverse(page.begin(), page.end());
                return page;
            }
            page.push_back(LineOfRecord(*r));
        }
        before = read.front().id;
    }
    std::reverse(page.begin(), page.end());
    return page;
}

size_t DaxChatRoom::ShowEarlierLines() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return 0;
    // Read back from the oldest record held: notices and lines never stored
    // are no records and must not shift the page.
    int64_t oldest = 0;
    for (const ChatLine& line : m_text->Lines())
        if (line.recordId > 0 && (oldest == 0 || line.recordId < oldest)) oldest = line.recordId;
    std::vector<ChatLine> earlier = LoadEarlierPage(oldest);
    const bool fromStart = earlier.empty() || IsFirstRecord(earlier.front().recordId);
    const size_t read = m_text->Prepend(std::move(earlier), fromStart);
    if (read == 0) return 0;
    WriteLinesRead();
    return read;
}

void DaxChatRoom::WriteLinesRead() {
    CountConversation();
    // The page and the line the reader was on show at once, the rest goes in below turn by turn.
    m_readingOn = true;
    FlushTranscript();
    MarkReadIfShown();
}

void DaxChatRoom::MarkReadIfShown() {
    if (!IsShown()) return;  // hidden, the user has not read them yet
    MarkHeldLinesRead();
    MsgUnreadManager::GetInstance()->CountUnreadLines();
}

std::vector<ChatLine> DaxChatRoom::LoadLaterPage(int64_t after, bool& more) const {
    constexpr int kReadAtOnce = 10;
    DaxRecordManager* records = DaxRecordManager::Find();
    std::vector<ChatLine> page;
    size_t chars = 0;
    more = false;
    while (true) {
        const std::vector<MessageRecord> read = records->LoadRecordsAfter(m_roomId, after, kReadAtOnce);
        if (read.empty()) return page;
        for (const MessageRecord& r : read) {
            chars += r.body.length() + r.extension.length();
            if (page.size() >= kEarlierPage || (!page.empty() && chars > kPageChars)) {
                more = true;
                return page;
            }
            page.push_back(LineOfRecord(r));
        }
        after = read.back().id;
    }
}

size_t DaxChatRoom::ShowLaterLines() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen() || !m_text->HasNewerInRecords()) return 0;
    int64_t newest = 0;
    for (const ChatLine& line : m_text->Lines()) newest = std::max(newest, line.recordId);
    bool more = false;
    std::vector<ChatLine> later = LoadLaterPage(newest, more);
    const size_t read = later.size();
    m_text->AppendLater(std::move(later), more);
    WriteLinesRead();
    return read;
}

void DaxChatRoom::ShowFirstLines() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return;
    bool more = false;
    std::vector<ChatLine> first = LoadLaterPage(0, more);
    if (first.empty()) return;
    m_text->Replace(std::move(first), more, true);
    WriteLinesRead();
}

void DaxChatRoom::ShowNewestLines() {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return;
    // One page, as the first page is: the lines above come back from the
    // records as the reader goes up, and the jump costs what Ctrl+Home does.
    std::vector<ChatLine> newest = LoadEarlierPage(0);
    const bool fromStart = newest.empty() || IsFirstRecord(newest.front().recordId);
    m_text->Replace(std::move(newest), false, fromStart);
    CountConversation();
    m_toEndOnFlush = true;
    FlushTranscript();
    m_follower->ScrollToEnd();
    MarkReadIfShown();
}

std::vector<ChatLine> DaxChatRoom::GetLinesInView() const {
    const std::pair<size_t, size_t> inView = m_text->LinesInView();
    return std::vector<ChatLine>(m_text->Lines().begin() + static_cast<std::ptrdiff_t>(inView.first),
                                 m_text->Lines().begin() + static_cast<std::ptrdiff_t>(inView.second));
}

void DaxChatRoom::OnTranscriptScrolled() {
    // While lines read wait to be written the view is not where it will be: checked once they are in.
    if (m_text->Lines().empty() || m_text->IsWritingForReader() || !IsShown()) return;
    UpdateScrollBar();
    int unitX = 0, unitY = 0;
    m_transcript->GetScrollPixelsPerUnit(&unitX, &unitY);
    const int top = m_transcript->GetViewStart().y * std::max(unitY, 1);
    const int height = m_transcript->GetClientSize().y;
    const int content = m_transcript->GetVirtualSize().y;
    // Within a page of an edge the next page is read, before the reader reaches it.
    if (top < height && ShowEarlierLines() > 0) return;
    if (top + 2 * height >= content && m_text->HasNewerInRecords()) ShowLaterLines();
}

bool DaxChatRoom::RecordsKept() {
    const DaxRecordManager* records = DaxRecordManager::Find();
    return records && records->IsOpen() && records->GetEnableHistory();
}

void DaxChatRoom::QueueEdgeCheck() {
    if (m_edgeCheckQueued) return;
    m_edgeCheckQueued = true;
    CallAfter([this] {
        m_edgeCheckQueued = false;
        OnTranscriptScrolled();
    });
}

namespace {
/// The scroll units of `pixels`, at least one.
int UnitsOf(const wxRichTextCtrl& transcript, int pixels) {
    int unitX = 0, unitY = 0;
    transcript.GetScrollPixelsPerUnit(&unitX, &unitY);
    unitY = std::max(unitY, 1);
    return std::max(1, (pixels + unitY - 1) / unitY);
}
}  // namespace

void DaxChatRoom::CountConversation() {
    DaxRecordManager* records = DaxRecordManager::Find();
    m_counted = false;
    if (!records || !records->IsOpen()) return;
    int64_t firstHeld = 0;
    for (const ChatLine& line : m_text->Lines())
        if (line.recordId > 0) {
            firstHeld = line.recordId;
            break;
        }
    m_records = records->CountRecords(m_roomId);
    m_heldFrom = firstHeld > 0 ? records->CountRecordsBefore(m_roomId, firstHeld) : 0;
    m_counted = true;
}

void DaxChatRoom::CountNewRecord() {
    if (!RecordsKept()) return;
    // Counted before the line is stored, then with it.
    if (!m_counted) CountConversation();
    if (m_counted) ++m_records;
}

void DaxChatRoom::UpdateScrollBar() {
    const std::vector<ChatLine>& lines = m_text->Lines();
    const std::pair<size_t, size_t> inView = m_text->LinesInView();
    // Counted in records; notices and lines not stored stand between them.
    int64_t recordsHeld = 0, recordsBefore = 0, recordsInView = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].recordId <= 0) continue;
        ++recordsHeld;
        recordsBefore += i < inView.first;
        recordsInView += i >= inView.first && i < inView.second;
    }
    if (recordsHeld == 0) {
        m_bar->SetPlace(static_cast<int64_t>(inView.first), static_cast<int64_t>(inView.second - inView.first),
                        static_cast<int64_t>(lines.size()));
        return;
    }
    const int64_t heldFrom = HeldFrom(recordsHeld);
    m_bar->SetPlace(heldFrom + recordsBefore, recordsInView, std::max(m_records, heldFrom + recordsHeld));
}

int64_t DaxChatRoom::HeldFrom(int64_t recordsHeld) {
    if (!m_counted) CountConversation();
    // Lines held up to the newest record stand at the conversation's end;
    // read back, from the place counted when they were read.
    return m_text->HasNewerInRecords() ? m_heldFrom : std::max<int64_t>(0, m_records - recordsHeld);
}

void DaxChatRoom::OnScrollBar(ConversationScrollBar::Move move, int64_t place, bool done) {
    using Move = ConversationScrollBar::Move;
    const int lineHeight = m_transcript->GetCharHeight();
    const int page = std::max(lineHeight, m_transcript->GetClientSize().y - lineHeight);
    switch (move) {
    case Move::LineUp: ScrollTranscript(-UnitsOf(*m_transcript, lineHeight)); return;
    case Move::LineDown: ScrollTranscript(UnitsOf(*m_transcript, lineHeight)); return;
    case Move::PageUp: ScrollTranscript(-UnitsOf(*m_transcript, page)); return;
    case Move::PageDown: ScrollTranscript(UnitsOf(*m_transcript, page)); return;
    case Move::Top:
        ShowFirstLines();
        m_transcript->Scroll(-1, 0);
        return;
    case Move::Bottom:
        if (m_text->HasNewerInRecords())
            ShowNewestLines();
        else
            m_follower->ScrollToEnd();
        return;
    case Move::Thumb: break;
    }
    // Within the lines held the view follows the thumb; elsewhere the lines
    // there are read once the thumb is let go.
    const std::vector<ChatLine>& lines = m_text->Lines();
    const int64_t recordsHeld =
        std::count_if(lines.begin(), lines.end(), [](const ChatLine& line) { return line.recordId > 0; });
    int64_t record = HeldFrom(recordsHeld);
    for (size_t i = 0; i < lines.size() && recordsHeld > 0; ++i) {
        if (lines[i].recordId <= 0) continue;
        if (record == place) {
            m_text->ShowLineAtTop(i);
            m_follower->OnUserScrolled();
            if (done) QueueEdgeCheck();
            UpdateScrollBar();
            return;
        }
        ++record;
    }
    if (done) ShowLinesFrom(place);
}

void DaxChatRoom::ShowLinesFrom(int64_t place) {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return;
    const std::vector<MessageRecord> at = records->LoadRecordsFrom(m_roomId, place, 1);
    if (at.empty()) return;
    bool more = false;
    std::vector<ChatLine> page = LoadLaterPage(at.front().id - 1, more);
    if (page.empty()) return;
    m_text->Replace(std::move(page), more, place == 0);
    WriteLinesRead();
}

bool DaxChatRoom::IsReading() const {
    return m_edgeCheckQueued || m_newestQueued || m_readingOn || m_text->IsWritingForReader() || m_flushQueued ||
           m_flushTimer.IsRunning();
}

void DaxChatRoom::ScrollTranscript(int units) {
    const int target = std::max(0, m_transcript->GetViewStart().y + units);
    m_transcript->Scroll(-1, target);
    m_follower->OnUserScrolled();
    QueueEdgeCheck();
}

void DaxChatRoom::OnTranscriptKey(wxKeyEvent& event) {
    // With Shift the keys select, as in any text.
    if (event.ShiftDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    const int lineHeight = m_transcript->GetCharHeight();
    const int page = std::max(lineHeight, m_transcript->GetClientSize().y - lineHeight);
    switch (event.GetKeyCode()) {
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        ScrollTranscript(-UnitsOf(*m_transcript, page));
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        ScrollTranscript(UnitsOf(*m_transcript, page));
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        ScrollTranscript(-UnitsOf(*m_transcript, lineHeight));
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        ScrollTranscript(UnitsOf(*m_transcript, lineHeight));
        return;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        if (!event.ControlDown()) break;
        ShowFirstLines();
        m_transcript->Scroll(-1, 0);
        return;
    default:
        break;
    }
    event.Skip();  // Ctrl+End: the follower takes the view to the end
    QueueEdgeCheck();  // whatever the control does with the key may move the view
}

void DaxChatRoom::OnTranscriptWheel(wxMouseEvent& event) {
    const int delta = std::max(1, event.GetWheelDelta());
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    m_wheelRotation += event.GetWheelRotation();
    const int notches = m_wheelRotation / delta;
    if (notches == 0) return;
    m_wheelRotation -= notches * delta;
    // Rotation away from the user (positive) moves towards older lines.
    ScrollTranscript(-notches * UnitsOf(*m_transcript, kWheelLines * m_transcript->GetCharHeight()));
}

void DaxChatRoom::WriteLine(const wxString& header, const wxString& text, const wxString& messageXml,
                            const wxString& senderJid) {
    WriteAtEnd(*m_transcript, header);
    // Read once: missing pictures are asked from the line's writer as the text names them.
    m_transcript->SetPictureSender(senderJid);
    const bool rich = !messageXml.empty() && m_transcript->FromXML(messageXml, false);
    m_transcript->SetPictureSender(wxString());
    // A line without our rich text is shown as it came, never parsed, its layout bounded as the rich one's.
    if (!rich) m_transcript->AppendPlain(text);
    WriteAtEnd(*m_transcript, "\n");
}

void DaxChatRoom::AppendMessage(const wxString& sender, const wxString& text) {
    ChatLine line;
    line.sender = sender;
    line.time = NowStamp();
    line.text = text;
    AppendNotice(line);
}

void DaxChatRoom::AppendOwnNotice(const wxString& text) {
    ChatLine line;
    line.sender = GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    line.senderName = _("Me");
    line.time = NowStamp();
    line.text = text;
    line.outgoing = true;
    AppendNotice(line);
}

void DaxChatRoom::AppendNotice(const ChatLine& line) {
    // Its place among the records: after the conversation's newest one.
    int64_t afterRecord = 0;
    DaxRecordManager* records = DaxRecordManager::Find();
    if (records && records->IsOpen()) afterRecord = records->NewestRecordId(m_roomId);
    m_text->SetRecordsKept(RecordsKept());
    m_lastLineHeld = m_text->AddNotice(line, afterRecord);
    if (!m_lastLineHeld) {
        m_follower->ShowNewLinesBelow();  // the reader is further up: it goes in on the way there
        return;
    }
    ScheduleFlush();
}

bool DaxChatRoom::IsFirstRecord(int64_t recordId) const {
    DaxRecordManager* records = DaxRecordManager::Find();
    return recordId > 0 && records && records->LoadRecordsBefore(m_roomId, recordId, 1).empty();
}

wxString DaxChatRoom::GetTranscript() {
    m_flushTimer.Stop();
    m_text->WriteAll(m_toEndOnFlush);
    m_toEndOnFlush = false;
    return m_transcript->GetValue();
}

bool DaxChatRoom::InsertFace(const wxString& faceKey) {
    return m_input->InsertFace(faceKey);
}

bool DaxChatRoom::InsertPicture(const wxString& path) {
    return !m_input->InsertPicture(path).empty();
}

void DaxChatRoom::OnFaces(wxCommandEvent&) {
    wxMenu menu;
    const wxArrayString keys = m_faces->GetFaceKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        auto* item = new wxMenuItem(&menu, wxID_HIGHEST + 1 + static_cast<int>(i), keys[i].BeforeLast('.'));
        wxBitmap face(m_faces->GetFacePath(keys[i]), wxBITMAP_TYPE_GIF);
        if (face.IsOk()) item->SetBitmap(face);
        menu.Append(item);
    }
    menu.Bind(wxEVT_MENU, [this, keys](wxCommandEvent& event) {
        const int index = event.GetId() - wxID_HIGHEST - 1;
        if (index >= 0 && static_cast<size_t>(index) < keys.size()) InsertFace(keys[static_cast<size_t>(index)]);
    });
    PopupMenu(&menu);
    // Typing goes on where the face went, not on the Faces button (a space
    // there would open the menu again and the letters would be lost).
    KeysBackToInput();
}

void DaxChatRoom::KeysBackToInput() {
    // The toolkit hands the keys back to the button that was clicked once its
    // menu or dialog is over: a space there would press it again.
    m_input->SetFocus();
}

void DaxChatRoom::OnPicture(wxCommandEvent&) {
    wxFileDialog dialog(this, _("Insert Picture"), wxEmptyString, wxEmptyString,
                        _("Pictures") + " (*.gif;*.png;*.jpg;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpeg;*.bmp",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK && !InsertPicture(dialog.GetPath()))
        wxMessageBox(_("This file is no picture that can be sent."), GetTitle(), wxOK | wxICON_WARNING, this);
    KeysBackToInput();
}

void DaxChatRoom::SetInput(const wxString& text) {
    m_input->SetValue(text);
}

void DaxChatRoom::AppendWriteMessage(const wxString& text, bool append) {
    if (append)
        m_input->AppendText(text);
    else
        m_input->SetValue(text);
}

wxString DaxChatRoom::GetInput() const {
    return m_input->GetValue();
}

void DaxChatRoom::DisEditableRoom(bool locked) {
    m_input->SetEditable(!locked);
}

bool DaxChatRoom::IsInputEditable() const {
    return m_input->IsEditable();
}

void DaxChatRoom::AddDepart2ChatRoom(const wxArrayString& departs) {
    for (const wxString& depart : departs) {
        m_invitedDeparts.Add(depart);
        AddUser2ChatRoom(GetDepartMembers(depart));
    }
}

void DaxChatRoom::AddGroup2ChatRoom(const wxArrayString& groups) {
    for (const wxString& group : groups) {
        m_invitedGroups.Add(group);
        AddUser2ChatRoom(GetGroupMembers(group));
    }
}

bool DaxChatRoom::SendInput() {
    const bool rich = m_input->GetRichTextObjectNum("animation") > 0;
    // The box shows what the user put in admitted (excess direction controls
    // as codes, long runs of marks folded); the line goes out and is stored
    // as it was put in, and every window that shows it admits it again.
    const wxString text = WithoutTrailingLineEnds(m_input->AsEntered(rich ? PlainBody(*m_input) : m_input->GetValue()));
    if (!rich && text.Strip(wxString::both).empty()) return false;
    MessageManager* messages = MessageManager::GetInstance();
    wxString extension;
    wxString messageXml;
    if (rich) {
        messageXml = m_input->ToXML();
        extension = richline::MakeExtension(messageXml);
        // Only pictures sent to this conversation are served to it, asked for at once.
        for (const wxString& md5 : m_input->GetPictureMd5s()) DaxFaceLoader::GetInstance()->NoteSentPicture(md5, m_roomId);
    }
    // A stanza beyond the server's limit would end the stream and never reach anyone:
    // the line stays in the box, and nothing is shown or stored as sent.
    const size_t bytes = MessageManager::LineBytes(m_roomId, m_multiUser, text, extension);
    if (const size_t limit = chatkernel::StanzaLimit(); bytes > limit) {
        AppendMessage(wxEmptyString,
                      wxString::Format(_("This line was not sent: it takes %s, and the server takes at most %s "
                                         "in one message. It is still in the box below: shorten it or send it in "
                                         "parts."),
                                       wxFileName::GetHumanReadableSize(wxULongLong(bytes)),
                                       wxFileName::GetHumanReadableSize(wxULongLong(limit))));
        return false;
    }
    if (!messages->SendToRoom(m_roomId, m_multiUser, text, extension)) {
        AppendMessage(wxEmptyString, _("This line was not sent: there is no connection to the server. It is still "
                                       "in the box below."));
        return false;
    }
    if (m_multiUser) m_pendingEchoes.Add(text);
    // The own line goes in at the conversation's end: a window that read back goes there first.
    if (m_text->HasNewerInRecords()) ShowNewestLines();
    ChatLine line;
    line.sender = m_multiUser ? messages->GetNickIn(GetRoomId()) : GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid());
    line.senderName = _("Me");
    line.time = NowStamp();
    line.text = text;
    line.extension = extension;
    line.outgoing = true;
    line.sendingId = messages->LastLineId();  // pending until the server has it
    // The own line goes after what came before it, and the view with it: it is what the user looks for.
    m_text->SetRecordsKept(RecordsKept());
    CountNewRecord();
    int64_t recordId = 0;
    if (m_text->Add(line)) {
        m_toEndOnFlush = true;
        FlushTranscript();
        recordId = messages->RecordLine(*this, line, false);
        if (ChatLine* own = m_text->Newest()) own->recordId = recordId;
    } else {
        // Past the bounds below a reader: it went to the records, the window goes to the end with it.
        recordId = messages->RecordLine(*this, line, false);
        ShowNewestLines();
    }
    TellIfNotKept(recordId);
    m_input->Clear();
    return true;
}

void DaxChatRoom::TellIfNotKept(int64_t recordId) {
    DaxRecordManager* records = DaxRecordManager::Find();
    if (records && !records->GetEnableHistory()) return;  // the user keeps no history
    wxWeakRef<DaxChatRoom> self(this);
    auto tell = [self](bool kept) {
        if (kept || !self) return;
        const DaxRecordManager* now = DaxRecordManager::Find();
        const wxString why = now ? DescribeStoreFault(now->Fault()) : wxString();
        self->AppendMessage(wxEmptyString,
                            why.empty() ? wxString(_("This line was sent, but it could not be kept in your records."))
                                        : wxString::Format(_("This line was sent, but it could not be kept in your "
                                                             "records: %s."),
                                                           why));
    };
    if (!records || recordId == 0) {
        tell(false);
        return;
    }
    // Kept once its batch is committed.
    records->AfterCommit(tell);
}

void DaxChatRoom::ShowRoom() {
    // However it opens (the tree, the unread button, the tray, Join), what
    // the user types next is the next line: the transcript takes no keys.
    // A window already open keeps its focus: lines arriving raise it again
    // and again, and each focus change is a round trip to the X server.
    const bool opening = !IsShown() || IsIconized();
    if (IsIconized()) Iconize(false);
    Show();
    Raise();
    if (opening) FocusInput();
}

void DaxChatRoom::FocusInput() {
    m_input->SetFocus();
    // The click or key that opened the window is still being served, and its
    // window may take the focus back: once it is done, the input box takes it.
    CallAfter([this] {
        Raise();
        m_input->SetFocus();
    });
}

size_t DaxChatRoom::LoadUnreadLines(int limit) {
    if (!m_text->Lines().empty()) return 0;  // the window holds the conversation already
    DaxRecordManager* records = DaxRecordManager::Find();
    if (!records || !records->IsOpen()) return 0;
    // The conversation's newest lines in order, as a window opened on the
    // records shows them: the unread ones alone would leave out the read
    // lines between and after them. Older unread lines stay unread (and
    // are not marked read) until the user reads them back.
    std::vector<ChatLine> newest =
        LoadEarlierPage(0, std::min(static_cast<size_t>(std::max(limit, 1)), kMaxLines), kMaxKeptChars);
    const size_t loaded = newest.size();
    const int64_t oldest = newest.empty() ? 0 : newest.front().recordId;
    m_text->Replace(std::move(newest), false, oldest == 0 || IsFirstRecord(oldest));
    CountConversation();
    // Written once shown, and the view with them to the newest line.
    m_toEndOnFlush = true;
    ScheduleFlush();
    return loaded;
}

void DaxChatRoom::NoteStoredLine(int64_t recordId) {
    // The line went in last; the records of lines the cap pushed out stay unread.
    if (!m_lastLineHeld) return;  // it is read forward from the records
    ChatLine* newest = m_text->Newest();
    if (recordId > 0 && newest && newest->recordId == 0) newest->recordId = recordId;
}

bool DaxChatRoom::NoteLineDelivered(const wxString& id) {
    return m_text->MarkDelivered(id);
}

void DaxChatRoom::MarkHeldLinesRead() {
    std::vector<int64_t> held;
    held.reserve(m_text->Lines().size());
    for (const ChatLine& line : m_text->Lines())
        if (line.recordId > 0) held.push_back(line.recordId);
    if (held.empty()) return;
    DaxRecordManager::GetInstance()->MarkLinesRead(m_roomId, held);
}

void DaxChatRoom::CloseRoom() {
    Destroy();
    MessageManager::GetInstance()->ForgetRoom(this);
}

void DaxChatRoom::SetMutlChatRoom(const wxString& roomId) {
    if (roomId.empty() || m_multiUser) return;
    MessageManager::GetInstance()->ForgetRoom(this);
    m_roomId = MessageManager::RoomKey(roomId, true);
    m_multiUser = true;
    SetTitle(roomId);
    MessageManager::GetInstance()->AdoptRoom(this);
    ShowMembers();
    Join();
}

int DaxChatRoom::AddUser2ChatRoom(const wxArrayString& jids) {
    if (!m_multiUser) return 0;
    const wxString me = DaxJabberJob::GetInstance()->GetMyJid();
    int sent = 0;
    for (const wxString& jid : jids) {
        if (jid.empty() || IsEqualJid(jid, me) || m_invited.Index(GetJidWithoutResource(jid)) != wxNOT_FOUND) continue;
        if (MessageManager::GetInstance()->Invite(m_roomId, GetJidWithoutResource(jid))) ++sent;
        m_invited.Add(GetJidWithoutResource(jid));
    }
    return sent;
}

void DaxChatRoom::OnSend(wxCommandEvent&) {
    SendInput();
    KeysBackToInput();
}

void DaxChatRoom::OnShow(wxShowEvent& event) {
    event.Skip();
    // GTK may report an earlier show once the window maps, after it was hidden again.
    if (!event.IsShown() || !IsShown()) return;
    // Shown: the lines it holds are read; the waiting entry and its toaster
    // have done their work.
    MarkHeldLinesRead();
    MsgUnreadManager::GetInstance()->ConversationRead(m_roomId);
    DaxTaskBarManager::GetInstance()->StopFlashTask(m_roomId, m_multiUser ? 4 : 0, wxEmptyString);
    qTipFrmManager::GetInstance()->UnRegister(m_roomId);
    // A window opened on a conversation with nothing new (after a restart)
    // shows where it left off: its newest page.
    if (m_text->Lines().empty() && !m_newestQueued) {
        m_newestQueued = true;
        CallAfter([this] {
            m_newestQueued = false;
            if (m_text->Lines().empty() && IsShown()) ShowNewestLines();
        });
    }
}

bool DaxChatRoom::SendFile() {
    if (m_multiUser) return false;  // files go to one peer
    wxFileDialog dialog(this, _("Send a file"), wxEmptyString, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return false;
    return FileTransferManager::GetInstance()->SendFile(m_roomId, dialog.GetPath());
}

bool DaxChatRoom::BeginAudio() {
    if (m_multiUser) {
        // A group's audio conference is opened by the server; the client has
        // no request that asks for one.
        wxLogMessage("audio for the group room %s not started: no audio conference can be asked for", m_roomId);
        return false;
    }
    return bmPhoneControlCenter::GetInstance()->CallUser(m_roomId);
}

bool DaxChatRoom::BeginVideo() {
    if (m_multiUser) return false;  // a video call has one peer
    const wxString number = GetUserSimpleInfo(m_roomId).GetVoipPhone();
    if (number.empty()) {
        wxLogWarning("video call to %s not placed: no VoIP number known", m_roomId);
        return false;
    }
    return VideoManager::SendAudioSoft(m_roomId, number);
}

bool DaxChatRoom::BeginVideoConference() {
    wxArrayString users = m_invited;
    if (!m_multiUser) users = wxArrayString(1, m_roomId);
    return !VideoUnit::GetInstance()
                ->CreateAutoVideoRoom(users, m_invitedGroups, m_invitedDeparts, wxEmptyString)
                .empty();
}

bool DaxChatRoom::BeginNetFax() {
    return DaxNetFaxSelectDlg::GetNetFaxSelect() != nullptr;
}

void DaxChatRoom::SetMyUserInfo(const wxString& user, const wxString& nick) {
    SubjectTalkFrame::GetInstance()->SetUser(user, nick);
}

void DaxChatRoom::LoadSeatHeadUrl(const wxString& address) { SubjectTalkFrame::GetInstance()->LoadSeatHead(address); }

void DaxChatRoom::LoadWelcomeUrl(const wxString& address) { SubjectTalkFrame::GetInstance()->LoadWelcome(address); }

void DaxChatRoom::ShowFrame(wxFrame* frame) {
    if (!frame) return;
    if (frame->IsIconized()) frame->Iconize(false);
    frame->Show();
    frame->Raise();
}

void DaxChatRoom::ShowMembers() {
    if (m_members) {
        m_members->SetRoom(m_roomId);
        return;
    }
    m_members = new RoomMemberList(m_transcript->GetParent(), m_roomId);
    m_body->Add(m_members, 0, wxEXPAND | wxLEFT, 4);
    if (m_fileButton) m_fileButton->Hide();  // files go to one peer
    m_transcript->GetParent()->Layout();
}

void DaxChatRoom::OnInputKey(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    if (event.ShiftDown() || event.ControlDown()) {
        m_input->WriteText("\n");  // a new line inside the message
        return;
    }
    SendInput();
}
