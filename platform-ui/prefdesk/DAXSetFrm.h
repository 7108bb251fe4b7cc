#pragma once
// The settings frame: general choices, hot keys and the server to sign in to.
#include <map>

#include <wx/frame.h>

class JabberEvent;
class wxCheckBox;
class wxDirPickerCtrl;
class wxFilePickerCtrl;
class wxNotebook;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

/// One settings frame per name, created on request; pages by number.
class DAXSetFrm : public wxFrame {
public:
    /// Page numbers of ShowPanel.
    enum { PAGE_GENERAL = 0, PAGE_HOTKEY = 3, PAGE_SYSTEM = 4, PAGE_PERSONAL = 1024, PAGE_PASSWORD = 8192 };

    /// The frame of `name`; created when missing and `create` is set, else null.
    static DAXSetFrm* GetFrame(const wxString& name, bool create = true);
    ~DAXSetFrm() override;

    /// Shows the frame and brings it forward; the first time centred on the
    /// client's main window.
    void ShowTop();
    /// Selects the page of `page`; false for a number without a page.
    bool ShowPanel(int page);
    int GetShownPanel() const;

    /// Writes the fields to the settings; false when a hot key was refused or
    /// a server entry is not valid (the server entries are then left as stored).
    bool Apply();

    /// A host name or address: 1 to 253 letters, digits, '.', '-', '_' or ':'.
    static bool IsValidServerAddress(const wxString& address);
    /// A port number from 1 to 65535, digits only.
    static bool IsValidServerPort(const wxString& port);

    // The System page's fields (tests drive them).
    wxRadioButton* GetLocalServerChoice() const { return m_useLocal; }
    wxRadioButton* GetRemoteServerChoice() const { return m_useRemote; }
    wxTextCtrl* GetServerIpText() const { return m_serverIp; }
    wxTextCtrl* GetServerPortText() const { return m_serverPort; }
    wxTextCtrl* GetRemoteServerIpText() const { return m_remoteIp; }
    wxTextCtrl* GetRemoteServerPortText() const { return m_remotePort; }
    wxTextCtrl* GetXmppDomainText() const { return m_xmppDomain; }
    wxFilePickerCtrl* GetCaFilePicker() const { return m_caFile; }
    wxCheckBox* GetAllowPlainCheck() const { return m_allowPlain; }
    wxTextCtrl* GetFileServiceText() const { return m_fileService; }
    wxString GetServerError() const;

    // The Personal page's fields: sounds, automatic-reply texts (one a
    // line), the download folder and the tip of the day.
    wxCheckBox* GetSoundCheck() const { return m_sound; }
    wxFilePickerCtrl* GetMessageSoundPicker() const { return m_messageSound; }
    wxFilePickerCtrl* GetSmsSoundPicker() const { return m_smsSound; }
    wxTextCtrl* GetReplyTextsText() const { return m_replyTexts; }
    wxDirPickerCtrl* GetDownloadFolderPicker() const { return m_downloadFolder; }
    wxCheckBox* GetTipsCheck() const { return m_tips; }

    // The Password page: the new password twice; SubmitNewPassword checks
    // them and hands the new one to the IM core (false: refused or not sent).
    wxTextCtrl* GetNewPasswordText() const { return m_newPassword; }
    wxTextCtrl* GetConfirmPasswordText() const { return m_confirmPassword; }
    bool SubmitNewPassword();
    wxString GetPasswordStatus() const;

private:
    explicit DAXSetFrm(const wxString& name);
    void AddPasswordPage();
    void OnPasswordAnswer(JabberEvent& event);
    void Load();
    bool ApplyServer();
    void AddPersonalPage();
    void LoadPersonal();
    void ApplyPersonal();

    wxString m_name;
    wxNotebook* m_book = nullptr;
    std::map<int, int> m_pageIndex;  // page number -> notebook index
    wxCheckBox* m_stayOnTop = nullptr;
    wxCheckBox* m_autoHide = nullptr;
    std::map<int, wxTextCtrl*> m_hotKeys;
    wxTextCtrl* m_serverIp = nullptr;
    wxTextCtrl* m_serverPort = nullptr;
    wxRadioButton* m_useLocal = nullptr;
    wxRadioButton* m_useRemote = nullptr;
    wxTextCtrl* m_remoteIp = nullptr;
    wxTextCtrl* m_remotePort = nullptr;
    wxTextCtrl* m_xmppDomain = nullptr;
    wxFilePickerCtrl* m_caFile = nullptr;
    wxCheckBox* m_allowPlain = nullptr;
    wxTextCtrl* m_fileService = nullptr;
    wxStaticText* m_serverError = nullptr;
    wxCheckBox* m_sound = nullptr;
    wxFilePickerCtrl* m_messageSound = nullptr;
    wxFilePickerCtrl* m_smsSound = nullptr;
    wxTextCtrl* m_replyTexts = nullptr;
    wxDirPickerCtrl* m_downloadFolder = nullptr;
    wxCheckBox* m_tips = nullptr;
    wxTextCtrl* m_newPassword = nullptr;
    wxTextCtrl* m_confirmPassword = nullptr;
    wxStaticText* m_passwordStatus = nullptr;
    bool m_placed = false;  // centred once on the main window

    static std::map<wxString, DAXSetFrm*> s_frames;
};
