/*
 * Stores a column's settings and supplies one shared default descriptor.
 */
#include "wxTreeListColumnInfo.h"

namespace dax {

wxIMPLEMENT_DYNAMIC_CLASS(wxTreeListColumnInfo, wxObject);

wxTreeListColumnInfo::wxTreeListColumnInfo(const wxString& text, int width, int alignment,
                                           int image, bool shown, bool editable)
    : m_text(text), m_width(width), m_alignment(alignment), m_image(image),
      m_shown(shown), m_editable(editable) {}

const wxTreeListColumnInfo& wxTreeListColumnInfo::Default() {
    // Built on the first call and kept until exit, so the returned reference stays valid for
    // callers that hold it.
    static const wxTreeListColumnInfo s_default;
    return s_default;
}

}  // namespace dax
