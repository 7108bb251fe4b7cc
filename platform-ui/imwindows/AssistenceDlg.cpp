/*
 * Builds a tip titled by whether control is asked, reading as the peer's parsed name, a colon and
 * the text.
 */
#include "AssistenceDlg.h"

#include <wx/intl.h>

#include "ChatHelpers.h"

AssistenceDlg::AssistenceDlg(const wxString& peer, const wxString& text, bool control, wxWindow*)
    : qTipFrmBase(control ? _("Remote control") : _("Remote assistance"),
                  ParseName(peer) + ": " + text, 30000),
      m_peer(peer),
      m_control(control) {}
