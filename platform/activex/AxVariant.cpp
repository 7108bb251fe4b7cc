/*
 * Builds, copies and converts automation values, a type tag with its data. A conversion enters at
 * VariantChangeType, which resolves references with Deref, reads the source through NumberOf, then
 * range-checks or formats it and writes the destination on success. Date and DECIMAL arithmetic
 * have entry points of their own, which the conversions share. The last part turns JSON text into
 * values and quotes strings for use in scripts.
 */
#include "AxVariant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

AxVariant AxVariant::I4(int32_t v) {
    AxVariant r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

AxVariant AxVariant::R8(double v) {
    AxVariant r;
    r.vt = VT_R8;
    r.dblVal = v;
    return r;
}

AxVariant AxVariant::Bool(bool v) {
    AxVariant r;
    r.vt = VT_BOOL;
    r.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

AxVariant AxVariant::Bstr(const wxString& v) {
    AxVariant r;
    r.vt = VT_BSTR;
    r.bstrVal = AxBstr(v);
    return r;
}

AxVariant AxVariant::Date(DATE v) {
    AxVariant r;
    r.vt = VT_DATE;
    r.date = v;
    return r;
}

// The target isn't owned: it must outlive the variant and really be of `baseType`, because Deref
// casts the pointer without a check.
AxVariant AxVariant::Ref(VARTYPE baseType, void* target) {
    AxVariant r;
    r.vt = static_cast<VARTYPE>(baseType | VT_BYREF);
    r.byref = target;
    return r;
}

AxVariant AxVariant::Array(std::vector<AxVariant> items) {
    AxVariant r;
    r.vt = VT_ARRAY | VT_VARIANT;
    r.parray = std::make_shared<std::vector<AxVariant>>(std::move(items));
    return r;
}

// Drops the string and array as well as the number, so a reused variant doesn't hold on to old
// data.
void AxVariant::Clear() {
    vt = VT_EMPTY;
    llVal = 0;
    decVal = DECIMAL();
    bstrVal = AxBstr();
    parray.reset();
}

void VariantInit(AxVariant* v) {
    if (v) v->Clear();
}

HRESULT VariantClear(AxVariant* v) {
    if (!v) return E_INVALIDARG;
    v->Clear();
    return S_OK;
}

// Copies the value as it stands; unlike VariantChangeType it resolves no reference.
HRESULT VariantCopy(AxVariant* dest, const AxVariant* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest != src) *dest = *src;
    return S_OK;
}

// ---- dates ----

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last in its year.
    y -= m <= 2;
    // Floor division into 400-year eras: plain division would round toward zero and put year -1
    // into era 0 instead of -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: April
    // gives 155 / 5 = 31 and May 308 / 5 = 61. The -3 wraps in unsigned arithmetic, and the sum
    // wraps back to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, so that date
    // yields 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and eras.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. Day 1460, the 29 February that ends year 3
    // of the era, gives 1459 / 365 = 3, where a plain 1460 / 365 would already say 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula: day 31 gives 157 / 153 = 1, which is April, and the next line
    // makes it the 1st.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

// Day 0 of an automation date, as days from 1970-01-01: -25569.
const int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kMinDate = -657434.0;          // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;   // 9999-12-31 23:59:59

}  // namespace

// The whole part selects the day and the fraction is the time within it, running forward for
// negative dates too: -1.25 is 1899-12-29 06:00. Returns 0 with *st untouched when the date is out
// of range.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* st) {
    if (!st || !std::isfinite(date) || date < kMinDate || date > kMaxDate + 1e-6) return 0;
    double whole = std::trunc(date);
    double frac = std::fabs(date - whole);
    int64_t ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) {  // rounding reached the next day
        ms -= 86400000;
        whole += date < 0 ? -1 : 1;
    }
    int64_t y;
    unsigned m, d;
    const int64_t days = kOleEpoch + static_cast<int64_t>(whole);
    CivilFromDays(days, y, m, d);
    // The tolerance in the first check lets values just past the last day through; they come out
    // as year 10000 and are refused here.
    if (y < 100 || y > 9999) return 0;
    st->wYear = static_cast<uint16_t>(y);
    st->wMonth = static_cast<uint16_t>(m);
    st->wDay = static_cast<uint16_t>(d);
    // In C++ the remainder of a negative day count is negative, so 7 is added first. For
    // 1899-12-30, -25569 % 7 is -5, and -5 + 7 + 4 = 6, a Saturday with Sunday as 0.
    st->wDayOfWeek = static_cast<uint16_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    st->wHour = static_cast<uint16_t>(ms / 3600000);
    st->wMinute = static_cast<uint16_t>(ms / 60000 % 60);
    st->wSecond = static_cast<uint16_t>(ms / 1000 % 60);
    st->wMilliseconds = static_cast<uint16_t>(ms % 1000);
    return 1;
}

