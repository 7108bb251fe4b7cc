#pragma once
// Our automation value: the VARIANT of the ActiveX host layer, with its type
// codes, by-reference values, arrays, OLE dates and DECIMAL, the coercions
// the host uses, and the JSON results of page scripts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

typedef uint16_t VARTYPE;
typedef int32_t HRESULT;
typedef int32_t DISPID;
typedef int16_t VARIANT_BOOL;
typedef double DATE;

enum : VARTYPE {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7,
    VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13,
    VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21,
    VT_INT = 22, VT_UINT = 23, VT_VOID = 24, VT_HRESULT = 25, VT_PTR = 26, VT_SAFEARRAY = 27,
    VT_ARRAY = 0x2000, VT_BYREF = 0x4000, VT_TYPEMASK = 0x0fff
};

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Result codes with their automation values.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000E);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

class AxDispatch;

/// A 96-bit scaled decimal (value = ±(hi32:lo64) / 10^scale).
struct DECIMAL {
    uint16_t wReserved = 0;
    uint8_t scale = 0;   // 0..28
    uint8_t sign = 0;    // 0x80 for negative
    uint32_t Hi32 = 0;
    uint64_t Lo64 = 0;
};
constexpr uint8_t DECIMAL_NEG = 0x80;

/// A string that can be null, as a BSTR can.
struct AxBstr {
    wxString text;
    bool isNull = true;
    AxBstr() = default;
    AxBstr(const wxString& s) : text(s), isNull(false) {}
};

/// Calendar breakdown of a date (month 1..12, day of week 0 = Sunday).
struct SYSTEMTIME {
    uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
    uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

/// A tagged automation value. With VT_BYREF, `byref` points at a value of
/// the base type held elsewhere (int16_t for VT_BOOL and VT_I2, AxBstr for
/// VT_BSTR, AxVariant for VT_VARIANT, AxDispatch* for VT_DISPATCH...). With
/// VT_ARRAY the elements are in `parray`.
class AxVariant {
public:
    VARTYPE vt = VT_EMPTY;
    union {
        int8_t cVal;
        uint8_t bVal;
        int16_t iVal;
        uint16_t uiVal;
        int32_t lVal;
        uint32_t ulVal;
        int64_t llVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        int64_t cyVal;
        AxDispatch* pdispVal;
        void* punkVal;
        void* byref;
    };
    DECIMAL decVal;
    AxBstr bstrVal;
    std::shared_ptr<std::vector<AxVariant>> parray;

    AxVariant() : llVal(0) {}
    static AxVariant I4(int32_t v);
    static AxVariant R8(double v);
    static AxVariant Bool(bool v);
    static AxVariant Bstr(const wxString& v);
    static AxVariant Date(DATE v);
    static AxVariant Ref(VARTYPE baseType, void* target);
    static AxVariant Array(std::vector<AxVariant> items);

    /// Resets to VT_EMPTY (VariantClear).
    void Clear();
    VARTYPE BaseType() const { return vt & VT_TYPEMASK; }
    bool IsByRef() const { return (vt & VT_BYREF) != 0; }
};

typedef AxVariant VARIANT;

void VariantInit(AxVariant* v);
HRESULT VariantClear(AxVariant* v);
HRESULT VariantCopy(AxVariant* dest, const AxVariant* src);

/// Coerces `src` into `dest` as `vt` (dest may be src). Supports the numeric
/// types, VT_BSTR, VT_BOOL, VT_DATE, VT_DECIMAL, VT_EMPTY/VT_NULL and, for a
/// by-reference source, VT_BYREF alone (keeps the reference). On failure
/// `dest` is left as it was and the error is returned.
HRESULT VariantChangeType(AxVariant* dest, const AxVariant* src, uint16_t flags, VARTYPE vt);

/// OLE dates: days since 1899-12-30, the fraction the time of day (its
/// absolute value for dates before). Years 100..9999.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st);
int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date);

HRESULT VarR8FromDec(const DECIMAL* dec, double* out);
HRESULT VarDecFromR8(double in, DECIMAL* out);

/// Parses the JSON of a script result: null -> VT_NULL, booleans -> VT_BOOL,
/// integral numbers that fit -> VT_I4, other numbers -> VT_R8, strings ->
/// VT_BSTR, arrays -> VT_ARRAY|VT_VARIANT, objects -> VT_BSTR with their JSON
/// text. Empty text (undefined) gives VT_EMPTY. False on malformed text.
bool AxVariantFromJson(const std::string& json, AxVariant& out);

/// JSON string literal for `text` (for script arguments).
std::string AxJsonQuote(const wxString& text);

/// True when `name` is a plain script identifier (letters, digits, _ and $,
/// not starting with a digit), optionally dotted (a.b.c).
bool AxIsScriptIdentifier(const wxString& name);
