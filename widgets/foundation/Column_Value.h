#pragma once
// One named value of a record, kept as text with a type code.
#include <wx/object.h>
#include <wx/string.h>

/// A record column: name, value text and the type code of the setter that
/// wrote it (0 int, 1 string, 2 long, 3 float, 4 bool). Readers parse the
/// text; the code only travels along.
class Column_Value : public wxObject {
public:
    enum Type { TypeInt = 0, TypeString = 1, TypeLong = 2, TypeFloat = 3, TypeBool = 4 };

    Column_Value() = default;
    explicit Column_Value(const wxString& name, int type = TypeString) : m_name(name), m_type(type) {}
    Column_Value(const wxString& name, const wxString& value, int type) : m_name(name), m_value(value), m_type(type) {}
    Column_Value(const Column_Value& other) : wxObject() { Copy(other); }
    ~Column_Value() override = default;

    virtual Column_Value& operator=(const Column_Value& other);
    virtual void Copy(const Column_Value& other);

    const wxString& GetName() const { return m_name; }
    const wxString& GetValue() const { return m_value; }
    int GetType() const { return m_type; }
    void SetValue(const wxString& value, int type) {
        m_value = value;
        m_type = type;
    }

private:
    wxString m_name;
    wxString m_value;
    int m_type = TypeString;
};
