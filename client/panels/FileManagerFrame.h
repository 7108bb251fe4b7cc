#pragma once
// The file-transfer manager window: the files other users sent, fetched,
// opened and deleted here, with each download's progress.
#include <memory>
#include <vector>

#include <wx/frame.h>

#include "FileGaugeInfo.h"
#include "wxFlatMenu.h"

class wxListCtrl;
class wxListEvent;
class wxPanel;
struct FileComeRecord;

/// The one file manager. Closing it destroys it (and stops its downloads);
/// the next GetInstance makes a fresh one and loads the records again.
class FileManagerFrame : public wxFrame, public FileGroupHandlerBase {
public:
    enum { ID_DOWNLOAD = 10101, ID_OPEN = 10102, ID_LIST = 10103, ID_DELETE = 8100, ID_DELETE_ALL = 8101 };

    static FileManagerFrame* GetInstance();
    /// The open window, or null (never creates one).
    static FileManagerFrame* Find();
    ~FileManagerFrame() override;

    wxListCtrl* GetList() const { return m_list; }
    /// Skinned picture buttons, or plain buttons when the skin has no pictures.
    wxWindow* GetDownloadButton() const { return m_download; }
    wxWindow* GetOpenButton() const { return m_open; }
    wxFlatMenu& GetRowMenu() { return m_rowMenu; }
    /// The row of `streamId` (compared without case), or -1.
    long FindRowByStream(const wxString& streamId) const;
    FileGaugeInfo* RowInfo(long row) const;

    // FileGroupHandlerBase
    void OnGaugeRange(const wxString& streamId, int64_t total) override;
    void OnGaugeValue(const wxString& streamId, int64_t done) override;
    void OnGaugeSucceed(const wxString& streamId, const wxString& savedPath) override;
    void OnGaugeSavePath(const wxString& streamId, const wxString& savedPath) override;
    void OnGaugeFailed(const wxString& streamId, const wxString& reason) override;
    void OnGaugeStopped(const wxString& streamId, int reason) override;

    void StartDownload(long row);
    void OpenFile(long row);
    void DeleteSelected();
    void DeleteAll();
    /// The sender as shown: the user's nick when known, else the JID.
    static wxString SenderDisplayName(const wxString& jid);

private:
    FileManagerFrame();
    void CreateControls();
    /// Settles a kept part of `streamId` before its download: with the
    /// resuming file service the user chooses to continue it or start again;
    /// with an older one it is given up.
    void SettleResume(const wxString& streamId, bool newService);
    /// The skin's picture button of `skinFamily` ("<family>_normal" ...), else a plain button.
    wxWindow* MakeButton(int id, const wxString& skinFamily, const wxString& label, const wxPoint& at);
    void LoadRecords();
    void OnRecordsLoaded(std::vector<FileComeRecord> records);
    void UpdateButtons();
    void RemoveRow(long row);
    /// Deletes the given rows (top first); a running one only when the user agrees.
    void DeleteRows(std::vector<long> rows);
    std::vector<long> SelectedRows() const;
    wxString DownloadPathOf(const FileGaugeInfo& info) const;
    void SetProgressText(const wxString& streamId, const wxString& text);

    void OnDownload(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSelectionChanged(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnItemRightClick(wxListEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxPanel* m_panel = nullptr;
    wxListCtrl* m_list = nullptr;
    wxWindow* m_download = nullptr;
    wxWindow* m_open = nullptr;
    wxFlatMenu m_rowMenu;  // Delete / Delete All
};
