#pragma once
// The secretary settings window.
#include <wx/frame.h>
#include <wx/panel.h>

#include "BitmapPanelRenderer.h"

class DaxBorder;
class DaxSecretaryTree;
class JabberEvent;
class QBitmapButton;
class wxRadioButton;

/// Switches the secretary function on or off, keeps the candidate
/// secretaries with the chosen one, and applies them through the IM core.
class DaxSecretaryPanel : public wxPanel {
public:
    enum { ID_ON = 10055, ID_OFF = 10056, ID_BORDER = 10057, ID_SELECT = 10060, ID_OK = 1001, ID_CANCEL = 1002 };

    DaxSecretaryPanel(wxWindow* parent, const wxSize& size);
    ~DaxSecretaryPanel() override;

    /// Adds the chosen secretary (nothing when listed already).
    void AddChosenSecretary(const wxString& jid);
    /// Adds a candidate known to the local user store; an unknown one is
    /// asked of the organisation service instead and not added now.
    void AddCandidate(const wxString& jid);
    /// Sends the settings: on with the list and the chosen secretary, off, or
    /// nothing when neither is checked.
    void ApplySettings();

    DaxSecretaryTree* GetTree() const { return m_tree; }
    wxRadioButton* GetOn() const { return m_on; }
    wxRadioButton* GetOff() const { return m_off; }
    bool IsOkEnabled() const;
    const BitmapPanelRenderer& GetRenderer() const { return m_renderer; }

private:
    void PreselectFromState(bool anyState);
    void ConnectChangeEvents(wxWindow* window, bool connect);
    void OnSettingChanged(wxEvent& event);
    void OnSkinButton(wxCommandEvent& event);
    void OnSelectSecretary(wxCommandEvent& event);
    void OnServerChange(JabberEvent& event);
    void EnableOk();

    BitmapPanelRenderer m_renderer;
    wxRadioButton* m_on = nullptr;
    wxRadioButton* m_off = nullptr;
    wxRadioButton* m_neither = nullptr;
    QBitmapButton* m_select = nullptr;
    DaxBorder* m_border = nullptr;
    DaxSecretaryTree* m_tree = nullptr;
};

/// The single secretary settings frame; closing it destroys it, and the next
/// request (even before the closed one is deleted) builds a new one with the
/// IM core's current settings.
class DaxSecretaryFrm : public wxFrame {
public:
    static DaxSecretaryFrm* GetInstance();
    /// The frame when one exists (no creation).
    static DaxSecretaryFrm* Existing();
    ~DaxSecretaryFrm() override;

    DaxSecretaryPanel* GetPanel() const { return m_panel; }

private:
    DaxSecretaryFrm();
    DaxSecretaryPanel* m_panel = nullptr;
};
