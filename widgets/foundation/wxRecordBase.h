#pragma once
// A string-keyed record of typed column values.
#include <memory>
#include <unordered_map>

#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

#include "Column_Value.h"
#include "wxColumnArray.h"

/// Columns by exact name. Setters create or overwrite a column; getters
/// parse the stored text and return the default only for a missing column.
class wxRecordBase : public wxObject {
public:
    wxRecordBase() = default;
    wxRecordBase(const wxRecordBase& other) : wxObject() { Copy(other); }
    ~wxRecordBase() override = default;

    virtual void Copy(const wxRecordBase& other);
    virtual wxRecordBase& operator=(const wxRecordBase& other);

    void SetString(const wxString& name, const wxString& value);
    void SetInt(const wxString& name, const int& value);
    void SetLong(const wxString& name, const long& value);
    void SetFloat(const wxString& name, const float& value);
    void SetBool(const wxString& name, const bool& value);

    wxString GetString(const wxString& name, const wxString& defaultValue = wxEmptyString) const;
    /// Leading digits count; text that is not a number gives 0.
    int GetInt(const wxString& name, int defaultValue = 0) const;
    long GetLong(const wxString& name, const long& defaultValue = 0) const;
    float GetFloat(const wxString& name, const float& defaultValue = 0) const;
    /// The text read as a decimal integer; non-zero is true.
    bool GetBool(const wxString& name, bool defaultValue = false) const;

    bool ExistColumn(const wxString& name) const;
    /// Copies of every column.
    wxColumnArray GetColumns() const;
    void Release();
    /// Nothing to save for a plain record.
    bool Save() { return true; }

private:
    void Set(const wxString& name, const wxString& value, int type);
    const Column_Value* Find(const wxString& name) const;

    std::unordered_map<wxString, std::unique_ptr<Column_Value>, wxStringHash, wxStringEqual> m_columns;
};
