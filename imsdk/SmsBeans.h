#pragma once
// Beans of SMS send results and incoming SMS.
#include <memory>
#include <vector>

#include <wx/object.h>
#include <wx/string.h>

#include "ImTypes.h"

/// The send result for one group of numbers.
class SmsResultData : public wxObject {
public:
    SmsResultData() = default;
    SmsResultData(const SmsResultData&) = default;
    SmsResultData& operator=(const SmsResultData&) = default;

    SmsDataObject GetObjType() const { return m_objType; }
    void SetObjType(SmsDataObject type) { m_objType = type; }
    wxString GetMobiles() const { return m_mobiles; }
    void SetMobiles(const wxString& mobiles) { m_mobiles = mobiles; }
    int GetCode() const { return m_code; }
    void SetCode(int code) { m_code = code; }

private:
    SmsDataObject m_objType = SMS_OBJECT_MOBILE;
    wxString m_mobiles;
    int m_code = 0;
};

/// An owning array of SmsResultData in the manner of the wx object arrays:
/// pointers handed in are owned, references are copied.
class SmsResultDataArray {
public:
    using CompareFunction = int (*)(SmsResultData** a, SmsResultData** b);

    SmsResultDataArray() = default;
    SmsResultDataArray(const SmsResultDataArray& other) { *this = other; }
    SmsResultDataArray& operator=(const SmsResultDataArray& other);
    ~SmsResultDataArray() = default;

    void Add(const SmsResultData* item) { Insert(item, m_items.size()); }
    void Add(const SmsResultData& item, size_t count = 1);
    void push_back(const SmsResultData* item) { Add(item); }
    void push_back(const SmsResultData& item) { Add(item); }
    /// Inserts an owned pointer before `index` (at the end when index is past it).
    void Insert(const SmsResultData* item, size_t index);
    /// Removes the element without deleting it; the caller owns the result. Null when out of range.
    SmsResultData* Detach(size_t index);
    void RemoveAt(size_t index);
    void Empty() { m_items.clear(); }
    void Clear() { m_items.clear(); }

    SmsResultData& operator[](size_t index) const { return *m_items.at(index); }
    SmsResultData& Item(size_t index) const { return *m_items.at(index); }
    SmsResultData& Last() const { return *m_items.back(); }
    size_t GetCount() const { return m_items.size(); }
    size_t Count() const { return m_items.size(); }
    size_t size() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    bool empty() const { return m_items.empty(); }
    void Alloc(size_t count) { m_items.reserve(count); }
    void Shrink() { m_items.shrink_to_fit(); }
    void Sort(CompareFunction compare);

private:
    std::vector<std::unique_ptr<SmsResultData>> m_items;
};

/// An SMS send result: one element per group of numbers, and the cookie of the request.
class SmsResultBean : public wxObject {
public:
    SmsResultBean() = default;
    SmsResultBean(const SmsResultBean&) = default;
    SmsResultBean& operator=(const SmsResultBean&) = default;

    /// A copy of the element at `index` (from 0); a default element when out of range.
    SmsResultData GetItem(int index) const;
    int GetCount() const { return static_cast<int>(m_data.GetCount()); }
    void AppendData(const SmsResultData& data) { m_data.Add(data); }
    wxString GetCookie() const { return m_cookie; }
    void SetCookie(const wxString& cookie) { m_cookie = cookie; }

private:
    SmsResultDataArray m_data;
    wxString m_cookie;
};

/// An incoming SMS.
class SmsMobileBean : public wxObject {
public:
    SmsMobileBean() = default;
    SmsMobileBean(const SmsMobileBean&) = default;
    SmsMobileBean& operator=(const SmsMobileBean&) = default;

    wxString GetMobile() const { return m_mobile; }
    void SetMobile(const wxString& mobile) { m_mobile = mobile; }
    wxString GetSmsMsg() const { return m_smsMsg; }
    void SetSmsMsg(const wxString& text) { m_smsMsg = text; }
    wxString GetCookie() const { return m_cookie; }
    void SetCookie(const wxString& cookie) { m_cookie = cookie; }

private:
    wxString m_mobile;
    wxString m_smsMsg;
    wxString m_cookie;
};
