// Automation values: dates, DECIMAL, coercions, JSON script results and the
// conversions to and from wx variants.
#include <cmath>

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "AxVariant.h"
#include "wxActiveXVariant.h"

namespace {

// An OLE date counts whole days from 30 December 1899, and its fraction is the time of day. Below
// zero the fraction still counts forward from midnight: -1.25 is day -1, 29 December, at 06:00.
struct DateCase {
    double date;
    int y, mo, d, h, mi, s;
};

TEST(AxVariantDates, OleDatesSplitAndJoinBothWays) {
    // 1900 was no leap year, so day 60 is 28 February and day 61 is 1 March. 2958465 is the last
    // day of 9999.
    const DateCase cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},   {1.0, 1899, 12, 31, 0, 0, 0},  {2.5, 1900, 1, 1, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0}, {36526.0, 2000, 1, 1, 0, 0, 0}, {45000.5, 2023, 3, 15, 12, 0, 0},
        {60.0, 1900, 2, 28, 0, 0, 0},   {61.0, 1900, 3, 1, 0, 0, 0},   {2958465.0, 9999, 12, 31, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        SYSTEMTIME st;
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
        EXPECT_EQ(st.wYear, c.y);
        EXPECT_EQ(st.wMonth, c.mo);
        EXPECT_EQ(st.wDay, c.d);
        EXPECT_EQ(st.wHour, c.h);
        EXPECT_EQ(st.wMinute, c.mi);
        EXPECT_EQ(st.wSecond, c.s);
        DATE back = 0;
        // The join starts from the fields the split has just produced, so the trip must end on the
        // same double it began with.
        ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
        EXPECT_DOUBLE_EQ(back, c.date);
    }
}

TEST(AxVariantDates, ImpossibleDatesAreRefused) {
    SYSTEMTIME st;
    st.wYear = 2023, st.wMonth = 2, st.wDay = 29;
    DATE d;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &d));
    // Only the year changes here. 29 February exists in 2024, which shows the refusal above came
    // from checking the day against the month and year together.
    st.wYear = 2024;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &d));
    st.wMonth = 13;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &d));
    // The month goes back to a valid one so that the two-digit year is the one thing left to
    // refuse.
    st.wMonth = 1, st.wYear = 99;
    EXPECT_FALSE(SystemTimeToVariantTime(&st, &d));
    // NaN has no day at all, and 1e9 days lies far beyond 2958465, the last day of year 9999.
    EXPECT_FALSE(VariantTimeToSystemTime(NAN, &st));
    EXPECT_FALSE(VariantTimeToSystemTime(1e9, &st));
}

