#pragma once
// Organisation and server records of the data model.
#include <wx/object.h>
#include <wx/string.h>

/// A department record.
struct OrgDepartInfo {
    wxString m_id;
    wxString m_name;
    wxString m_parentId;
    wxString m_order;
    wxString m_description;
};

/// One word of user information, copied as it is.
struct OrgUserInfo {
    long m_value = 0;
};

/// Abstract organisation store, implemented outside the data model.
class OrgPersistence {
public:
    virtual ~OrgPersistence() = default;
    virtual bool SaveDepartment(const OrgDepartInfo& depart) = 0;
    virtual bool LoadDepartment(const wxString& id, OrgDepartInfo* depart) = 0;
    virtual bool RemoveDepartment(const wxString& id) = 0;
    virtual void Clear() = 0;
};

/// A server entry: name, address and kind.
class SERVER_INFOMATION : public wxObject {
public:
    SERVER_INFOMATION() = default;
    SERVER_INFOMATION(const SERVER_INFOMATION&) = default;
    SERVER_INFOMATION& operator=(const SERVER_INFOMATION&) = default;

    wxString m_name;
    wxString m_address;
    wxString m_kind;
};

/// Abstract observer of the core session.
class DaxJabberObserver : public wxObject {
public:
    virtual void OnSessionChanged(int state) = 0;
};
