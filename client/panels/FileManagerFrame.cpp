/*
 * Shows received files as list rows and downloads, opens or deletes them. The constructor builds
 * the controls and asks for the stored records, whose answer fills the list; each row carries a
 * heap-allocated FileGaugeInfo as its item data, which RemoveRow frees. StartDownload hands that
 * object to the transfer manager, and progress comes back through it to the OnGauge methods. These
 * find the row again by stream id, since row numbers shift when rows are deleted. A row's state
 * decides what may be done with it and which button is enabled.
 */
#include "FileManagerFrame.h"

#include <atomic>

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/thread.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CloseTips.h"
#include "DaxFileComeSearchCondition.h"
#include "DaxJabberJob.h"
#include "DaxNormalPromptDlg.h"
#include "DaxRecordManager.h"
#include "DaxSkinResource.h"
#include "DaxUserSimpleInfo.h"
#include "DaxWindowManager.h"
#include "DoOpenFile.h"
#include "DownloadNames.h"
#include "FileTransferManager.h"
#include "GaugeManager.h"
#include "OfflineFile.h"
#include "QBitmapButton.h"
#include "ResumeFileManager.h"
#include "SkinButtonImages.h"
#include "SkinWindowEngine.h"
#include "SystemConfigManage.h"

namespace {
std::atomic<FileManagerFrame*> g_instance{nullptr};
wxMutex g_creation;
const int kRecordLimit = 50;
// The order must match the columns array in CreateControls, since SetItem addresses cells by these
// numbers.
enum Column { COL_NAME = 0, COL_SENDER, COL_LOCATION, COL_TIME, COL_PROGRESS };

wxString OwnBareJid() { return GetJidWithoutResource(DaxJabberJob::GetInstance()->GetMyJid()); }

bool Ask(wxWindow* parent, const wxString& text) {
    wxMessageDialog ask(parent, text, _("Warning:"), wxYES_NO | wxICON_INFORMATION);
    return ask.ShowModal() == wxID_YES;
}
}  // namespace

FileManagerFrame::FileManagerFrame()
    : wxFrame(nullptr, wxID_ANY, _("File manager"), wxDefaultPosition, wxSize(750, 450),
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxRESIZE_BORDER | wxCLIP_CHILDREN) {
    // The frame itself is the key of its searches, so it is registered before LoadRecords searches
    // under it, and the destructor takes it out again. CreateControls must also come before
    // LoadRecords, because OnRecordsLoaded inserts into m_list.
    DaxRecordManager::GetInstance()->RegistAsyncSessionKey(this);
    CreateControls();
    LoadRecords();
    DaxWindowManager::Get()->Register(this);
    SkinWindowEngine::Get()->Attach(this, "FileManage_Frame", 2, 0);
    const wxColour background = DaxSkinResource::GetInstance()->GetColour("filemanager_background_colour");
    if (background.IsOk()) m_panel->SetBackgroundColour(background);
    Bind(wxEVT_BUTTON, &FileManagerFrame::OnDownload, this, ID_DOWNLOAD);
    Bind(wxEVT_BUTTON, &FileManagerFrame::OnOpen, this, ID_OPEN);
    Bind(wxEVT_LIST_ITEM_SELECTED, &FileManagerFrame::OnSelectionChanged, this, ID_LIST);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &FileManagerFrame::OnSelectionChanged, this, ID_LIST);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &FileManagerFrame::OnItemActivated, this, ID_LIST);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &FileManagerFrame::OnItemRightClick, this, ID_LIST);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteSelected(); }, ID_DELETE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { DeleteAll(); }, ID_DELETE_ALL);
    Bind(wxEVT_CLOSE_WINDOW, &FileManagerFrame::OnClose, this);
    Bind(wxEVT_SIZE, &FileManagerFrame::OnSize, this);
}

// RemoveRow takes out row 0 each time, so the loop ends with an empty list. It has to run while
// the list still exists, because wxListCtrl does not free the objects behind its item data.
FileManagerFrame::~FileManagerFrame() {
    g_instance = nullptr;
    // Every transfer still running for a row is stopped.
    while (m_list && m_list->GetItemCount() > 0) RemoveRow(0);
    DaxWindowManager::Get()->UnRegister(this);
    if (DaxRecordManager* store = DaxRecordManager::Find()) store->UnRegistAsyncSessionKey(this);
}

