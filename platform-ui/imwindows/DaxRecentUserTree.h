#pragma once
// The recent-contacts tree of the contacts tabs.
#include <vector>

#include "OrtTreeList.h"

/// The recent-contacts tree of the contacts tabs: the people of the latest
/// conversations in the message records, newest first.
class DaxRecentUserTree : public dax::wxTreeListCtrl {
public:
    DaxRecentUserTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle);

    /// Prepares columns and the hidden root.
    void OnInitData();
    /// Lists the people of the latest conversations again.
    void LoadRecent();
    int GetLoadCount() const { return m_loads; }
    /// The JIDs listed, in tree order.
    const std::vector<wxString>& GetListedJids() const { return m_jids; }

private:
    int m_loads = 0;
    std::vector<wxString> m_jids;
};
