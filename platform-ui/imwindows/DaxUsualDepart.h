#pragma once
// The usual-departments tree of the contacts tabs.
#include "OrtTreeList.h"

/// The usual-departments tree of the contacts tabs. Its content is kept by a later feature; until then it
/// shows an empty tree and counts its loads.
class DaxUsualDepart : public dax::wxTreeListCtrl {
public:
    DaxUsualDepart(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle);

    /// Prepares columns and the hidden root.
    void OnInitData();
    /// Shows the current content again.
    void LoadUsualDepart();
    int GetLoadCount() const { return m_loads; }

private:
    int m_loads = 0;
};