// The first test avoids the lock once a frame exists. The second, under the lock, is needed
// because two callers may both have read null: the one that waits then finds the frame the other
// made.
FileManagerFrame* FileManagerFrame::GetInstance() {
    if (FileManagerFrame* open = g_instance) return open;
    wxMutexLocker lock(g_creation);
    if (!g_instance) g_instance = new FileManagerFrame;
    return g_instance;
}

FileManagerFrame* FileManagerFrame::Find() { return g_instance; }

void FileManagerFrame::CreateControls() {
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(750, 450), wxTAB_TRAVERSAL);
    m_list = new wxListCtrl(m_panel, ID_LIST, wxPoint(10, 15), wxSize(725, 360), wxLC_REPORT | wxLC_HRULES);
    m_download = MakeButton(ID_DOWNLOAD, "filemanager_download", _("DownLoad"), wxPoint(580, 390));
    m_open = MakeButton(ID_OPEN, "filemanager_open", _("Open"), wxPoint(665, 390));
    wxFont font = GetFont();
    font.SetPointSize(10);
    m_list->SetFont(font);
    const struct {
        const char* header;
        int width;
    } columns[] = {{"filename", 150}, {"sender", 90}, {"Save Location", 230}, {"send time", 130}, {"progress", 120}};
    int index = 0;
    for (const auto& c : columns) m_list->InsertColumn(index++, wxGetTranslation(c.header), wxLIST_FORMAT_CENTRE, c.width);
    m_download->Disable();
    m_open->Disable();
    SetMinSize(wxSize(750, 450));
}

// Without a usable normal picture in the skin, a text button of 70 by 25 is made; otherwise the
// button takes the picture's size and the label becomes its tooltip. Both kinds get the same id,
// which the handlers are bound by.
wxWindow* FileManagerFrame::MakeButton(int id, const wxString& skinFamily, const wxString& label, const wxPoint& at) {
    const wxBitmap normal = DaxSkinResource::GetInstance()->GetBitmap(skinFamily + "_normal");
    if (!normal.IsOk()) return new wxButton(m_panel, id, label, at, wxSize(70, 25));
    auto* button = new QBitmapButton(m_panel, id, normal, at, normal.GetSize(), 0, wxDefaultValidator, "button");
    SetSkinButtonImages(button, skinFamily + "_normal", skinFamily + "_hover", skinFamily + "_pressed",
                        skinFamily + "_disable");
    button->SetToolTip(label);
    return button;
}

void FileManagerFrame::LoadRecords() {
    DaxFileComeSearchCondition condition;
    condition.SearchAllFileComeRecord(OwnBareJid(), kRecordLimit);
    DaxRecordManager::GetInstance()->SearchFileComeAsync(
        this, condition, [this](std::vector<FileComeRecord> records) { OnRecordsLoaded(std::move(records)); });
}

// Each record is appended as the last row. The list stores the info pointer only as a number, so a
// row must go through RemoveRow; deleting the list item alone would leak the info. The progress
// cell stays blank until a download is started.
void FileManagerFrame::OnRecordsLoaded(std::vector<FileComeRecord> records) {
    for (const FileComeRecord& record : records) {
        const long row = m_list->InsertItem(m_list->GetItemCount(), record.GetFileName());
        auto* info = new FileGaugeInfo(this, record.GetFileStream(), record.GetFileName(), record.GetFilePath(),
                                       record.downloaded ? FileGaugeInfo::DOWNLOADED : FileGaugeInfo::NOT_DOWNLOADED);
        m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(info));
        m_list->SetItem(row, COL_SENDER, SenderDisplayName(record.sender));
        m_list->SetItem(row, COL_LOCATION, record.GetFilePath());
        m_list->SetItem(row, COL_TIME, wxDateTime(static_cast<time_t>(record.time)).Format("%c"));
    }
}

