#pragma once
// The process-wide registry of the current skin's pictures, colours and fonts.
#include <map>
#include <memory>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/icon.h>
#include <wx/string.h>

#include "SkinResourceData.h"

class DaxSkinResource {
public:
    static DaxSkinResource* GetInstance();

    virtual ~DaxSkinResource();
    DaxSkinResource(const DaxSkinResource&) = delete;
    DaxSkinResource& operator=(const DaxSkinResource&) = delete;

    virtual wxColour GetColour(const wxString& id);
    virtual wxBitmap GetBitmap(const wxString& id);
    virtual wxString GetBitmapPath(const wxString& id);
    virtual wxColour GetBitmapTransColour(const wxString& id);
    virtual wxIcon GetIcon(const wxString& id);
    virtual wxFont GetFont(const wxString& id);
    virtual void Release();

    /// Empties the registry, then reads the skin resource file at `path`.
    bool LoadResource(const wxString& path);

    /// Builds a font from a parsed font item. A face the system lacks keeps
    /// the stock face; a size that is not positive keeps the stock size.
    static wxFont MakeFont(const talvix::skin::FontDesc& desc);

protected:
    DaxSkinResource() = default;

private:
    struct IconEntry {
        wxIcon icon;
        wxString path;
    };
    struct BitmapEntry {
        wxBitmap bitmap;
        wxString path;
        wxColour transColour;
    };

    virtual bool DoLoadRes(const wxString& path);

    std::map<wxString, wxColour> m_colours;
    std::map<wxString, wxFont> m_fonts;
    std::map<wxString, std::unique_ptr<IconEntry>> m_icons;
    std::map<wxString, std::unique_ptr<BitmapEntry>> m_bitmaps;

    static DaxSkinResource* m_instance;
};
