// VariantChangeType to text: numbers are written as the platform writes them (the expected
// texts were measured on the platform's own implementation).
#include <gtest/gtest.h>

#include <string>

#include "com_platform.h"

namespace tavrel::testing {
namespace {

// Runs the conversion and hands back plain text. A failure gives "<failed>", which no expected
// text equals, so callers that pass no result pointer still notice it.
std::string TextOf(const VARIANT& value, HRESULT* result = nullptr) {
    VARIANT text;
    VariantInit(&text);
    const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (result != nullptr) {
        *result = hr;
    }
    if (FAILED(hr)) {
        return "<failed>";
    }
    std::string narrow;
    // A null BSTR stands for an empty string, so it ends the loop at once. Narrowing each
    // character is enough because the expected texts are plain ASCII.
    for (const OLECHAR* c = text.bstrVal; c != nullptr && *c != 0; ++c) {
        narrow += static_cast<char>(*c);
    }
    // The variant owns the converted string, so it is released only after the characters have been
    // copied.
    VariantClear(&text);
    return narrow;
}

VARIANT Double(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

TEST(VariantText, DoublesHaveFifteenSignificantDigits) {
    // The 16th digit decides the rounding: 123456789012345678 becomes 1.23456789012346E+17.
    // Numbers that need more than 15 digits before the point switch to an exponent, so 1e15 does
    // and 12345678901234.5 does not. Small ones stay plain down to 0.0001, and negative zero loses
    // its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"},
                 {100.0, "100"},
                 {0.1, "0.1"},
                 {1e15, "1E+15"},
                 {123456789012345678.0, "1.23456789012346E+17"},
                 {1e-5, "1E-05"},
                 {0.0001, "0.0001"},
                 {0.000123, "0.000123"},
                 {1.0 / 3, "0.333333333333333"},
                 {-2.5, "-2.5"},
                 {1e300, "1E+300"},
                 {0.0, "0"},
                 {-0.0, "0"},
                 {1234567.125, "1234567.125"},
                 {12345678901234.5, "12345678901234.5"},
                 {2.5e-7, "2.5E-07"}};
    for (const auto& entry : cases) {
        EXPECT_EQ(TextOf(Double(entry.value)), entry.text) << entry.value;
    }
}

TEST(VariantText, FloatsHaveSevenSignificantDigits) {
    // A float must not be widened and written like a double: 0.1f would then read
    // 0.100000001490116. Seven digits round 16777216 to 1.677722E+07, and 1e7, with eight digits
    // before the point, already takes an exponent.
    const struct {
        float value;
        const char* text;
    } cases[] = {{1.5f, "1.5"},           {0.1f, "0.1"},
                 {1e7f, "1E+07"},         {16777216.0f, "1.677722E+07"},
                 {1.0f / 3, "0.3333333"}, {1e-5f, "1E-05"}};
    for (const auto& entry : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R4;
        v.fltVal = entry.value;
        EXPECT_EQ(TextOf(v), entry.text) << entry.value;
    }
}

TEST(VariantText, IntegersBooleansAndEmpty) {
    VARIANT v;
    VariantInit(&v);
    // VariantInit leaves the type VT_EMPTY, which converts to an empty text and is not an error.
    EXPECT_EQ(TextOf(v), "");
    v.vt = VT_I2;
    v.iVal = -32768;
    EXPECT_EQ(TextOf(v), "-32768");
    v.vt = VT_I4;
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal with a
    // minus sign would have a wider type.
    v.lVal = -2147483647 - 1;
    EXPECT_EQ(TextOf(v), "-2147483648");
    v.vt = VT_UI1;
    v.bVal = 255;
    EXPECT_EQ(TextOf(v), "255");
    v.vt = VT_UI8;
    v.ullVal = 18446744073709551615ull;
    EXPECT_EQ(TextOf(v), "18446744073709551615");
    v.vt = VT_CY;
    // Currency is an integer scaled by 10,000, so -15000 stands for -1.5.
    v.cyVal.int64 = -15000;
    EXPECT_EQ(TextOf(v), "-1.5");
    v.vt = VT_BOOL;
    // VARIANT_TRUE has all its bits set, which as a signed number is -1, and the text shows that
    // number and not a word.
    v.boolVal = VARIANT_TRUE;
    EXPECT_EQ(TextOf(v), "-1");
    v.boolVal = VARIANT_FALSE;
    EXPECT_EQ(TextOf(v), "0");

    VARIANT target = Double(2.5);
    v.vt = VT_BYREF | VT_VARIANT;
    // Only the address is stored, so target has to outlive the conversion that follows the
    // reference to its double.
    v.pvarVal = &target;
    EXPECT_EQ(TextOf(v), "2.5");
}

TEST(VariantText, ValuesWithoutTextAreRefused) {
    const struct {
        VARTYPE vt;
        HRESULT expected;
    } cases[] = {{VT_NULL, DISP_E_TYPEMISMATCH},
                 {VT_ERROR, DISP_E_TYPEMISMATCH},
                 {VT_UNKNOWN, DISP_E_TYPEMISMATCH},
                 {VT_DISPATCH, DISP_E_BADVARTYPE},
                 {0x7F, DISP_E_BADVARTYPE}};
    for (const auto& entry : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = entry.vt;
        // Starts as S_OK, which no case expects, so a result that was never filled in cannot pass.
        // The returned text is ignored because only the code matters here.
        HRESULT hr = S_OK;
        TextOf(v, &hr);
        EXPECT_EQ(hr, entry.expected) << entry.vt;
    }
}

}  // namespace
}  // namespace tavrel::testing
