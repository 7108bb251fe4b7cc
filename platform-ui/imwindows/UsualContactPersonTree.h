#pragma once
// The usual-contacts tree of the contacts tabs.
#include <vector>

#include "OrtTreeList.h"

class JabberEvent;

/// The usual-contacts tree of the contacts tabs: the roster's contacts by group.
class UsualContactPersonTree : public dax::wxTreeListCtrl {
public:
    UsualContactPersonTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle);
    ~UsualContactPersonTree() override;

    /// Prepares columns and the hidden root.
    void OnInitData();
    /// Lists the roster's contacts by group again.
    void LoadGroup(int which);
    int GetLoadCount() const { return m_loads; }
    /// The JIDs listed, in tree order.
    const std::vector<wxString>& GetListedJids() const { return m_jids; }

private:
    /// The roster changed on the server: a listed tree lists it again.
    void OnRosterPush(JabberEvent& event);

    int m_loads = 0;
    std::vector<wxString> m_jids;
};
