/*
 * Keeps one bitmap with a recorded size, a font and a text colour, and derives new bitmaps from
 * it. The loaders and SetSize replace the held bitmap, while the text, overlay and border methods
 * draw on a PrivateCopy through a memory DC and return that copy. The path constructor and the
 * wxBitmap loader record a size, which SetSize(0, 0) scales to. While the held bitmap is invalid,
 * the derived pictures are invalid too.
 */
#include "DaxBitmapCtrl.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

wxIMPLEMENT_DYNAMIC_CLASS(DaxBitmapCtrl, wxObject);

DaxBitmapCtrl::DaxBitmapCtrl(const wxString& path, long type) {
    if (path.empty()) return;
    LoadBitmap(path, type);
    // The size is recorded here because the path loader leaves it alone. After a failed load both
    // numbers stay 0.
    if (m_bitmap.IsOk()) {
        m_width = m_bitmap.GetWidth();
        m_height = m_bitmap.GetHeight();
    }
}

DaxBitmapCtrl::DaxBitmapCtrl(const wxBitmap& bitmap) {
    LoadBitmap(bitmap);
}

void DaxBitmapCtrl::LoadBitmap(const wxBitmap& bitmap) {
    m_bitmap = bitmap;
    m_width = bitmap.IsOk() ? bitmap.GetWidth() : 0;
    m_height = bitmap.IsOk() ? bitmap.GetHeight() : 0;
}

void DaxBitmapCtrl::LoadBitmap(const wxString& path, long type) {
    // Silences wxWidgets' log messages for this scope, so a file that cannot be read shows no
    // error; callers find out through IsOk().
    wxLogNull quiet;
    if (type == wxBITMAP_TYPE_ANY) {
        const wxString ext = wxFileName(path).GetExt();
        for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
            auto* handler = static_cast<wxImageHandler*>(node->GetData());
            // Only a handler's main extension is compared, ignoring case. A file that matches none
            // keeps wxBITMAP_TYPE_ANY.
            if (!ext.empty() && handler->GetExtension().IsSameAs(ext, false)) {
                type = handler->GetType();
                break;
            }
        }
    }
    wxBitmap loaded;
    if (loaded.LoadFile(path, static_cast<wxBitmapType>(type)) && loaded.IsOk()) {
        m_bitmap = loaded;
        m_bitmapType = type;
        return;
    }
    // Second try through wxImage. If this fails as well, the previously held bitmap stays, but the
    // type is reset to wxBITMAP_TYPE_ANY either way.
    wxImage image;
    if (image.LoadFile(path, static_cast<wxBitmapType>(type)) && image.IsOk()) m_bitmap = wxBitmap(image);
    m_bitmapType = wxBITMAP_TYPE_ANY;
}

wxBitmap DaxBitmapCtrl::Scaled(const wxBitmap& bitmap, int width, int height) {
    if (!bitmap.IsOk() || width <= 0 || height <= 0) return wxBitmap();
    return wxBitmap(bitmap.ConvertToImage().Scale(width, height, wxIMAGE_QUALITY_NORMAL), -1);
}

void DaxBitmapCtrl::SetSize(int width, int height) {
    if (width == 0 && height == 0) {
        width = m_width;
        height = m_height;
    }
    // Scales what is held now, not the picture first loaded, so shrinking to 16 x 16 and then
    // growing to 64 x 64 does not bring the lost detail back. GetBitmap(width, height) leaves the
    // held picture as it is.
    m_bitmap = Scaled(m_bitmap, width, height);
}

void DaxBitmapCtrl::SetSize(const wxSize& size) {
    m_bitmap = Scaled(m_bitmap, size.x, size.y);
}

wxBitmap DaxBitmapCtrl::GetBitmap(int width, int height) const {
    return Scaled(m_bitmap, width, height);
}

wxBitmap DaxBitmapCtrl::GetGreyBitmap() const {
    if (!m_bitmap.IsOk()) return wxBitmap();
    // The weights add up to 1, so white stays white; pure red (255, 0, 0) becomes a grey of about
    // 76.
    return wxBitmap(m_bitmap.ConvertToImage().ConvertToGreyscale(0.299, 0.587, 0.114));
}

wxIcon DaxBitmapCtrl::GetIcon() const {
    wxIcon icon;
    if (m_bitmap.IsOk()) icon.CopyFromBitmap(m_bitmap);
    return icon;
}