// Checks every field it uses and returns 0 without writing *date when one is out of range.
// wDayOfWeek is ignored.
int SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* date) {
    if (!st || !date) return 0;
    if (st->wYear < 100 || st->wYear > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999)
        return 0;
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000-02-29 passes and 1900-02-29 is
    // refused.
    const bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
    const unsigned maxDay = kDays[st->wMonth - 1] + (st->wMonth == 2 && leap ? 1 : 0);
    if (st->wDay > maxDay) return 0;
    const double day = static_cast<double>(DaysFromCivil(st->wYear, st->wMonth, st->wDay) - kOleEpoch);
    // The time is subtracted on days before the epoch, matching VariantTimeToSystemTime:
    // 1899-12-29 06:00 becomes -1 - 0.25 = -1.25.
    const double time =
        (st->wHour * 3600000.0 + st->wMinute * 60000.0 + st->wSecond * 1000.0 + st->wMilliseconds) / 86400000.0;
    *date = day < 0 ? day - time : day + time;
    return 1;
}

// ---- DECIMAL ----

namespace {
// The mantissa has 96 bits, and the steps below multiply and carry beyond 64, so 128-bit
// arithmetic is used.
typedef unsigned __int128 u128;
const u128 kDecMax = (static_cast<u128>(1) << 96) - 1;

u128 Pow10(int n) {
    u128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}
}  // namespace

// The value is mantissa / 10^scale: 12345 with scale 2 is 123.45. A mantissa too long for a double
// is rounded.
HRESULT VarR8FromDec(const DECIMAL* dec, double* out) {
    if (!dec || !out) return E_INVALIDARG;
    if (dec->scale > 28) return E_INVALIDARG;
    const u128 mant = (static_cast<u128>(dec->Hi32) << 64) | dec->Lo64;
    double v = static_cast<double>(mant) / static_cast<double>(Pow10(dec->scale));
    *out = (dec->sign & DECIMAL_NEG) ? -v : v;
    return S_OK;
}

// Goes through decimal text, not the binary fraction. 0.1 prints as 1.00000000000000e-01, giving
// fifteen digits and scale 15; stripping fourteen zeros leaves mantissa 1 with scale 1.
HRESULT VarDecFromR8(double in, DECIMAL* out) {
    if (!out) return E_INVALIDARG;
    // The bound is 2^96, one past the largest mantissa. NaN and the infinities are reported as
    // overflow as well.
    if (!std::isfinite(in) || std::fabs(in) >= 7.9228162514264338e28) return DISP_E_OVERFLOW;
    // Fifteen significant digits, as a double carries.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(in));
    // buf: d.dddddddddddddde±XX
    std::string digits;
    digits += buf[0];
    const char* p = buf + 2;
    while (*p && *p != 'e') digits += *p++;
    const int exp10 = std::atoi(p + 1);
    // value = digits * 10^(exp10 - 14)
    int scale = 14 - exp10;
    // Stops at scale 0, so zeros that belong to a whole number stay: 1500 starts with scale 11,
    // loses eleven zeros and keeps the digits "1500".
    while (!digits.empty() && digits.size() > 1 && digits.back() == '0' && scale > 0) {
        digits.pop_back();
        --scale;
    }
    u128 mant = 0;
    for (char c : digits) mant = mant * 10 + static_cast<unsigned>(c - '0');
    // A DECIMAL has no negative scale, so the missing zeros go into the mantissa: 1e20 arrives
    // with scale -6 and is multiplied by 10^6.
    if (scale < 0) {
        mant *= Pow10(-scale);
        scale = 0;
    }
    while (scale > 28) {  // too small to keep every digit: round the last off
        const bool up = mant % 10 >= 5;
        mant = mant / 10 + (up ? 1 : 0);
        --scale;
    }
    if (mant > kDecMax) return DISP_E_OVERFLOW;
    DECIMAL d;
    // A value rounded away to nothing, such as 1e-30, is stored as plain zero, without scale or
    // sign.
    d.scale = static_cast<uint8_t>(mant == 0 ? 0 : scale);
    d.sign = (in < 0 && mant != 0) ? DECIMAL_NEG : 0;
    d.Hi32 = static_cast<uint32_t>(mant >> 64);
    d.Lo64 = static_cast<uint64_t>(mant);
    *out = d;
    return S_OK;
}

