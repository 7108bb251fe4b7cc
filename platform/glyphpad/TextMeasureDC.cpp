#include "TextMeasureDC.h"

#include <wx/dcgraph.h>

namespace {
// Texts remembered at most: a window's layout measures its text runs too.
constexpr size_t kMaxExtents = 4096;

class TextMeasureDCImpl : public wxGCDCImpl {
public:
    TextMeasureDCImpl(wxDC* owner, wxGraphicsContext* context) : wxGCDCImpl(owner, context) {}

    void DoGetTextExtent(const wxString& text, wxCoord* x, wxCoord* y, wxCoord* descent, wxCoord* externalLeading,
                         const wxFont* theFont) const override {
        const wxFont& font = theFont && theFont->IsOk() ? *theFont : GetFont();
        // A font's data are shared by its copies and never changed in place:
        // the entry holds a copy, so its address names the same font while kept.
        const Key key(font.GetRefData(), text);
        auto found = m_extents.find(key);
        if (found == m_extents.end()) {
            if (m_extents.size() >= kMaxExtents) m_extents.clear();
            Extent extent;
            extent.font = font;
            wxGCDCImpl::DoGetTextExtent(text, &extent.x, &extent.y, &extent.descent, &extent.externalLeading, &font);
            found = m_extents.emplace(key, extent).first;
        }
        if (x) *x = found->second.x;
        if (y) *y = found->second.y;
        if (descent) *descent = found->second.descent;
        if (externalLeading) *externalLeading = found->second.externalLeading;
    }

private:
    using Key = std::pair<const wxObjectRefData*, wxString>;
    struct Extent {
        wxFont font;
        wxCoord x = 0, y = 0, descent = 0, externalLeading = 0;
    };
    mutable std::map<Key, Extent> m_extents;
};
}  // namespace

TextMeasureDC::TextMeasureDC(wxGraphicsContext* context) : wxDC(new TextMeasureDCImpl(this, context)) {}
