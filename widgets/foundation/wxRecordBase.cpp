/*
 * Keeps a record as named columns whose values are held as text. The typed setters format a value
 * and go through Set; the typed getters go through Find and parse the text again. Each column
 * object belongs to the record, so copying a record duplicates its columns.
 */
#include "wxRecordBase.h"

#include "FoundationFiles.h"

void wxRecordBase::Copy(const wxRecordBase& other) {
    // Without this test, copying a record onto itself would release the columns before they are
    // read.
    if (this == &other) return;
    Release();
    for (const auto& entry : other.m_columns) m_columns[entry.first] = std::make_unique<Column_Value>(*entry.second);
}

wxRecordBase& wxRecordBase::operator=(const wxRecordBase& other) {
    Copy(other);
    return *this;
}

void wxRecordBase::Set(const wxString& name, const wxString& value, int type) {
    // The lookup inserts an empty slot for a new name, which the null test then fills; an existing
    // column is reused and gets the new type along with the value.
    auto& column = m_columns[name];
    if (!column) column = std::make_unique<Column_Value>(name, type);
    column->SetValue(value, type);
}

// The pointer stays the record's property and is no longer valid after Release or after another
// record is copied in.
const Column_Value* wxRecordBase::Find(const wxString& name) const {
    const auto it = m_columns.find(name);
    return it == m_columns.end() ? nullptr : it->second.get();
}

void wxRecordBase::SetString(const wxString& name, const wxString& value) { Set(name, value, Column_Value::TypeString); }
void wxRecordBase::SetInt(const wxString& name, const int& value) {
    Set(name, wxString::Format("%d", value), Column_Value::TypeInt);
}
void wxRecordBase::SetLong(const wxString& name, const long& value) {
    Set(name, wxString::Format("%ld", value), Column_Value::TypeLong);
}
void wxRecordBase::SetFloat(const wxString& name, const float& value) {
    // "%f" keeps six decimals, so 1.5 is stored as "1.500000" and 0.0000001 as "0.000000".
    Set(name, wxString::Format("%f", static_cast<double>(value)), Column_Value::TypeFloat);
}
void wxRecordBase::SetBool(const wxString& name, const bool& value) {
    Set(name, value ? "1" : "0", Column_Value::TypeBool);
}

// The default serves only for a missing column; one that holds empty text returns that text.
wxString wxRecordBase::GetString(const wxString& name, const wxString& defaultValue) const {
    const Column_Value* column = Find(name);
    return column ? column->GetValue() : defaultValue;
}

int wxRecordBase::GetInt(const wxString& name, int defaultValue) const {
    const Column_Value* column = Find(name);
    return column ? daxfoundation::ParseInt(column->GetValue()) : defaultValue;
}

long wxRecordBase::GetLong(const wxString& name, const long& defaultValue) const {
    const Column_Value* column = Find(name);
    return column ? daxfoundation::ParseLong(column->GetValue()) : defaultValue;
}

float wxRecordBase::GetFloat(const wxString& name, const float& defaultValue) const {
    const Column_Value* column = Find(name);
    return column ? static_cast<float>(daxfoundation::ParseDouble(column->GetValue())) : defaultValue;
}

bool wxRecordBase::GetBool(const wxString& name, bool defaultValue) const {
    const Column_Value* column = Find(name);
    return column ? daxfoundation::ParseLong(column->GetValue()) != 0 : defaultValue;
}

bool wxRecordBase::ExistColumn(const wxString& name) const { return Find(name) != nullptr; }

// The array receives copies, so changing it leaves the record as it is.
wxColumnArray wxRecordBase::GetColumns() const {
    wxColumnArray columns;
    for (const auto& entry : m_columns) columns.Add(*entry.second);
    return columns;
}

void wxRecordBase::Release() { m_columns.clear(); }