// ---- coercion ----

namespace {

// Tells VariantChangeType which sources can become a DECIMAL straight from their 64-bit integer.
// Going through a double would keep just fifteen digits of a large VT_I8.
bool IsIntegerType(VARTYPE t) {
    switch (t) {
        case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
        case VT_UINT: case VT_I8: case VT_UI8: case VT_ERROR:
            return true;
        default:
            return false;
    }
}

// The value of `v` (by-reference resolved) as the variant it denotes.
bool Deref(const AxVariant& v, AxVariant& out) {
    if (!v.IsByRef()) {
        out = v;
        return true;
    }
    // A null reference fails here, and VariantChangeType reports it as DISP_E_BADVARTYPE.
    if (!v.byref) return false;
    const VARTYPE t = v.BaseType();
    out.Clear();
    out.vt = t;
    switch (t) {
        case VT_I1: out.cVal = *static_cast<int8_t*>(v.byref); break;
        case VT_UI1: out.bVal = *static_cast<uint8_t*>(v.byref); break;
        // VT_BOOL is written through iVal, and VT_DATE below through dblVal; this relies on their
        // sharing storage with boolVal and date, which the readers use.
        case VT_I2: case VT_BOOL: out.iVal = *static_cast<int16_t*>(v.byref); break;
        case VT_UI2: out.uiVal = *static_cast<uint16_t*>(v.byref); break;
        case VT_I4: case VT_INT: case VT_ERROR: out.lVal = *static_cast<int32_t*>(v.byref); break;
        case VT_UI4: case VT_UINT: out.ulVal = *static_cast<uint32_t*>(v.byref); break;
        case VT_I8: case VT_UI8: case VT_CY: out.llVal = *static_cast<int64_t*>(v.byref); break;
        case VT_R4: out.fltVal = *static_cast<float*>(v.byref); break;
        case VT_R8: case VT_DATE: out.dblVal = *static_cast<double*>(v.byref); break;
        case VT_BSTR: out.bstrVal = *static_cast<AxBstr*>(v.byref); break;
        case VT_DECIMAL: out.decVal = *static_cast<DECIMAL*>(v.byref); break;
        case VT_DISPATCH: out.pdispVal = *static_cast<AxDispatch**>(v.byref); break;
        case VT_UNKNOWN: out.punkVal = *static_cast<void**>(v.byref); break;
        // A reference to a variant is followed until a plain value is found, so callers never see
        // a by-reference type in `out`.
        case VT_VARIANT: return Deref(*static_cast<AxVariant*>(v.byref), out);
        default: return false;
    }
    return true;
}

// Numeric value of a plain (not by-reference) variant; integral sources
// keep exactness through `asInt`.
HRESULT NumberOf(const AxVariant& v, double& d, bool& integral, int64_t& asInt) {
    // On success `d` is set in every case, but `asInt` just while `integral` stays true, so
    // callers must test `integral` before using it.
    integral = true;
    switch (v.vt) {
        case VT_EMPTY: asInt = 0; break;
        case VT_I1: asInt = v.cVal; break;
        case VT_UI1: asInt = v.bVal; break;
        case VT_I2: asInt = v.iVal; break;
        case VT_UI2: asInt = v.uiVal; break;
        case VT_I4: case VT_INT: case VT_ERROR: asInt = v.lVal; break;
        case VT_UI4: case VT_UINT: asInt = v.ulVal; break;
        case VT_I8: case VT_UI8: asInt = v.llVal; break;
        // True counts as -1, the automation convention: converted to VT_I4 it gives -1, and to
        // VT_UI1 it overflows.
        case VT_BOOL: asInt = v.boolVal ? -1 : 0; break;
        case VT_R4: integral = false; d = v.fltVal; return S_OK;
        case VT_R8: case VT_DATE: integral = false; d = v.dblVal; return S_OK;
        case VT_DECIMAL: integral = false; return VarR8FromDec(&v.decVal, &d);
        case VT_BSTR: {
            // Blank text is a type mismatch, not zero. ToCDouble expects a point as the decimal
            // sign whatever the user's locale.
            const wxString s = v.bstrVal.text.Strip(wxString::both);
            if (s.empty()) return DISP_E_TYPEMISMATCH;
            double x = 0;
            if (!s.ToCDouble(&x)) return DISP_E_TYPEMISMATCH;
            integral = false;
            d = x;
            return S_OK;
        }
        default: return DISP_E_TYPEMISMATCH;
    }
    d = static_cast<double>(asInt);
    return S_OK;
}

// Rounds half to even, as automation coercion does.
double RoundEven(double d) {
    return std::nearbyint(d);  // default rounding mode is to nearest, ties to even
}

HRESULT ToInteger(const AxVariant& v, int64_t lo, int64_t hi, int64_t& out) {
    double d = 0;
    bool integral = false;
    int64_t i = 0;
    const HRESULT hr = NumberOf(v, d, integral, i);
    if (FAILED(hr)) return hr;
    if (!integral) {
        // Rounding comes before the range check: for VT_UI1, 255.4 becomes 255 and fits, while
        // 255.5 becomes 256 and overflows.
        const double r = RoundEven(d);
        // Written as a negated test because comparisons with NaN are false: NaN ends here as an
        // overflow and never reaches the cast.
        if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi))) return DISP_E_OVERFLOW;
        i = static_cast<int64_t>(r);
    }
    // Integer sources are compared as 64-bit integers, without a detour through a double.
    if (i < lo || i > hi) return DISP_E_OVERFLOW;
    out = i;
    return S_OK;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3.
