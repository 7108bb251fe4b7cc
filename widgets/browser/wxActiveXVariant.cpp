/*
 * Converts values between VARIANT and wxVariant in both directions. The source's type decides what
 * ConvertVariantToWx produces, whereas ConvertWxToVariant obeys the type already set in its
 * destination. By-reference variants are read and written through their pointer, and arrays are
 * refused both ways. VarTypeOfWxVariant supplies a type where neither side names a concrete one.
 */
#include "wxActiveXVariant.h"

#include <wx/datetime.h>

namespace {

bool DateToWx(DATE date, wxVariant& to) {
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(date, &st)) return false;
    wxDateTime dt;
    // SYSTEMTIME counts months from 1, wxDateTime from 0, so March goes from 3 to 2.
    dt.Set(st.wDay, static_cast<wxDateTime::Month>(st.wMonth - 1), st.wYear, st.wHour, st.wMinute, st.wSecond,
           st.wMilliseconds);
    to = dt;
    return true;
}

template <typename T>
T& Target(VARIANT& to, T& own) {
    // Selects the place to write: the caller's storage for a by-reference variant, otherwise the
    // variant's own field. The type of that field also decides how the pointer is read, so the
    // field passed must match the variant's type.
    return to.IsByRef() ? *static_cast<T*>(to.byref) : own;
}

}  // namespace

// Returns false when nothing could be converted. An array leaves the destination as it was; a null
// reference or an unsupported type makes it null.
bool ConvertVariantToWx(const VARIANT& from, wxVariant& to) {
    if (from.vt & VT_ARRAY) return false;
    const bool byRef = from.IsByRef();
    if (byRef && !from.byref) {
        to.MakeNull();
        return false;
    }
    const VARTYPE t = from.BaseType();
    // Reads either the variant's own field or, by reference, the value pointed to, using the
    // field's type for the cast.
    auto ref = [&](auto* own) -> decltype(*own)& {
        using U = std::remove_reference_t<decltype(*own)>;
        return byRef ? *static_cast<U*>(from.byref) : *own;
    };
    switch (t) {
        case VT_I2: to = static_cast<long>(ref(&from.iVal)); return true;
        case VT_UI2: to = static_cast<long>(ref(&from.uiVal)); return true;
        case VT_I4: case VT_ERROR: case VT_INT: to = static_cast<long>(ref(&from.lVal)); return true;
        // Goes through int32_t so that the result is the same whether long has 32 or 64 bits:
        // 0xFFFFFFFF becomes -1.
        case VT_UI4: case VT_UINT: to = static_cast<long>(static_cast<int32_t>(ref(&from.ulVal))); return true;
        case VT_R4: to = static_cast<double>(ref(&from.fltVal)); return true;
        case VT_R8: to = ref(&from.dblVal); return true;
        case VT_DATE: {
            to = wxDateTime();  // invalid until converted
            if (byRef) return DateToWx(*static_cast<const DATE*>(from.byref), to);
            VARIANT d;
            if (FAILED(VariantChangeType(&d, &from, 0, VT_DATE))) return false;
            return DateToWx(d.date, to);
        }
        case VT_BSTR: to = ref(&from.bstrVal).text; return true;
        case VT_DISPATCH: to = static_cast<void*>(ref(&from.pdispVal)); return true;
        case VT_UNKNOWN: to = ref(&from.punkVal); return true;
        case VT_BOOL: to = ref(&from.boolVal) != 0; return true;
        case VT_VARIANT: {
            if (byRef) return ConvertVariantToWx(*static_cast<const VARIANT*>(from.byref), to);
            VARIANT copy;
            // Here the destination's present type says what is wanted: one that holds a double
            // asks for VT_R8.
            if (FAILED(VariantChangeType(&copy, &from, 0, VarTypeOfWxVariant(to)))) copy.Clear();
            const bool ok = ConvertVariantToWx(copy, to);
            copy.Clear();
            return ok;
        }
        case VT_DECIMAL: {
            double d = 0;
            if (FAILED(VarR8FromDec(&ref(&from.decVal), &d))) {
                to.MakeNull();
                return false;
            }
            to = d;
            return true;
        }
        // The step through unsigned char keeps codes above 127 positive: a cVal of -23 becomes
        // character 233.
        case VT_I1: to = wxUniChar(static_cast<unsigned char>(ref(&from.cVal))); return true;
        case VT_UI1: to = wxUniChar(ref(&from.bVal)); return true;
        default:
            to.MakeNull();
            return false;
    }
}