TEST(AxVariantDecimal, DoublesRoundTripThroughDecimal) {
    // The decimal's value is mant divided by ten to the power of scale, with the sign kept apart:
    // 123456.789 is 123456789 with scale 3, and -0.001 is 1 with scale 3 and neg set.
    struct Case {
        double in;
        uint64_t mant;
        int scale;
        bool neg;
    };
    const Case cases[] = {{1.5, 15, 1, false}, {-0.001, 1, 3, true}, {0.0, 0, 0, false},
                          {1e20, 0, 0, false}, {123456.789, 123456789, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        DECIMAL dec;
        ASSERT_EQ(VarDecFromR8(c.in, &dec), S_OK);
        // 1e20 is larger than 2 to the power 64, about 1.8e19, so Lo64 cannot hold it alone and
        // the mant column is not compared for that row. The upper part must be in use instead.
        if (c.in != 1e20) {
            EXPECT_EQ(dec.Lo64, c.mant);
            EXPECT_EQ(dec.scale, c.scale);
            EXPECT_EQ((dec.sign & DECIMAL_NEG) != 0, c.neg);
        } else {
            EXPECT_EQ(dec.scale, 0);
            EXPECT_NE(dec.Hi32, 0u);  // beyond 64 bits
        }
        double back = 0;
        ASSERT_EQ(VarR8FromDec(&dec, &back), S_OK);
        EXPECT_DOUBLE_EQ(back, c.in);
    }
    DECIMAL dec;
    // The magnitude has 96 bits and ends near 7.9e28, so 1e29 overflows even with scale 0. NaN is
    // reported with the same code.
    EXPECT_EQ(VarDecFromR8(1e29, &dec), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDecFromR8(NAN, &dec), DISP_E_OVERFLOW);
}

// The tag and the member it selects must be set together, since vt alone tells a reader which
// member holds the value.
AxVariant I2(int16_t v) {
    AxVariant r;
    r.vt = VT_I2;
    r.iVal = v;
    return r;
}

// One row: src is converted to vt and must return hr. The expect member is read just for rows with
// S_OK, so failing rows leave it empty.
struct Coercion {
    const char* what;
    AxVariant src;
    VARTYPE vt;
    HRESULT hr;
    AxVariant expect;
};

// Types must match before values are looked at. A type without a case here compares as different,
// so a row with a new result type fails until its case is added.
bool SameValue(const AxVariant& a, const AxVariant& b) {
    if (a.vt != b.vt) return false;
    switch (a.vt) {
        case VT_EMPTY: case VT_NULL: return true;
        case VT_I1: return a.cVal == b.cVal;
        case VT_I2: case VT_BOOL: return a.iVal == b.iVal;
        case VT_I4: return a.lVal == b.lVal;
        // The tolerance also serves dates, where 1e-9 of a day is less than a tenth of a
        // millisecond.
        case VT_R8: case VT_DATE: return std::fabs(a.dblVal - b.dblVal) < 1e-9;
        case VT_BSTR: return a.bstrVal.text == b.bstrVal.text;
        default: return false;
    }
}

TEST(AxVariantChangeType, CoercionTable) {
    // The by-reference rows store the addresses of seven and inner, so both have to outlive the
    // loop over the table.
    int32_t seven = 7;
    AxVariant inner = AxVariant::I4(9);
    // Null and empty are different inputs: the table expects an empty variant to become 0 or "",
    // while null to a long is a type mismatch.
    AxVariant nullV;
    nullV.vt = VT_NULL;
    AxVariant i1;
    i1.vt = VT_I1;
    i1.cVal = -5;
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. True is -1 as a number
    // and therefore "-1" as text. A time without a date falls on day 0, which makes "06:00" 0.25,
    // and noon on 15 March 2023 is 45000.5.
    const Coercion cases[] = {
        {"70000 does not fit 16 bits", AxVariant::I4(70000), VT_I2, DISP_E_OVERFLOW, {}},
        {"-1 as 16 bits", AxVariant::I4(-1), VT_I2, S_OK, I2(-1)},
        {"2.5 rounds to even", AxVariant::R8(2.5), VT_I4, S_OK, AxVariant::I4(2)},
        {"3.5 rounds to even", AxVariant::R8(3.5), VT_I4, S_OK, AxVariant::I4(4)},
        {"-2.5 rounds to even", AxVariant::R8(-2.5), VT_I4, S_OK, AxVariant::I4(-2)},
        {"3e9 overflows I4", AxVariant::R8(3e9), VT_I4, DISP_E_OVERFLOW, {}},
        {"text number", AxVariant::Bstr(" 42 "), VT_I4, S_OK, AxVariant::I4(42)},
        {"text that is no number", AxVariant::Bstr("x1"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text", AxVariant::Bstr(""), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {"true is -1", AxVariant::Bool(true), VT_I4, S_OK, AxVariant::I4(-1)},
        {"bool as text", AxVariant::Bool(true), VT_BSTR, S_OK, AxVariant::Bstr("-1")},
        {"double as text", AxVariant::R8(0.1), VT_BSTR, S_OK, AxVariant::Bstr("0.1")},
        {"long as text", AxVariant::I4(-70000), VT_BSTR, S_OK, AxVariant::Bstr("-70000")},
        {"300 does not fit I1", AxVariant::I4(300), VT_I1, DISP_E_OVERFLOW, {}},
        {"-5 as I1", AxVariant::I4(-5), VT_I1, S_OK, i1},
        {"text true", AxVariant::Bstr("TRUE"), VT_BOOL, S_OK, AxVariant::Bool(true)},
        {"text 0", AxVariant::Bstr("0"), VT_BOOL, S_OK, AxVariant::Bool(false)},
        {"number to bool", AxVariant::R8(0.5), VT_BOOL, S_OK, AxVariant::Bool(true)},
        {"text date", AxVariant::Bstr("2023-03-15 12:00:00"), VT_DATE, S_OK, AxVariant::Date(45000.5)},
        {"text time", AxVariant::Bstr("06:00"), VT_DATE, S_OK, AxVariant::Date(0.25)},
        {"bad text date", AxVariant::Bstr("2023-02-30"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {"date as text", AxVariant::Date(45000.5), VT_BSTR, S_OK, AxVariant::Bstr("2023-03-15 12:00:00")},
        {"date as double", AxVariant::Date(45000.5), VT_R8, S_OK, AxVariant::R8(45000.5)},
        {"number as date", AxVariant::I4(36526), VT_DATE, S_OK, AxVariant::Date(36526)},
        {"by-reference long", AxVariant::Ref(VT_I4, &seven), VT_I4, S_OK, AxVariant::I4(7)},
        {"by-reference variant", AxVariant::Ref(VT_VARIANT, &inner), VT_BSTR, S_OK, AxVariant::Bstr("9")},
        {"null to long", nullV, VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty to text", AxVariant(), VT_BSTR, S_OK, AxVariant::Bstr("")},
        {"empty to long", AxVariant(), VT_I4, S_OK, AxVariant::I4(0)},
        {"plain value has no reference", AxVariant::I4(1), VT_BYREF, DISP_E_TYPEMISMATCH, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The destination starts with known text, so a failed conversion that cleared or half
        // wrote it would show up below.
        AxVariant out = AxVariant::Bstr("untouched");
        EXPECT_EQ(VariantChangeType(&out, &c.src, 0, c.vt), c.hr);
        if (c.hr == S_OK) EXPECT_TRUE(SameValue(out, c.expect)) << "vt " << out.vt;
        else EXPECT_EQ(out.bstrVal.text, "untouched");
    }
}

TEST(AxVariantChangeType, ByReferenceKeepsItsPointerAndDecimalsCoerce) {
    int32_t x = 5;
    const AxVariant ref = AxVariant::Ref(VT_I4, &x);
    AxVariant out;
    // Asking for VT_BYREF hands back the pointer itself; x is not read or copied.
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BYREF), S_OK);
    EXPECT_EQ(out.byref, &x);

    AxVariant dec;
    // Here the reference is followed: the value 5 is fetched from x and becomes the magnitude.
    ASSERT_EQ(VariantChangeType(&dec, &ref, 0, VT_DECIMAL), S_OK);
    EXPECT_EQ(dec.decVal.Lo64, 5u);
    AxVariant text;
    dec.decVal.scale = 2;  // 0.05
    dec.decVal.sign = DECIMAL_NEG;
    // The magnitude 5 has fewer digits than the scale of 2 calls for, so the text has to be padded
    // with zeros to give -0.05.
    ASSERT_EQ(VariantChangeType(&text, &dec, 0, VT_BSTR), S_OK);
    EXPECT_EQ(text.bstrVal.text, "-0.05");
    AxVariant r8;
    ASSERT_EQ(VariantChangeType(&r8, &dec, 0, VT_R8), S_OK);
    EXPECT_DOUBLE_EQ(r8.dblVal, -0.05);
    // A variant changed in place.
    AxVariant self = AxVariant::Bstr("12");
    // Source and destination are the same object, so the text has to be read before the result
    // replaces it.
    ASSERT_EQ(VariantChangeType(&self, &self, 0, VT_I4), S_OK);
    EXPECT_EQ(self.lVal, 12);
}

TEST(AxVariantJson, ScriptResultsBecomeVariants) {
    // The same variant takes all the results in turn, so each successful call must replace both
    // the type and the value of the one before.
    AxVariant v;
    ASSERT_TRUE(AxVariantFromJson("null", v));
    EXPECT_EQ(v.vt, VT_NULL);
    ASSERT_TRUE(AxVariantFromJson("true", v));
    EXPECT_TRUE(v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE);
    ASSERT_TRUE(AxVariantFromJson("42", v));
    EXPECT_TRUE(v.vt == VT_I4 && v.lVal == 42);
    // The value decides the type, not the spelling: 42.0 is whole and fits a long, so it arrives
    // as VT_I4 just like 42.
    ASSERT_TRUE(AxVariantFromJson("42.0", v));
    EXPECT_TRUE(v.vt == VT_I4 && v.lVal == 42);
    ASSERT_TRUE(AxVariantFromJson("3.5", v));
    EXPECT_TRUE(v.vt == VT_R8 && v.dblVal == 3.5);
    // Ten thousand million exceeds 2147483647, the largest 32-bit long, so the number falls back
    // to a double.
    ASSERT_TRUE(AxVariantFromJson("10000000000", v));
    EXPECT_TRUE(v.vt == VT_R8 && v.dblVal == 1e10);
    ASSERT_TRUE(AxVariantFromJson("\"caf\\u00e9 \\\"x\\\"\"", v));
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal.text, wxString::FromUTF8("café \"x\""));
    // Elements are converted by the same rules as whole results, so the inner [true] becomes an
    // array variant of its own.
    ASSERT_TRUE(AxVariantFromJson("[1,\"a\",[true]]", v));
    ASSERT_EQ(v.vt, VT_ARRAY | VT_VARIANT);
    ASSERT_EQ(v.parray->size(), 3u);
    EXPECT_EQ((*v.parray)[1].bstrVal.text, "a");
    EXPECT_EQ((*v.parray)[2].vt, VT_ARRAY | VT_VARIANT);
    // Objects have no variant form here and come through as their JSON text.
    ASSERT_TRUE(AxVariantFromJson("{\"a\":1}", v));
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal.text, "{\"a\":1}");
    // Empty input counts as success with no value, VT_EMPTY, which callers can tell apart from an
    // explicit null, VT_NULL.
    ASSERT_TRUE(AxVariantFromJson("", v));
    EXPECT_EQ(v.vt, VT_EMPTY);
    v = AxVariant::I4(3);
    // Text that ends before its bracket closes is refused outright.
    EXPECT_FALSE(AxVariantFromJson("{", v));
    EXPECT_FALSE(AxVariantFromJson("[1,", v));
}

TEST(AxVariantJson, QuotedTextIsAnInertScriptLiteral) {
    EXPECT_EQ(AxJsonQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // U+2028 is a line separator that can end a script line, so it is escaped, while the é stays
    // as plain UTF-8.
    EXPECT_EQ(AxJsonQuote(wxString::FromUTF8("é\xe2\x80\xa8")), "\"\xc3\xa9\\u2028\"");
    // Escaping the opening angle bracket keeps the text from closing a script element it is placed
    // in.
    EXPECT_EQ(AxJsonQuote("</script>"), "\"\\u003c/script>\"");
    EXPECT_EQ(AxJsonQuote("line\nnext"), "\"line\\nnext\"");
}

TEST(AxVariantJson, OnlyIdentifiersNameFunctions) {
    // Dotted paths are allowed, but each part must be an identifier by itself: "a.1b" fails on its
    // second part and "a..b" on the empty one between the dots.
    const std::pair<const char*, bool> cases[] = {
        {"SetUsers", true}, {"_x$1", true},      {"app.ui.show", true}, {"", false},
        {"1abc", false},    {"a;alert(1)", false}, {"a.", false},       {".a", false},
        {"a..b", false},    {"f()", false},      {"a b", false},       {"a.1b", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(AxIsScriptIdentifier(name), ok) << name;
}

// ---- conversion to and from wx variants ----

TEST(ActiveXVariantConversion, VariantToWxTable) {
    wxVariant to;
    to.SetName("p");
    AxVariant v;
    v = I2(-1);
    ASSERT_TRUE(ConvertVariantToWx(v, to));
    EXPECT_EQ(to.GetType(), "long");
    EXPECT_EQ(to.GetLong(), -1);
    EXPECT_EQ(to.GetName(), "p");  // the name stays

    v.Clear();
    v.vt = VT_UI2;
    // Widening must treat the value as unsigned; with a sign extended from 16 bits, 65535 would
    // arrive as -1.
    v.uiVal = 65535;
    ASSERT_TRUE(ConvertVariantToWx(v, to));
    EXPECT_EQ(to.GetLong(), 65535);

    AxVariant nullText;
    nullText.vt = VT_BSTR;  // a null string
    ASSERT_TRUE(ConvertVariantToWx(nullText, to));
    EXPECT_EQ(to.GetType(), "string");
    EXPECT_EQ(to.GetString(), "");

    AxVariant seven = AxVariant::I4(7);
    // The reference points at another variant, so the conversion has to look through it and use
    // the inner type and value.
    ASSERT_TRUE(ConvertVariantToWx(AxVariant::Ref(VT_VARIANT, &seven), to));
    EXPECT_EQ(to.GetLong(), 7);

    v.Clear();
    v.vt = VT_DECIMAL;
    VarDecFromR8(2.25, &v.decVal);
    ASSERT_TRUE(ConvertVariantToWx(v, to));
    EXPECT_DOUBLE_EQ(to.GetDouble(), 2.25);

    v.Clear();
    // A signed byte becomes a wx character, whereas the 16-bit types above become longs.
    v.vt = VT_I1;
    v.cVal = 'A';
    ASSERT_TRUE(ConvertVariantToWx(v, to));
    EXPECT_EQ(to.GetType(), "char");
    EXPECT_EQ(to.GetChar(), wxUniChar('A'));

    ASSERT_TRUE(ConvertVariantToWx(AxVariant::Date(45000.5), to));
    ASSERT_EQ(to.GetType(), "datetime");
    const wxDateTime dt = to.GetDateTime();
    EXPECT_EQ(dt.GetYear(), 2023);
    EXPECT_EQ(dt.GetMonth(), wxDateTime::Mar);
    EXPECT_EQ(dt.GetDay(), 15);
    EXPECT_EQ(dt.GetHour(), 12);

    int marker = 0;
    v.Clear();
    v.vt = VT_DISPATCH;
    // The pointer really leads to an int, so the conversion may store it but must not call
    // anything through it.
    v.pdispVal = reinterpret_cast<AxDispatch*>(&marker);
    ASSERT_TRUE(ConvertVariantToWx(v, to));
    EXPECT_EQ(to.GetVoidPtr(), &marker);

    v.Clear();
    v.vt = VT_CY;
    EXPECT_FALSE(ConvertVariantToWx(v, to));
    EXPECT_TRUE(to.IsNull());

    // The two refusals leave different traces: VT_CY made the target null, while an array keeps
    // the earlier value. The target needs a fresh value first because the previous step emptied
    // it.
    to = 5L;
    EXPECT_FALSE(ConvertVariantToWx(AxVariant::Array({AxVariant::I4(1)}), to));
    EXPECT_EQ(to.GetLong(), 5);  // left as it was
}

TEST(ActiveXVariantConversion, WxToVariantTable) {
    VARIANT_BOOL flag = 0;
    // The target is input as well as output: its type picks the conversion, and a reference sends
    // the result to the variable it points at.
    AxVariant target = AxVariant::Ref(VT_BOOL, &flag);
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(true), target));
    EXPECT_EQ(flag, 1);  // 1, not -1

    AxVariant i2;
    i2.vt = VT_I2;
    // Unlike VariantChangeType, which reports an overflow for 70000, this direction keeps the low
    // 16 bits: 70000 - 65536 = 4464.
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(70000L), i2));
    EXPECT_EQ(i2.iVal, static_cast<int16_t>(70000 & 0xFFFF));

    AxVariant r4;
    r4.vt = VT_R4;
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(1.5), r4));
    EXPECT_FLOAT_EQ(r4.fltVal, 1.5f);

    AxVariant text;
    text.vt = VT_BSTR;
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(12L), text));
    EXPECT_EQ(text.bstrVal.text, "12");

    AxVariant any;
    // A plain VT_VARIANT target states no wish of its own, so it takes on the type of the source.
    any.vt = VT_VARIANT;
    ASSERT_TRUE(ConvertWxToVariant(wxVariant("x"), any));
    EXPECT_EQ(any.vt, VT_BSTR);
    EXPECT_EQ(any.bstrVal.text, "x");

    AxVariant inner = AxVariant::I4(0);
    AxVariant ref = AxVariant::Ref(VT_VARIANT, &inner);
    // The write goes through the reference into inner, while ref itself keeps pointing there.
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(33L), ref));
    EXPECT_EQ(inner.vt, VT_I4);
    EXPECT_EQ(inner.lVal, 33);

    AxVariant date;
    date.vt = VT_DATE;
    // The wxDateTime is built from local calendar fields, and noon must come out as .5 in any time
    // zone, so the fields are carried over without a shift to UTC.
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(wxDateTime(15, wxDateTime::Mar, 2023, 12, 0, 0)), date));
    EXPECT_DOUBLE_EQ(date.date, 45000.5);

    AxVariant dec;
    dec.vt = VT_DECIMAL;
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(-1.5), dec));
    EXPECT_EQ(dec.decVal.Lo64, 15u);
    EXPECT_EQ(dec.decVal.sign, DECIMAL_NEG);

    AxVariant ch;
    ch.vt = VT_UI1;
    // 0x141 does not fit a byte; the low eight bits, 0x41, are kept.
    ASSERT_TRUE(ConvertWxToVariant(wxVariant(wxUniChar(0x141)), ch));
    EXPECT_EQ(ch.bVal, 0x41);

    AxVariant num = AxVariant::I4(9);
    // A pointer has no conversion to a long, and the refusal must leave the 9 in place.
    EXPECT_FALSE(ConvertWxToVariant(wxVariant(static_cast<void*>(nullptr)), num));
    EXPECT_EQ(num.lVal, 9);

    AxVariant cy;
    cy.vt = VT_CY;
    EXPECT_FALSE(ConvertWxToVariant(wxVariant(1L), cy));

    wxVariant list;
    list.NullList();
    list.Append(wxVariant(1L));
    // Having a VARTYPE does not mean a value can be converted: lists map to VT_ARRAY, yet the
    // conversion refuses them.
    EXPECT_EQ(VarTypeOfWxVariant(list), VT_ARRAY);
    AxVariant arr;
    arr.vt = VarTypeOfWxVariant(list);
    EXPECT_FALSE(ConvertWxToVariant(list, arr));
}