wxString FormatDouble(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return wxString::FromAscii(buf);
}

wxString FormatDate(DATE date) {
    SYSTEMTIME st;
    // A number outside the date range is shown as a number instead of failing.
    if (!VariantTimeToSystemTime(date, &st)) return FormatDouble(date);
    const bool hasTime = st.wHour || st.wMinute || st.wSecond;
    // Day 0 with a time is taken as a bare time: 0.25 gives "06:00:00", while 0 gives "1899-12-30"
    // and 1.5 gives "1899-12-31 12:00:00".
    if (std::trunc(date) == 0 && hasTime)
        return wxString::Format("%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    wxString s = wxString::Format("%04u-%02u-%02u", st.wYear, st.wMonth, st.wDay);
    if (hasTime) s += wxString::Format(" %02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    return s;
}

// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]", "YYYY-MM-DDTHH:MM[:SS]" and "HH:MM[:SS]".
bool ParseDate(const wxString& text, DATE& out) {
    const std::string s = text.Strip(wxString::both).ToStdString();
    SYSTEMTIME st;
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    int n = 0;
    char sep = 0;
    // A length of 10 demands full-width fields. "2024-1-5" has 8 characters, drops to the time
    // branch and fails there for want of a colon.
    if (std::sscanf(s.c_str(), "%4u-%2u-%2u%n", &y, &mo, &d, &n) == 3 && (n == 10)) {
        const char* rest = s.c_str() + n;
        if (*rest) {
            int m2 = 0;
            sep = *rest;
            if ((sep != ' ' && sep != 'T') ||
                std::sscanf(rest + 1, "%2u:%2u%n", &h, &mi, &m2) != 2)
                return false;
            rest += 1 + m2;
            if (*rest == ':') {
                int m3 = 0;
                if (std::sscanf(rest + 1, "%2u%n", &se, &m3) != 1) return false;
                rest += 1 + m3;
            }
            // Text left over after the time makes the whole string invalid.
            if (*rest) return false;
        }
    } else {
        int m2 = 0;
        if (std::sscanf(s.c_str(), "%2u:%2u%n", &h, &mi, &m2) != 2) return false;
        const char* rest = s.c_str() + m2;
        if (*rest == ':') {
            int m3 = 0;
            if (std::sscanf(rest + 1, "%2u%n", &se, &m3) != 1) return false;
            rest += 1 + m3;
        }
        if (*rest) return false;
        // This branch doesn't pass through SystemTimeToVariantTime, so it checks the ranges
        // itself. "06:30" then gives 23400 / 86400, a time on day 0.
        if (h > 23 || mi > 59 || se > 59) return false;
        out = (h * 3600.0 + mi * 60.0 + se) / 86400.0;
        return true;
    }
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(se);
    // Impossible dates and times, such as month 13 or 24:00, are refused here.
    return SystemTimeToVariantTime(&st, &out) != 0;
}

HRESULT ToString(const AxVariant& v, wxString& out) {
    switch (v.vt) {
        case VT_EMPTY: out.clear(); return S_OK;
        case VT_BSTR: out = v.bstrVal.text; return S_OK;
        // Gives "-1" rather than a word; converting the text back to VT_BOOL yields true again.
        case VT_BOOL: out = v.boolVal ? "-1" : "0"; return S_OK;
        case VT_R4: out = FormatDouble(v.fltVal); return S_OK;
        case VT_R8: out = FormatDouble(v.dblVal); return S_OK;
        case VT_DATE: out = FormatDate(v.date); return S_OK;
        case VT_DECIMAL: {
            const u128 mant = (static_cast<u128>(v.decVal.Hi32) << 64) | v.decVal.Lo64;
            std::string digits;
            u128 m = mant;
            // The loop runs at least once, so a zero mantissa still gives the digit "0".
            do {
                digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
                m /= 10;
            } while (m);
            // Zeros are put in front until a digit stands before the point: mantissa 5 with scale
            // 2 grows to "005" and becomes "0.05".
            const size_t scale = v.decVal.scale;
            while (digits.size() <= scale) digits.insert(digits.begin(), '0');
            if (scale) digits.insert(digits.size() - scale, ".");
            if ((v.decVal.sign & DECIMAL_NEG) && mant) digits.insert(digits.begin(), '-');
            out = wxString::FromAscii(digits.c_str());
            return S_OK;
        }
        // Reached by integers and by types without a number. NumberOf rejects the latter; its
        // non-integral sources have cases above, so `i` holds the value.
        default: {
            double d = 0;
            bool integral = false;
            int64_t i = 0;
            const HRESULT hr = NumberOf(v, d, integral, i);
            if (FAILED(hr)) return hr;
            out = wxString::Format("%lld", static_cast<long long>(i));
            return S_OK;
        }
    }
}

}  // namespace

// Works on local copies and writes *dest after success, so dest and src may be the same variant
// and a failure leaves dest unchanged. `flags` isn't used.
HRESULT VariantChangeType(AxVariant* dest, const AxVariant* src, uint16_t flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // Arrays aren't converted element by element; they can just be copied to the same type.
    if ((src->vt & VT_ARRAY) || (vt & VT_ARRAY)) {
        if (src->vt == vt) return VariantCopy(dest, src);
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_BYREF) {  // keep the reference of a by-reference value
        if (!src->IsByRef()) return DISP_E_TYPEMISMATCH;
        *dest = *src;
        return S_OK;
    }
    if (vt & VT_BYREF) return DISP_E_BADVARTYPE;
    AxVariant v;
    if (!Deref(*src, v)) return DISP_E_BADVARTYPE;
    AxVariant r;
    r.vt = vt;
    // Also serves types the switch below doesn't list, such as VT_DISPATCH. A by-reference source
    // arrives here resolved, so dest receives the plain value.
    if (v.vt == vt) {
        *dest = v;
        return S_OK;
    }
    // Null turns into VT_EMPTY or stays null, never into 0 or empty text.
    if (v.vt == VT_NULL) {
        if (vt == VT_EMPTY) {
            dest->Clear();
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    int64_t i = 0;
    HRESULT hr = S_OK;
    switch (vt) {
        case VT_EMPTY: r.Clear(); break;
        case VT_NULL: if (v.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH; break;
        case VT_I1: hr = ToInteger(v, INT8_MIN, INT8_MAX, i); r.cVal = static_cast<int8_t>(i); break;
        case VT_UI1: hr = ToInteger(v, 0, UINT8_MAX, i); r.bVal = static_cast<uint8_t>(i); break;
        case VT_I2: hr = ToInteger(v, INT16_MIN, INT16_MAX, i); r.iVal = static_cast<int16_t>(i); break;
        case VT_UI2: hr = ToInteger(v, 0, UINT16_MAX, i); r.uiVal = static_cast<uint16_t>(i); break;
        case VT_I4: case VT_INT: case VT_ERROR:
            hr = ToInteger(v, INT32_MIN, INT32_MAX, i);
            r.lVal = static_cast<int32_t>(i);
            break;
        case VT_UI4: case VT_UINT: hr = ToInteger(v, 0, UINT32_MAX, i); r.ulVal = static_cast<uint32_t>(i); break;
        case VT_I8: hr = ToInteger(v, INT64_MIN, INT64_MAX, i); r.llVal = i; break;
        case VT_R4: case VT_R8: {
            double d = 0;
            bool integral = false;
            hr = NumberOf(v, d, integral, i);
            if (vt == VT_R4) {
                // A finite value too large for a float, such as 1e39, overflows; infinities and
                // NaN pass through.
                if (SUCCEEDED(hr) && std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
                    hr = DISP_E_OVERFLOW;
                r.fltVal = static_cast<float>(d);
            } else {
                r.dblVal = d;
            }
            break;
        }
        case VT_BOOL: {
            // The two words are matched without case. Other text must be a number: "0" is false,
            // and "yes" is a type mismatch.
            if (v.vt == VT_BSTR) {
                const wxString s = v.bstrVal.text.Strip(wxString::both);
                if (s.CmpNoCase("true") == 0) { r.boolVal = VARIANT_TRUE; break; }
                if (s.CmpNoCase("false") == 0) { r.boolVal = VARIANT_FALSE; break; }
            }
            double d = 0;
            bool integral = false;
            hr = NumberOf(v, d, integral, i);
            r.boolVal = (integral ? i != 0 : d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        }
        case VT_DATE: {
            // Text has to look like a date or time: "45000" is a mismatch, although the number
            // 45000 converts.
            if (v.vt == VT_BSTR) {
                if (!ParseDate(v.bstrVal.text, r.date)) hr = DISP_E_TYPEMISMATCH;
                break;
            }
            double d = 0;
            bool integral = false;
            hr = NumberOf(v, d, integral, i);
            if (SUCCEEDED(hr) && !(d >= kMinDate && d <= kMaxDate + 1e-6)) hr = DISP_E_OVERFLOW;
            r.date = d;
            break;
        }
        case VT_DECIMAL: {
            if (IsIntegerType(v.vt)) {
                double d = 0;
                bool integral = false;
                hr = NumberOf(v, d, integral, i);
                // Negating INT64_MIN directly would overflow, so 1 is added before the negation
                // and again after it, in 128 bits. For -5 that is -(-4) + 1 = 5.
                const u128 mag = i < 0 ? static_cast<u128>(-(i + 1)) + 1 : static_cast<u128>(i);
                r.decVal.sign = i < 0 ? DECIMAL_NEG : 0;
                r.decVal.Hi32 = static_cast<uint32_t>(mag >> 64);
                r.decVal.Lo64 = static_cast<uint64_t>(mag);
                break;
            }
            double d = 0;
            bool integral = false;
            hr = NumberOf(v, d, integral, i);
            // The remaining sources, such as floating-point numbers and text, pass through a
            // double and keep fifteen digits.
            if (SUCCEEDED(hr)) hr = VarDecFromR8(integral ? static_cast<double>(i) : d, &r.decVal);
            break;
        }
        case VT_BSTR: {
            wxString s;
            hr = ToString(v, s);
            r.bstrVal = AxBstr(s);
            break;
        }
        default:
            return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) return hr;
    *dest = r;
    return S_OK;
}

// ---- JSON ----

namespace {
// Numbers become VT_I4 when they are whole and fit 32 bits, otherwise VT_R8: 2147483647 stays an
// integer and 2147483648 becomes a double.
AxVariant FromJson(const nlohmann::json& j) {
    AxVariant r;
    switch (j.type()) {
        case nlohmann::json::value_t::null: r.vt = VT_NULL; break;
        case nlohmann::json::value_t::boolean: r = AxVariant::Bool(j.get<bool>()); break;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: {
            // The parser stores integers without a minus sign as unsigned, so the signed branch
            // handles the negative ones.
            if (j.is_number_unsigned()) {
                const uint64_t u = j.get<uint64_t>();
                if (u <= INT32_MAX) r = AxVariant::I4(static_cast<int32_t>(u));
                else r = AxVariant::R8(static_cast<double>(u));
            } else {
                const int64_t s = j.get<int64_t>();
                if (s >= INT32_MIN && s <= INT32_MAX) r = AxVariant::I4(static_cast<int32_t>(s));
                else r = AxVariant::R8(static_cast<double>(s));
            }
            break;
        }
        case nlohmann::json::value_t::number_float: {
            const double d = j.get<double>();
            // 3.0 becomes the integer 3. Negative zero stays a double, because an integer cannot
            // hold its sign.
            if (d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX && !(d == 0 && std::signbit(d)))
                r = AxVariant::I4(static_cast<int32_t>(d));
            else
                r = AxVariant::R8(d);
            break;
        }
        case nlohmann::json::value_t::string:
            r = AxVariant::Bstr(wxString::FromUTF8(j.get_ref<const std::string&>()));
            break;
        case nlohmann::json::value_t::array: {
            std::vector<AxVariant> items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(FromJson(e));
            r = AxVariant::Array(std::move(items));
            break;
        }
        default:
            // In parsed text this is an object, which is passed on as its JSON text.
            r = AxVariant::Bstr(wxString::FromUTF8(j.dump()));
            break;
    }
    return r;
}
}  // namespace

// Blank input is a success and gives VT_EMPTY, whereas the JSON word null gives VT_NULL. On
// malformed text `out` is left as it was.
bool AxVariantFromJson(const std::string& json, AxVariant& out) {
    if (json.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.Clear();
        return true;
    }
    // The false makes the parser return a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) return false;
    out = FromJson(j);
    return true;
}

std::string AxJsonQuote(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The length is passed along so that a null character inside the text doesn't cut it short.
    std::string s(utf8.data(), utf8.length());
    // Escape the two line separators too: they end a statement in older script engines.
    std::string out = nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(out.size());
    for (size_t k = 0; k < out.size(); ++k) {
        // U+2028 and U+2029 are the UTF-8 bytes E2 80 A8 and E2 80 A9, which dump leaves unescaped
        // here. All three bytes are replaced by one escape, so the index skips two more.
        if (static_cast<unsigned char>(out[k]) == 0xE2 && k + 2 < out.size() &&
            static_cast<unsigned char>(out[k + 1]) == 0x80 &&
            (static_cast<unsigned char>(out[k + 2]) == 0xA8 || static_cast<unsigned char>(out[k + 2]) == 0xA9)) {
            safe += static_cast<unsigned char>(out[k + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            k += 2;
        } else if (out[k] == '<') {
            safe += "\\u003c";  // never close a surrounding script element
        } else {
            safe += out[k];
        }
    }
    // The surrounding quotes are part of the result, so callers must not add their own.
    return safe;
}

// Accepts ASCII names joined by dots: "app.onLoad" and "a1" pass, while "1a", ".a" and "a..b"
// fail. Reserved words aren't checked.
bool AxIsScriptIdentifier(const wxString& name) {
    if (name.empty()) return false;
    bool atStart = true;
    for (wxUniChar c : name) {
        const wxUniChar::value_type u = c.GetValue();
        if (u == '.') {
            if (atStart) return false;
            atStart = true;
            continue;
        }
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '$';
        const bool digit = u >= '0' && u <= '9';
        if (!(letter || (digit && !atStart))) return false;
        atStart = false;
    }
    // Still at a start here means that the name ended in a dot, as in "a.".
    return !atStart;
}
