#pragma once
// Holds one picture with a font and a text colour and hands out derived
// pictures: scaled, grey, with text, with another picture over it, framed.
// The held picture is never changed by the derived ones.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/icon.h>
#include <wx/object.h>

class DaxBitmapCtrl : public wxObject {
public:
    /// Alignment bits of GetTextBitmap(text, align); the first set bit of a
    /// direction wins.
    enum : unsigned long {
        AlignLeft = 1, AlignRight = 2, AlignHCentre = 4,
        AlignTop = 8, AlignBottom = 16, AlignVCentre = 32
    };

    DaxBitmapCtrl() = default;
    DaxBitmapCtrl(const wxString& path, long type);
    DaxBitmapCtrl(const DaxBitmapCtrl& other) = default;
    explicit DaxBitmapCtrl(const wxBitmap& bitmap);
    DaxBitmapCtrl& operator=(const DaxBitmapCtrl& other) = default;
    ~DaxBitmapCtrl() override = default;

    void LoadBitmap(const DaxBitmapCtrl& other) { *this = other; }
    void LoadBitmap(const wxBitmap& bitmap);
    /// Loads a file; the recorded width and height stay as they were.
    void LoadBitmap(const wxString& path, long type);

    /// Scales the held picture; (0, 0) means the recorded size.
    void SetSize(int width, int height);
    void SetSize(const wxSize& size);

    wxBitmap GetBitmap() const { return m_bitmap; }
    wxBitmap GetBitmap(int width, int height) const;
    wxBitmap GetBitmap(const wxSize& size) const { return GetBitmap(size.x, size.y); }
    wxBitmap GetGreyBitmap() const;
    wxIcon GetIcon() const;
    bool IsOk() const { return m_bitmap.IsOk(); }
    long GetBitmapType() const { return m_bitmapType; }
    int GetRecordedWidth() const { return m_width; }
    int GetRecordedHeight() const { return m_height; }
    int GetCharWidth() const { return m_charWidth; }
    int GetCharHeight() const { return m_charHeight; }
    wxColour GetFontColour() const { return m_fontColour; }

    virtual wxBitmap GetTextBitmap(int x, int y, const wxString& text);
    virtual wxBitmap GetTextBitmap(const wxString& text, const unsigned long& align);
    virtual void SetFont(int pointSize, wxFontFamily family, int style, wxFontWeight weight, bool underline,
                         const wxString& face, wxFontEncoding encoding);
    virtual void SetFont(const wxFont& font);
    virtual void SetFontColour(const wxColour& colour) { m_fontColour = colour; }
    virtual wxBitmap GetWrapBitmap(int x, int y, const wxString& path, long depth);
    virtual wxBitmap GetWrapBitmap(int x, int y, const wxBitmap& picture);
    virtual wxBitmap GetBorderBitmap(int penWidth, const wxColour& colour);

    /// The font, made the 8-point default on first use.
    virtual wxFont GetFont();

protected:
    void _UpFont();
    int GetStrDrawLen(const wxString& text);

private:
    /// A picture of its own, so drawing on it leaves the held one alone.
    wxBitmap PrivateCopy() const;
    static wxBitmap Scaled(const wxBitmap& bitmap, int width, int height);

    wxFont m_font;
    int m_charWidth = 0;
    int m_charHeight = 0;
    wxColour m_fontColour;
    wxBitmap m_bitmap;
    int m_width = 0;
    int m_height = 0;
    long m_bitmapType = wxBITMAP_TYPE_ANY;

    wxDECLARE_DYNAMIC_CLASS(DaxBitmapCtrl);
};