// The caller must set to.vt beforehand, as it selects the conversion. The result is false if the
// value does not convert to that type, or if a by-reference destination has no pointer.
bool ConvertWxToVariant(const wxVariant& from, VARIANT& to) {
    if (to.vt & VT_ARRAY) return false;
    if (to.IsByRef() && !to.byref) return false;
    const VARTYPE t = to.BaseType();
    switch (t) {
        case VT_I2: case VT_UI2: {
            long l;
            if (!from.Convert(&l)) return false;
            // Only the low 16 bits are kept: 70000 is stored as 4464.
            Target(to, to.iVal) = static_cast<int16_t>(l);
            return true;
        }
        case VT_I4: case VT_ERROR: case VT_UI4: case VT_INT: case VT_UINT: {
            long l;
            if (!from.Convert(&l)) return false;
            Target(to, to.lVal) = static_cast<int32_t>(l);
            return true;
        }
        case VT_R4: {
            double d;
            if (!from.Convert(&d)) return false;
            Target(to, to.fltVal) = static_cast<float>(d);
            return true;
        }
        case VT_R8: {
            double d;
            if (!from.Convert(&d)) return false;
            Target(to, to.dblVal) = d;
            return true;
        }
        case VT_DATE: {
            wxDateTime dt;
            if (!from.Convert(&dt) || !dt.IsValid()) return false;
            // The fields are taken in local time, matching DateToWx, which builds its date from
            // local fields; the month is shifted back to start at 1.
            const wxDateTime::Tm tm = dt.GetTm(wxDateTime::Local);
            SYSTEMTIME st;
            st.wYear = static_cast<uint16_t>(tm.year);
            st.wMonth = static_cast<uint16_t>(tm.mon + 1);
            st.wDay = tm.mday;
            st.wHour = tm.hour;
            st.wMinute = tm.min;
            st.wSecond = tm.sec;
            st.wMilliseconds = tm.msec;
            st.wDayOfWeek = 0;
            DATE d;
            if (!SystemTimeToVariantTime(&st, &d)) return false;
            Target(to, to.date) = d;
            return true;
        }
        case VT_BSTR: {
            wxString s;
            if (!from.Convert(&s)) return false;
            Target(to, to.bstrVal) = AxBstr(s);
            return true;
        }
        case VT_DISPATCH: case VT_UNKNOWN: {
            // Only a wxVariant that really holds a pointer will do; text or numbers are not turned
            // into one.
            if (from.GetType() != "void*") return false;
            void* p = from.GetVoidPtr();
            if (t == VT_DISPATCH) Target(to, to.pdispVal) = static_cast<AxDispatch*>(p);
            else Target(to, to.punkVal) = p;
            return true;
        }
        case VT_BOOL: {
            bool b;
            if (!from.Convert(&b)) return false;
            // True is stored as 1, not -1, so readers should compare with zero, as
            // ConvertVariantToWx does.
            Target(to, to.boolVal) = b ? 1 : 0;
            return true;
        }
        case VT_VARIANT: {
            // A referenced VARIANT is filled according to the type it already has.
            if (to.IsByRef()) return ConvertWxToVariant(from, *static_cast<VARIANT*>(to.byref));
            to.Clear();
            // With no type requested, the value's own type is used. The second pass cannot come
            // back here, because VarTypeOfWxVariant does not return VT_VARIANT; a list gives
            // VT_ARRAY and is refused at the top.
            to.vt = VarTypeOfWxVariant(from);
            return ConvertWxToVariant(from, to);
        }
        case VT_DECIMAL: {
            double d;
            if (!from.Convert(&d)) return false;
            DECIMAL dec;
            if (FAILED(VarDecFromR8(d, &dec))) return false;
            Target(to, to.decVal) = dec;
            return true;
        }
        case VT_I1: case VT_UI1: {
            wxUniChar c;
            if (!from.Convert(&c)) return false;
            // Keeps the low byte of the character code: 0x141 is stored as 0x41.
            Target(to, to.bVal) = static_cast<uint8_t>(c.GetValue() & 0xFF);
            return true;
        }
        default:
            return false;
    }
}

// Goes by the type name wxVariant reports. Names not listed, including that of a null variant,
// give VT_NULL, for which ConvertWxToVariant returns false.
VARTYPE VarTypeOfWxVariant(const wxVariant& v) {
    const wxString type = v.GetType();
    if (type == "bool") return VT_BOOL;
    if (type == "char") return VT_I1;
    if (type == "datetime" || type == "date" || type == "time") return VT_DATE;
    if (type == "double") return VT_R8;
    if (type == "list" || type == "stringlist") return VT_ARRAY;
    if (type == "long") return VT_I4;
    if (type == "string") return VT_BSTR;
    if (type == "void*") return VT_VOID | VT_BYREF;
    return VT_NULL;
}
