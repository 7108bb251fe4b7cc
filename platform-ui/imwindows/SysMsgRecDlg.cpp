/*
 * Passes its three arguments unchanged to KeyedTextFrame, which does the work.
 */
#include "SysMsgRecDlg.h"

SysMsgRecDlg::SysMsgRecDlg(const wxString& id, const wxString& title, const wxString& text) : KeyedTextFrame(id, title, text) {}
