#pragma once
// A received broadcast, one window per broadcast id.
#include "KeyedTextFrame.h"

/// A received broadcast, one window per broadcast id.
class MsgRecvFrame : public KeyedTextFrame<MsgRecvFrame> {
public:
    MsgRecvFrame(const wxString& id, const wxString& title, const wxString& text);
};