wxFont DaxBitmapCtrl::GetFont() {
    if (!m_font.IsOk())
        m_font = wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString,
                        wxFONTENCODING_DEFAULT);
    return m_font;
}

void DaxBitmapCtrl::SetFont(int pointSize, wxFontFamily family, int style, wxFontWeight weight, bool underline,
                            const wxString& face, wxFontEncoding encoding) {
    SetFont(wxFont(pointSize, family, static_cast<wxFontStyle>(style), weight, underline, face, encoding));
}

void DaxBitmapCtrl::SetFont(const wxFont& font) {
    m_font = font;
    // Measures at once, so GetCharWidth and GetCharHeight match the new font. An invalid font is
    // replaced by the default when _UpFont calls GetFont.
    _UpFont();
}

void DaxBitmapCtrl::_UpFont() {
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough, as
    // nothing is drawn.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    m_charHeight = dc.GetCharHeight();
    m_charWidth = dc.GetCharWidth();
}

int DaxBitmapCtrl::GetStrDrawLen(const wxString& text) {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    return dc.GetTextExtent(text).x;
}

wxBitmap DaxBitmapCtrl::PrivateCopy() const {
    if (!m_bitmap.IsOk()) return wxBitmap();
    // Assigning a wxBitmap only shares its reference-counted data. Taking a sub-bitmap of the full
    // size yields separate pixels.
    return m_bitmap.GetSubBitmap(wxRect(0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()));
}

wxBitmap DaxBitmapCtrl::GetTextBitmap(int x, int y, const wxString& text) {
    wxBitmap copy = PrivateCopy();
    if (!copy.IsOk()) return copy;
    {
        // The inner block ends the DC's life, which releases the bitmap before it is returned.
        wxMemoryDC dc(copy);
        dc.SetFont(GetFont());
        if (m_fontColour.IsOk()) dc.SetTextForeground(m_fontColour);
        dc.DrawText(text, x, y);
    }
    return copy;
}

wxBitmap DaxBitmapCtrl::GetTextBitmap(const wxString& text, const unsigned long& align) {
    if (!m_bitmap.IsOk()) return wxBitmap();
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    const wxSize t = dc.GetTextExtent(text);
    const int W = m_bitmap.GetWidth(), H = m_bitmap.GetHeight();
    int x = 0, y = 0;
    // With a picture 100 wide and text 40 wide, right gives x = 60 and centre gives x = 30. Text
    // wider than the picture gets a negative x there and is cut off. With no bit set for a
    // direction, its coordinate stays 0.
    if (align & AlignLeft) x = 0;
    else if (align & AlignRight) x = W - t.x;
    else if (align & AlignHCentre) x = (W - t.x) / 2;
    if (align & AlignTop) y = 0;
    else if (align & AlignBottom) y = H - t.y;
    else if (align & AlignVCentre) y = (H - t.y) / 2;
    return GetTextBitmap(x, y, text);
}

wxBitmap DaxBitmapCtrl::GetWrapBitmap(int x, int y, const wxString& path, long depth) {
    wxLogNull quiet;
    wxImage image;
    // An unreadable file is passed on as an invalid bitmap, which makes the other overload return
    // a plain copy.
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY)) return GetWrapBitmap(x, y, wxBitmap());
    return GetWrapBitmap(x, y, wxBitmap(image, static_cast<int>(depth)));
}

wxBitmap DaxBitmapCtrl::GetWrapBitmap(int x, int y, const wxBitmap& picture) {
    wxBitmap copy = PrivateCopy();
    if (!copy.IsOk() || !picture.IsOk()) return copy;
    {
        wxMemoryDC dc(copy);
        // The last argument turns the mask off, so masked areas of the picture are drawn too.
        dc.DrawBitmap(picture, x, y, false);
    }
    return copy;
}

wxBitmap DaxBitmapCtrl::GetBorderBitmap(int penWidth, const wxColour& colour) {
    wxBitmap copy = PrivateCopy();
    if (!copy.IsOk()) return copy;
    {
        wxMemoryDC dc(copy);
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(colour, penWidth, wxPENSTYLE_SOLID));
        const int W = copy.GetWidth(), H = copy.GetHeight();
        dc.DrawLine(0, 0, 0, H);
        dc.DrawLine(0, H, W, H);
        dc.DrawLine(W, H, W, 0);
        dc.DrawLine(W, 0, 0, 0);
    }
    return copy;
}
