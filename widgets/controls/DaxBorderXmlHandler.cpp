/*
 * Turns XRC nodes into a DaxBorder and its framed child in two nested passes through
 * DoCreateResource. The outer pass creates the panel, then visits its children with m_isInside
 * set; the inner pass builds the content's control and hands it to m_border. Both members are
 * saved and restored because borders can be nested.
 */
#include "DaxBorderXmlHandler.h"

#include <wx/log.h>

#include "DaxBorder.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxBorderXmlHandler, wxXmlResourceHandler);

DaxBorderXmlHandler::DaxBorderXmlHandler() {
    // Registered before the window styles, so "wxBORDER_DEFAULT" means all sides here.
    AddStyle("wxBORDER_LEFT", DaxBorder::BorderLeft);
    AddStyle("wxBORDER_RIGHT", DaxBorder::BorderRight);
    AddStyle("wxBORDER_TOP", DaxBorder::BorderTop);
    AddStyle("wxBORDER_BOTTOM", DaxBorder::BorderBottom);
    AddStyle("wxBORDER_DEFAULT", DaxBorder::BorderAll);
    AddWindowStyles();
}

bool DaxBorderXmlHandler::CanHandle(wxXmlNode* node) {
    // The flag decides which class is accepted, so a content node outside a border is refused.
    return (!m_isInside && IsOfClass(node, "DaxBorder")) || (m_isInside && IsOfClass(node, "DaxBorderContent"));
}

wxObject* DaxBorderXmlHandler::DoCreateResource() {
    if (m_class == "DaxBorderContent") {
        wxXmlNode* child = GetParamNode("object");
        if (!child) child = GetParamNode("object_ref");
        if (!child) {
            wxLogError("Error in resource: no control within notebook's <page> tag.");
            return nullptr;
        }
        const bool wasInside = m_isInside;
        // Cleared so that a DaxBorder used as the content is accepted by CanHandle; that nested
        // call puts m_border back before returning.
        m_isInside = false;
        wxObject* item = CreateResFromNode(child, m_border, nullptr);
        m_isInside = wasInside;
        // The cast also gives null when nothing was created, so both failures reach the error
        // below.
        if (auto* window = dynamic_cast<wxWindow*>(item)) {
            m_border->SetWindow(window);
            return window;
        }
        wxLogError("Error in resource.");
        return nullptr;
    }

    XRC_MAKE_INSTANCE(border, DaxBorder)
    border->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle("style", 0));
    // Without a bordercolour the colour is invalid and DrawBorder draws nothing.
    border->SetBorderColour(GetColour("bordercolour", wxColour()), false);
    SetupWindow(border);

    DaxBorder* const oldBorder = m_border;
    const bool wasInside = m_isInside;
    m_border = border;
    m_isInside = true;
    CreateChildren(border, true /* this handler only */);
    m_isInside = wasInside;
    m_border = oldBorder;
    return border;
}
