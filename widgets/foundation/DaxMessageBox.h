#pragma once
// A skinned, application-modal message box that returns at once.
#include <wx/string.h>

class wxWindow;

/// Which of the skin's buttons a message box shows.
enum DaxMessageBox_Style {
    DaxMB_OK = 0,        // OK
    DaxMB_OKCancel,      // OK, Cancel
    DaxMB_YesNo,         // Yes, No
    DaxMB_YesNoCancel,   // Yes, No, Cancel
};

/// The picture shown beside the message.
enum DaxMessageBox_Icon {
    DaxMB_IconNone = 0,
    DaxMB_IconInformation,
    DaxMB_IconWarning,
    DaxMB_IconError,
    DaxMB_IconQuestion,
};

/// Puts up the message frame (it destroys itself) and returns before the user acts.
void DaxMessageBox(wxWindow* parent, const wxString& message, const wxString& caption,
                   DaxMessageBox_Style style = DaxMB_OK, DaxMessageBox_Icon icon = DaxMB_IconInformation);
void DaxMessageBox(const wxString& message, const wxString& caption, DaxMessageBox_Style style = DaxMB_OK,
                   DaxMessageBox_Icon icon = DaxMB_IconInformation);
