/*
 * Lets XRC files create a DAXGauge: the constructor registers the style names, CanHandle picks the
 * class, and DoCreateResource builds the control and applies the optional parameters.
 */
#include "DAXGaugeXmlHandler.h"

#include "DAXGauge.h"

wxIMPLEMENT_DYNAMIC_CLASS(DAXGaugeXmlHandler, wxXmlResourceHandler);

DAXGaugeXmlHandler::DAXGaugeXmlHandler() {
    XRC_ADD_STYLE(wxGA_HORIZONTAL);
    XRC_ADD_STYLE(wxGA_VERTICAL);
    // Accepts the name in a resource but adds no style bit.
    AddStyle("wxGA_PROGRESSBAR", 0);
    XRC_ADD_STYLE(wxGA_SMOOTH);
    AddWindowStyles();
}

bool DAXGaugeXmlHandler::CanHandle(wxXmlNode* node) {
    return IsOfClass(node, "DAXGauge");
}

wxObject* DAXGaugeXmlHandler::DoCreateResource() {
    XRC_MAKE_INSTANCE(gauge, DAXGauge)
    gauge->Create(m_parentAsWindow, GetID(), GetLong("range", 100), GetPosition(), GetSize(), GetStyle("style", 0),
                  wxDefaultValidator, GetName());
    // Must follow Create, which resets the value to 0 and sets the range that SetValue clamps to.
    if (HasParam("value")) gauge->SetValue(GetLong("value", 0));
    if (HasParam("shadow")) gauge->SetShadowWidth(GetDimension("shadow", 0));
    if (HasParam("bezel")) gauge->SetBezelFace(GetDimension("bezel", 0));
    SetupWindow(gauge);
    return gauge;
}
