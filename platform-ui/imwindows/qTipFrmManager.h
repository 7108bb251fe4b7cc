#pragma once
// The tip windows that belong to a session key.
#include <map>

#include <wx/string.h>

class qTipFrmBase;

/// Keeps the tip window of each session key, so a shown session can drop it.
class qTipFrmManager {
public:
    static qTipFrmManager* GetInstance();

    void Register(const wxString& key, qTipFrmBase* tip);
    /// Closes the tip of `key`, if any, and forgets the key.
    void UnRegister(const wxString& key);
    qTipFrmBase* Find(const wxString& key) const;
    /// A tip window going away.
    void Forget(qTipFrmBase* tip);

private:
    qTipFrmManager() = default;
    std::map<wxString, qTipFrmBase*> m_tips;  // windows free themselves
};
