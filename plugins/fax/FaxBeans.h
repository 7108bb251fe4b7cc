#pragma once
// The fax's recipients and the fax service's SIP properties.
#include <wx/dynarray.h>
#include <wx/string.h>

/// One recipient of a fax and the server's result code for it.
struct WXEXPORT RecipientBean {
    RecipientBean() = default;
    RecipientBean(const wxString& nick_, const wxString& number_, int code_ = -1)
        : nick(nick_), number(number_), code(code_) {}

    wxString nick;
    wxString number;  // the fax number
    int code = -1;    // -1 until the server reports a result
};
WX_DECLARE_USER_EXPORTED_OBJARRAY(RecipientBean, wxRecipientBeanArray, WXEXPORT);

/// One SIP address of the fax service and its label.
struct WXEXPORT PropertyBean {
    wxString sip;
    wxString label;
};
WX_DECLARE_USER_EXPORTED_OBJARRAY(PropertyBean, wxPropertyBeanArray, WXEXPORT);
