/*
 * Shows tips one at a time in a skinned dialog with buttons for the next tip, the previous tip and
 * closing. The constructor builds the controls, lays them out for a small or a normal screen and
 * loads the first tip. The dialog holds no position itself: SetTipText and SetPrevTipText ask the
 * provider, which moves on with the call, so the provider must outlive the dialog. Pictures and
 * colours come from the skin, with plain wx controls and default colours where the skin has none.
 */
#include "QTipDialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/fontenum.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DaxSkinResource.h"
#include "DaxTipProvider.h"
#include "QBitmapButton.h"
#include "SkinWindowEngine.h"

namespace {

/// The named face when this system has it; the stock face otherwise.
void SetFaceIfPresent(wxFont& font, const wxString& face) {
    // Without the test a missing face would be left to the system's font substitution; this way
    // the font keeps the face it had.
    if (wxFontEnumerator::IsValidFacename(face)) font.SetFaceName(face);
}

}  // namespace

QTipDialog::QTipDialog(wxWindow* parent, DaxTipProvider* tipProvider, bool showAtStartup)
    : wxDialog(parent, wxID_ANY, _("Tip of the Day"), wxDefaultPosition, wxSize(500, 160),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_tipProvider(tipProvider) {
    // Paired with the Detach in the destructor, so the engine is told before the window is gone.
    SkinWindowEngine::Get()->Attach(this, "tipinfo_Dialog", 2, 0);
    // The screen types are ordered by size, so this is true for the tiny and PDA classes but not
    // for wxSYS_SCREEN_SMALL itself.
    const bool smallScreen = wxSystemSettings::GetScreenType() < wxSYS_SCREEN_SMALL;
    const wxColour background = DaxSkinResource::GetInstance()->GetColour("taltipdlg_bk_border");

    wxWindow* close = MakeButton(wxID_CLOSE, "selectuser_close_", "disable", _("Close"));
    // No handler is bound for the close button: wxDialog ends the modal loop itself on a click
    // with the affirmative id.
    SetAffirmativeId(wxID_CLOSE);

    m_checkbox = new wxCheckBox(this, wxID_ANY, _("&Show tips at startup"));
    m_checkbox->SetValue(showAtStartup);
    // No colour of its own: GTK would give it to every part of the box, its
    // indicator too, in place of the theme's ticked look, and the theme's
    // white tick would vanish on the light colour. Unpainted, the box shows
    // the dialog's background around it anyway.

    wxWindow* next = MakeButton(ID_NEXT_TIP, "selectuser_nexttip_", "disabled", _("&Next Tip"));
    // Tab follows the order of creation, not of layout: close, checkbox, next, previous.
    wxWindow* prev = MakeButton(ID_PREV_TIP, "selectuser_prevtip_", "disabled", _("&Prev Tip"));

    auto* heading = new wxStaticText(this, wxID_ANY, _("Did you know..."));
    // A skin without this colour gives an invalid one, and the heading then keeps its default
    // background.
    if (background.IsOk()) heading->SetBackgroundColour(background);
    if (!smallScreen) {
        wxFont font = heading->GetFont();
        SetFaceIfPresent(font, "Tahoma");
        // The cast cuts the fraction off: 10 points become 16, and 11 become 17 from 17.6.
        font.SetPointSize(static_cast<int>(1.6 * font.GetPointSize()));
        font.SetWeight(wxFONTWEIGHT_BOLD);
        heading->SetFont(font);
    }

    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(400, 160),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxTE_RICH2 | wxSUNKEN_BORDER);
    wxFont tipFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    SetFaceIfPresent(tipFont, wxString::FromUTF8("\xE5\xAE\x8B\xE4\xBD\x93"));
    m_text->SetFont(tipFont);

    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_TIP, wxART_CMN_DIALOG));
    if (background.IsOk()) icon->SetBackgroundColour(background);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(icon, 0, wxALIGN_CENTER);
    top->Add(heading, 1, wxALIGN_CENTER | wxLEFT, 20);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 10);
    column->Add(m_text, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // A small screen has no room for the checkbox beside the buttons, so it gets a row of its own
    // above them.
    if (smallScreen) {
        column->Add(m_checkbox, 0, wxALIGN_CENTER | wxTOP);
    } else {
        bottom->Add(m_checkbox, 0, wxALIGN_CENTER);
        // The spacer takes up the free width, which keeps the checkbox at the left edge and pushes
        // the buttons to the right.
        bottom->Add(10, 10, 1);
    }
    bottom->Add(prev, 0, wxALIGN_CENTER | wxLEFT, 10);
    bottom->Add(next, 0, wxALIGN_CENTER | wxLEFT, 10);
    bottom->Add(close, 0, wxALIGN_CENTER | wxLEFT, 10);
    if (smallScreen)
        column->Add(bottom, 0, wxALIGN_CENTER | wxALL, 5);
    else
        column->Add(bottom, 0, wxEXPAND | wxALL, 10);

    // Bound by id on the dialog, so it does not matter whether MakeButton produced a skinned or a
    // plain button.
    Bind(wxEVT_BUTTON, &QTipDialog::OnNextTip, this, ID_NEXT_TIP);
    Bind(wxEVT_BUTTON, &QTipDialog::OnPrevTip, this, ID_PREV_TIP);
    Bind(wxEVT_PAINT, &QTipDialog::OnPaint, this);

    // Needs m_text to exist, and already advances the provider by one tip.
    SetTipText();
    SetSizer(column);
    // Replaces the 500 by 160 passed to wxDialog: the window is fitted to its content, and that
    // size becomes the smallest the user can drag it to.
    column->SetSizeHints(this);
    column->Fit(this);
    Centre(wxBOTH);
}