wxString FileManagerFrame::SenderDisplayName(const wxString& jid) {
    const wxString nick = GetUserSimpleInfo(jid).GetNick();
    return nick.empty() ? jid : nick;
}

// Null for a row out of range and for one whose data has been set to 0, so callers test the result
// before using it.
FileGaugeInfo* FileManagerFrame::RowInfo(long row) const {
    if (row < 0 || row >= m_list->GetItemCount()) return nullptr;
    return reinterpret_cast<FileGaugeInfo*>(m_list->GetItemData(row));
}

long FileManagerFrame::FindRowByStream(const wxString& streamId) const {
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (FileGaugeInfo* info = RowInfo(row); info && info->GetStreamId().CmpNoCase(streamId) == 0) return row;
    return -1;
}

// Rows come back in ascending order, which DeleteRows relies on.
std::vector<long> FileManagerFrame::SelectedRows() const {
    std::vector<long> rows;
    for (long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = m_list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

// Both buttons are switched off first, then a single selected row may enable one: NOT_DOWNLOADED
// enables download, DOWNLOADED enables open, and RUNNING leaves both off. With no selection, or
// two rows or more, both stay off.
void FileManagerFrame::UpdateButtons() {
    m_download->Disable();
    m_open->Disable();
    const std::vector<long> rows = SelectedRows();
    if (rows.size() != 1) return;
    const FileGaugeInfo* info = RowInfo(rows.front());
    if (!info) return;
    m_download->Enable(info->GetState() == FileGaugeInfo::NOT_DOWNLOADED);
    m_open->Enable(info->GetState() == FileGaugeInfo::DOWNLOADED);
}

wxString FileManagerFrame::DownloadPathOf(const FileGaugeInfo& info) const {
    return wxFileName(GetDownFilePath(), info.GetFileName()).GetFullPath();
}

// A stream that already has a transfer is not started again; the call then only refreshes the
// buttons.
void FileManagerFrame::StartDownload(long row) {
    FileGaugeInfo* info = RowInfo(row);
    if (!info) return;
    FileTransferManager* transfers = FileTransferManager::GetInstance();
    if (!transfers->GetTransferFromSession(info->GetStreamId())) {
        const bool newService = SystemConfigManage::GetInstance()->IsNewVersion();
        SettleResume(info->GetStreamId(), newService);
        GaugeManager::GetInstance()->Register(info->GetStreamId(), info);
        // State and text are set before PreDownLoad because a Fail from within it sets
        // NOT_DOWNLOADED and writes the failure text. Setting them afterwards would overwrite both
        // and leave a failed row RUNNING.
        info->SetState(FileGaugeInfo::RUNNING);
        m_list->SetItem(row, COL_PROGRESS, _("Waitting..."));
        // A download that cannot start reports Fail to the row at once.
        transfers->PreDownLoad(info->GetStreamId(), info);

        OfflineFile request;
        request.from = OwnBareJid();
        request.to = DaxJabberJob::GetInstance()->GetServername();
        request.streamId = info->GetStreamId();
        request.fileName = info->GetFileName();
        if (newService) request.version = "1";
        request.Send();
    }
    UpdateButtons();
}

void FileManagerFrame::SettleResume(const wxString& streamId, bool newService) {
    // A part kept in another folder or lost is forgotten by the lookup itself.
    DaxResumeFile resume;
    const wxString part =
        ResumeFileManager::GetInstance()->GetResumeFileByStreameId(streamId, GetDownFilePath(), &resume);
    if (part.empty()) return;
    // An older file service cannot continue a part, nor is there anything to
    // continue in an empty one; otherwise the user chooses.
    const bool empty = wxFileName::GetSize(part) == 0;
    // The tests run left to right, so the prompt appears only for a new service and a part that is
    // not empty. With a part of 4096 bytes and a new service, any answer but OK keeps the part and
    // returns, while OK goes on to delete it. With an older service, or a part of 0 bytes, the
    // deletion follows without a question.
    if (newService && !empty && DaxNormalPromptDlg::GetFileTransferRecvPrompt() != wxID_OK) return;
    wxRemoveFile(part);
    // The empty file reserved beside the part goes with it; a filled one is never touched.
    if (wxFileName::FileExists(resume.filePath) && wxFileName::GetSize(resume.filePath) == 0)
        wxRemoveFile(resume.filePath);
    ResumeFileManager::GetInstance()->DeleteResumeFile(streamId);
}

void FileManagerFrame::OpenFile(long row) {
    const FileGaugeInfo* info = RowInfo(row);
    if (!info) return;
    DoOpenFile(info->GetSavedPath().empty() ? DownloadPathOf(*info) : info->GetSavedPath(), nullptr);
}

void FileManagerFrame::SetProgressText(const wxString& streamId, const wxString& text) {
    const long row = FindRowByStream(streamId);
    if (row >= 0) m_list->SetItem(row, COL_PROGRESS, text);
}

void FileManagerFrame::OnGaugeRange(const wxString& streamId, int64_t) { SetProgressText(streamId, "0%"); }

// The total comes from the row, where SetRange stored it; before SetRange has run it is 0.
void FileManagerFrame::OnGaugeValue(const wxString& streamId, int64_t done) {
    const long row = FindRowByStream(streamId);
    if (row < 0) return;
    m_list->SetItem(row, COL_PROGRESS, wxString::Format("%d%%", chatkernel::DownloadPercent(done, RowInfo(row)->GetTotal())));
}

// The row has already set itself to DOWNLOADED, so UpdateButtons can enable open if it is the one
// selected. An empty path is replaced by the download folder joined with the file name, and the
// path kept in the row is the one OpenFile uses later.
void FileManagerFrame::OnGaugeSucceed(const wxString& streamId, const wxString& savedPath) {
    const long row = FindRowByStream(streamId);
    if (row < 0) return;
    FileGaugeInfo* info = RowInfo(row);
    m_list->SetItem(row, COL_PROGRESS, _("Succeed"));
    // The engine has marked the record downloaded with this path.
    info->SetSavedPath(savedPath.empty() ? DownloadPathOf(*info) : savedPath);
    m_list->SetItem(row, COL_LOCATION, info->GetSavedPath());
    UpdateButtons();
}

void FileManagerFrame::OnGaugeSavePath(const wxString& streamId, const wxString& savedPath) {
    const long row = FindRowByStream(streamId);
    if (row < 0) return;
    m_list->SetItem(row, COL_LOCATION, savedPath);
    RowInfo(row)->SetSavedPath(savedPath);
}

// The row is NOT_DOWNLOADED again by now, so UpdateButtons can offer the download once more when
// it is the one selected.
void FileManagerFrame::OnGaugeFailed(const wxString& streamId, const wxString& reason) {
    SetProgressText(streamId, reason.empty() ? _("Failed") : _("Failed") + ": " + reason);
    UpdateButtons();
}

void FileManagerFrame::OnGaugeStopped(const wxString&, int) { UpdateButtons(); }

// The transfer was given a pointer to the info, so it is stopped and the gauge unregistered before
// the info is deleted. The item data is set to 0 first, so that RowInfo returns null and not a
// freed pointer. A row without an info is still taken off the list.
void FileManagerFrame::RemoveRow(long row) {
    if (FileGaugeInfo* info = RowInfo(row)) {
        FileTransferManager::GetInstance()->StopTrans(info->GetStreamId());
        GaugeManager::GetInstance()->UnRegister(info->GetStreamId());
        m_list->SetItemPtrData(row, 0);
        info->ClearHandler();
        delete info;
    }
    m_list->DeleteItem(row);
}

// Expects ascending rows, as each removal shifts the later ones up by one. With rows 1, 3 and 4,
// removing row 1 turns 3 into 2; if the user keeps that one, removed stays at 1 and 4 becomes 3.
void FileManagerFrame::DeleteRows(std::vector<long> rows) {
    const wxString owner = OwnBareJid();
    long removed = 0;
    for (long original : rows) {
        const long row = original - removed;  // rows below a removed one moved up
        FileGaugeInfo* info = RowInfo(row);
        if (!info) continue;
        if (info->GetState() == FileGaugeInfo::RUNNING) {
            wxString text = _("The file named 'FILEMGR_FILENAME' is transfering,do you want to cancel?");
            text.Replace("FILEMGR_FILENAME", info->GetFileName());
            if (!Ask(this, text)) continue;
        }
        // The stored record is deleted along with the row; otherwise the file could come back the
        // next time the records are loaded.
        DaxFileComeSearchCondition condition;
        condition.DeleteFileComeRecord(owner, info->GetStreamId());
        DaxRecordManager::GetInstance()->Execute(condition);
        RemoveRow(row);
        ++removed;
    }
    UpdateButtons();
}

void FileManagerFrame::DeleteSelected() { DeleteRows(SelectedRows()); }

void FileManagerFrame::DeleteAll() {
    std::vector<long> rows;
    for (long row = 0; row < m_list->GetItemCount(); ++row) rows.push_back(row);
    DeleteRows(rows);
}

void FileManagerFrame::OnDownload(wxCommandEvent&) {
    for (long row : SelectedRows())
        if (FileGaugeInfo* info = RowInfo(row); info && info->GetState() == FileGaugeInfo::NOT_DOWNLOADED)
            StartDownload(row);
    UpdateButtons();
}

void FileManagerFrame::OnOpen(wxCommandEvent&) {
    for (long row : SelectedRows())
        if (FileGaugeInfo* info = RowInfo(row); info && info->GetState() == FileGaugeInfo::DOWNLOADED) OpenFile(row);
}

void FileManagerFrame::OnSelectionChanged(wxListEvent& event) {
    UpdateButtons();
    event.Skip();
}

// Activating a row downloads or opens it by its state, and a running row is left alone.
// StartDownload ends in UpdateButtons, so the button settings made before it last only until then.
void FileManagerFrame::OnItemActivated(wxListEvent& event) {
    const long row = event.GetIndex();
    const FileGaugeInfo* info = RowInfo(row);
    if (!info) return;
    if (info->GetState() == FileGaugeInfo::NOT_DOWNLOADED) {
        m_download->Enable();
        m_open->Disable();
        StartDownload(row);
    } else if (info->GetState() == FileGaugeInfo::DOWNLOADED) {
        m_download->Disable();
        m_open->Enable();
        OpenFile(row);
    }
}

void FileManagerFrame::OnItemRightClick(wxListEvent&) {
    wxMenu menu;
    menu.Append(ID_DELETE, _("Delete"));
    menu.Append(ID_DELETE_ALL, _("Delete All"));
    menu.Enable(ID_DELETE, !SelectedRows().empty());
    menu.Enable(ID_DELETE_ALL, m_list->GetItemCount() > 0);
    m_rowMenu.Clear();
    m_rowMenu.CoverWithWXMenu(&menu);
    // The pick comes back to the frame as a menu command.
    m_rowMenu.Popup(wxGetMousePosition(), this);
}

// The question is asked only when a row is running, GetTipWhenCloseOther() returns true and the
// close can be vetoed. Without a Yes the event is vetoed and the frame stays; in the other cases
// the destructor stops what is still running.
void FileManagerFrame::OnClose(wxCloseEvent& event) {
    bool running = false;
    for (long row = 0; row < m_list->GetItemCount() && !running; ++row)
        running = RowInfo(row) && RowInfo(row)->GetState() == FileGaugeInfo::RUNNING;
    if (running && GetTipWhenCloseOther() && event.CanVeto() &&
        !Ask(this, _("There are some files be transfering,do you want to cancel?"))) {
        event.Veto();
        return;
    }
    g_instance = nullptr;  // a request before the deletion makes a new frame
    Destroy();
}

// The offsets repeat the layout of CreateControls: at 750 by 450 the list is 725 by 360, the
// download button sits at 580, 390 and the open button at 665, 390. A change to one place needs
// the same change in the other.
void FileManagerFrame::OnSize(wxSizeEvent&) {
    const wxSize size = GetSize();
    if (!m_panel) return;
    m_panel->SetSize(0, 0, size.x, size.y);
    m_list->SetSize(10, 15, size.x - 25, size.y - 90);
    m_download->Move(size.x - 170, size.y - 60);
    m_open->Move(size.x - 85, size.y - 60);
}