TEST(ActiveXVariantConversion, WxTypeNamesMapToVarTypes) {
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(true)), VT_BOOL);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(wxUniChar('a'))), VT_I1);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(wxDateTime::Now())), VT_DATE);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(1.0)), VT_R8);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(1L)), VT_I4);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant("s")), VT_BSTR);
    // The type follows the kind of the variant, not its content, so even a null pointer maps to a
    // pointer type. A variant with no value at all maps to VT_NULL instead.
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant(static_cast<void*>(nullptr))), VT_VOID | VT_BYREF);
    EXPECT_EQ(VarTypeOfWxVariant(wxVariant()), VT_NULL);
}

}  // namespace

// ---- documents from streams ----

#include <sstream>

#include "IStdStreamAdaptor.h"
#include "wxHtmlExternalEvent.h"

namespace {

TEST(StreamAdaptor, PendingBytesComeFirstAndReadsStopAtTheirEnd) {
    // Both objects live on the heap because the last Release deletes the adaptor together with its
    // stream. The pointer named is can therefore be used just until then.
    auto* is = new std::istringstream("source");
    auto* a = new IStdStreamAdaptor(is);
    // A new adaptor starts with a count of zero, so this call takes the first reference; the later
    // AddRef returns 2.
    a->AddRef();
    a->m_pendingBytes = "<html>";
    char buf[16] = {};
    unsigned long n = 0;
    ASSERT_EQ(a->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "<htm");
    EXPECT_EQ(is->tellg(), 0);  // the source is untouched
    // Sixteen bytes are asked for, but two of the six pending ones are left, and the read stops
    // there instead of going on into the source. A short count is thus not the end of the data.
    ASSERT_EQ(a->Read(buf, 16, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "l>");
    ASSERT_EQ(a->Read(buf, 16, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "source");
    // The count pointer may be null, and reading at the end of the source still returns S_OK.
    ASSERT_EQ(a->Read(buf, 16, nullptr), S_OK);
    EXPECT_EQ(a->AddLock(), 1u);
    EXPECT_EQ(a->ReleaseLock(), 0u);
    // A release without a matching lock stays at zero instead of wrapping round to a huge unsigned
    // number.
    EXPECT_EQ(a->ReleaseLock(), 0u);
    EXPECT_EQ(a->AddRef(), 2);
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(a->Release(), 0);  // deleted with its stream
}

TEST(HtmlExternalEventTest, ClonesCarryTheThreeStrings) {
    wxHtmlExternalEvent e(wxEVT_HTML_EXTERNAL, 4);
    e.SetHtmlEvtTyoe("HT_CLOSE");
    e.SetHtmlWParam("w");
    e.SetHtmlLParam("l");
    // wxWidgets clones an event to queue it for later, so a string missing from the copy would be
    // lost to the handler. Clone passes ownership to the caller, hence the unique_ptr.
    std::unique_ptr<wxHtmlExternalEvent> c(static_cast<wxHtmlExternalEvent*>(e.Clone()));
    EXPECT_EQ(c->GetHtmlEvtTyoe(), "HT_CLOSE");
    EXPECT_EQ(c->GetHtmlWParam(), "w");
    EXPECT_EQ(c->GetHtmlLParam(), "l");
    EXPECT_EQ(c->GetId(), 4);
    EXPECT_EQ(c->GetEventType(), wxEVT_HTML_EXTERNAL);
}

}  // namespace
