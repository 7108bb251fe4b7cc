/*
 * Turns an XRC node of class "QBitmapButton" into a live button. DoCreateResource creates the
 * control first, then applies the common window settings, the optional state pictures and finally
 * the label, so each setter works on an existing window.
 */
#include "QBitmapButtonXmlHandler.h"

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "QBitmapButton.h"

wxIMPLEMENT_DYNAMIC_CLASS(QBitmapButtonXmlHandler, wxXmlResourceHandler);

QBitmapButtonXmlHandler::QBitmapButtonXmlHandler() {
    XRC_ADD_STYLE(wxBU_LEFT);
    XRC_ADD_STYLE(wxBU_TOP);
    XRC_ADD_STYLE(wxBU_RIGHT);
    XRC_ADD_STYLE(wxBU_BOTTOM);
    XRC_ADD_STYLE(wxBU_EXACTFIT);
    XRC_ADD_STYLE(wxNO_BORDER);
    XRC_ADD_STYLE(wxBU_AUTODRAW);
    AddWindowStyles();
    AddStyle("wxBU_TEXT", wxBU_TOP);
    AddStyle("wxBU_AUTO_SCALE", wxBU_RIGHT);
}

bool QBitmapButtonXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "QBitmapButton");
}

wxObject* QBitmapButtonXmlHandler::DoCreateResource() {
    // The macro uses the instance handed to the loader, if there is one, and otherwise allocates a
    // new button.
    XRC_MAKE_INSTANCE(button, QBitmapButton)
    button->Create(m_parentAsWindow, GetID(), GetBitmap("bitmap", wxART_BUTTON), GetPosition(), GetSize(),
                   GetStyle("style", wxBU_AUTODRAW), wxDefaultValidator, GetName());
    if (GetBool("default", false)) button->SetDefault();
    SetupWindow(button);

    using Setter = void (QBitmapButton::*)(const wxBitmap&, const wxColour&);
    const struct {
        const char* param;
        Setter set;
    } states[] = {
        {"selected", &QBitmapButton::SetBitmapSelected},
        {"focus", &QBitmapButton::SetBitmapFocus},
        {"disabled", &QBitmapButton::SetBitmapDisabled},
        {"hover", &QBitmapButton::SetBitmapHover},
    };
    for (const auto& state : states) {
        wxXmlNode* node = GetParamNode(state.param);
        // An absent picture node skips the setter, so that state keeps what Create gave it.
        if (!node) continue;
        wxColour trans;
        wxString text;
        // An absent, empty or unparsable "transcolour" leaves trans invalid, and the picture is
        // still set with it.
        if (node->GetAttribute("transcolour", &text) && !text.empty()) {
            wxLogNull quiet;
            wxColour parsed;
            if (parsed.Set(text)) trans = parsed;
        }
        (button->*state.set)(GetBitmap(state.param, wxART_OTHER), trans);
    }
    button->SetLabel(GetText("label"));
    return button;
}