QTipDialog::~QTipDialog() {
    SkinWindowEngine::Get()->Detach(this);
}

// Builds the skin names from the prefix, such as "selectuser_close_" and "normal". The disabled
// suffix is a parameter because the names differ: "disable" for the close button, "disabled" for
// the two others.
wxWindow* QTipDialog::MakeButton(int id, const char* prefix, const char* disabledSuffix, const wxString& label) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    const wxString base(prefix);
    const wxBitmap normal = skin->GetBitmap(base + "normal");
    // The normal picture decides: without it there is a text button under the same id, so the
    // callers need not care.
    if (!normal.IsOk()) return new wxButton(this, id, label);
    auto* button = new QBitmapButton(this, id, normal, wxDefaultPosition, normal.GetSize(), 0);
    // Passes a picture and its transparent colour to the given setter. The casts in the calls
    // below pick the overload with two arguments, which a bare member name would leave ambiguous.
    const auto set = [&](const wxString& name, auto setter) {
        (button->*setter)(skin->GetBitmap(name), skin->GetBitmapTransColour(name));
    };
    set(base + "normal", static_cast<void (QBitmapButton::*)(const wxBitmap&, const wxColour&)>(
                             &QBitmapButton::SetBitmapLabel));
    set(base + "hover", static_cast<void (QBitmapButton::*)(const wxBitmap&, const wxColour&)>(
                            &QBitmapButton::SetBitmapHover));
    set(base + "pressed", static_cast<void (QBitmapButton::*)(const wxBitmap&, const wxColour&)>(
                              &QBitmapButton::SetBitmapPressed));
    set(base + disabledSuffix, static_cast<void (QBitmapButton::*)(const wxBitmap&, const wxColour&)>(
                                   &QBitmapButton::SetBitmapDisabled));
    // The skin's pictures carry no text of their own.
    wxString text = label;
    // Drops the mnemonic marker, so "&Next Tip" becomes "Next Tip".
    text.Replace("&", "");
    button->SetLabel(text);
    return button;
}

// Reads the live control, so it has to be called while the dialog object still exists; QShowTip
// does so after ShowModal.
bool QTipDialog::ShowTipsOnStartup() const {
    return m_checkbox->GetValue();
}

void QTipDialog::SetTipText() {
    m_text->SetValue(m_tipProvider->GetTip());
}

void QTipDialog::SetPrevTipText() {
    m_text->SetValue(m_tipProvider->GetPreTip());
}

wxString QTipDialog::GetTipText() const {
    return m_text->GetValue();
}

void QTipDialog::OnPaint(wxPaintEvent& event) {
    const wxBitmap background = DaxSkinResource::GetInstance()->GetBitmap("dax_tipdiaolog_background");
    // With no background picture in the skin nothing is drawn here, and Skip hands the event to
    // the default handling.
    if (background.IsOk()) {
        wxPaintDC dc(this);
        // Drawn at the top left corner in its own size, neither stretched nor tiled when the user
        // enlarges the dialog.
        dc.DrawBitmap(background, 0, 0, false);
    }
    event.Skip();
}
