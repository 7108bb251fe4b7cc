#pragma once
// A received system message, one window per message id.
#include "KeyedTextFrame.h"

/// A received system message, one window per message id.
class SysMsgRecDlg : public KeyedTextFrame<SysMsgRecDlg> {
public:
    SysMsgRecDlg(const wxString& id, const wxString& title, const wxString& text);
};
