#include "MsgRecvFrame.h"

MsgRecvFrame::MsgRecvFrame(const wxString& id, const wxString& title, const wxString& text) : KeyedTextFrame(id, title, text) {}
