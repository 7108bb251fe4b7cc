/*
 * Answers which users belong to a desk or mobile number, matching the exact text.
 */
#include "PbxDirectory.h"

PbxDirectory* PbxDirectory::GetInstance() {
    static PbxDirectory instance;
    return &instance;
}

namespace {
wxArrayString Lookup(const std::map<wxString, wxArrayString>& numbers, const wxString& number) {
    // Unlike operator[], find adds no entry for an unknown number, which GetCount would count.
    const auto it = numbers.find(number);
    return it == numbers.end() ? wxArrayString() : it->second;
}
}  // namespace

wxArrayString PbxDirectory::GetDeskUsers(const wxString& number) const { return Lookup(m_desk, number); }
wxArrayString PbxDirectory::GetMobileUsers(const wxString& number) const { return Lookup(m_mobile, number); }
