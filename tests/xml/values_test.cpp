/*
 * Fixes the text forms of the values kept in session files by writing them, reading them back and
 * trying the edges of each range. The readers treat bad input differently: integer readers leave
 * the caller's variable as it was, floating and boolean readers return zero or false, and the
 * binary decoder reports failure. The last tests cover trimming and the lookup of attributes by
 * name.
 */
#include "xml/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "tests/support/files.h"

namespace vspl {
namespace {

TEST(ValueForms, IntegersAreWrittenAsPlainDecimal) {
    EXPECT_EQ(FormatInt32(-1), u"-1");
    EXPECT_EQ(FormatInt32(0), u"0");
    // The lowest value has no positive counterpart in its type, so a writer that negates first and
    // then prints digits would overflow.
    EXPECT_EQ(FormatInt32(std::numeric_limits<int32_t>::min()), u"-2147483648");
    EXPECT_EQ(FormatInt32(48000), u"48000");
    EXPECT_EQ(FormatUInt32(0), u"0");
    // The cast wraps -1 to 2^32 - 1, and the digits must come out unsigned.
    EXPECT_EQ(FormatUInt32(static_cast<uint32_t>(-1)), u"4294967295");
    EXPECT_EQ(FormatInt64(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(FormatInt64(int64_t{1} << 40), u"1099511627776");
}

TEST(ValueForms, IntegerReadingKeepsTheDefaultForNonNumbers) {
    struct Case {
        const char16_t* text;
        int32_t expected;
    };
    const Case cases[] = {
        {u"42", 42}, {u"-7", -7}, {u"", 99}, {u"abc", 99}, {u"12abc", 99}, {u" 5", 99}, {u"99999999999", 99},
        // Unsigned ids written by the writer keep their bits.
        {u"4294967295", -1}, {u"3000000000", -1294967296}, {u"4294967296", 99}, {u"-2147483649", 99},
        {u"-", 99}, {u"+5", 99}, {u"-0", 0}, {u"007", 7}, {u"\u0663", 99}, {u"1\uFF10", 99},
    };
    for (const Case& c : cases) {
        // 99 is the caller's default, and no accepted row yields it, so finding it afterwards
        // means that the text was refused.
        int32_t value = 99;
        ParseInt32(c.text, value);
        EXPECT_EQ(value, c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    uint32_t unsignedValue = 5;
    // The unsigned reader does not wrap a negative number the way the signed one wraps a large
    // one; the 5 stays.
    ParseUInt32(u"-1", unsignedValue);
    EXPECT_EQ(unsignedValue, 5u);
    ParseUInt32(u"4294967295", unsignedValue);
    EXPECT_EQ(unsignedValue, 4294967295u);
    // One past the top of the range. The variable is not reset between calls, so the value
    // expected is the one the previous call stored.
    ParseUInt32(u"4294967296", unsignedValue);
    EXPECT_EQ(unsignedValue, 4294967295u);
    int64_t wide = 0;
    ParseInt64(u"-9223372036854775808", wide);
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
    // One above the largest value: refused, not clamped, so wide still holds the minimum read
    // before.
    ParseInt64(u"9223372036854775808", wide);
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
    ParseInt64(u"9223372036854775807", wide);
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::max());
    ParseInt64(u"-9223372036854775809", wide);
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::max());
}

TEST(ValueForms, FloatingReadingIsCommaTolerantAndLenient) {
    struct Case {
        const char16_t* text;
        double expected;
    };
    // A comma counts as the decimal point, leading blanks are skipped and unread text after the
    // number is ignored. Where no number can be formed the result is 0. The words inf and nan and
    // the overflowing 1e999 also give 0, so none of these inputs produces a non-finite value.
    const Case cases[] = {
        {u"0,25", 0.25}, {u" 3", 3.0}, {u"", 0.0}, {u"letters", 0.0},
        {u"1.5abc", 1.5}, {u"-2.5e2", -250.0}, {u"1,5", 1.5},
        // The longest prefix that forms a number, even when an exponent
        // marker without digits follows it.
        {u"3em", 3.0}, {u"1e", 1.0}, {u"2.5e+", 2.5}, {u"+4", 4.0}, {u"-.5", -0.5}, {u"\t\n7", 7.0},
        {u"-", 0.0}, {u"inf", 0.0}, {u"nan", 0.0}, {u".", 0.0}, {u"1e999", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.expected);
    EXPECT_FLOAT_EQ(ParseFloat(u"1e3"), 1000.0f);
}

TEST(ValueForms, FloatingWritingReadsBackAndUsesAFullStop) {
    const double doubles[] = {0.25, -1.0, 3.141592653589793, 1e-300, 123456789.125, 0.1};
    for (double value : doubles) {
        // The second argument is what is written in place of NaN, so it plays no part for these
        // values.
        const String text = FormatDouble(value, 0.0);
        EXPECT_EQ(text.find(u','), String::npos);
        // Compared within a few units in the last place, because sixteen digits do not identify
        // every double exactly; that would take seventeen.
        EXPECT_DOUBLE_EQ(ParseDouble(text), value);
    }
    EXPECT_EQ(FormatDouble(0.5, 0.0), u"0.5");
    EXPECT_EQ(FormatDouble(-1.0, 0.0), u"-1");
    const float floats[] = {0.25f, 0.75f, -12.5f, 1e-7f, 65535.0f};
    for (float value : floats) EXPECT_FLOAT_EQ(ParseFloat(FormatFloat(value, 0.0f)), value);
    // Seven significant digits at most for a float, sixteen for a double.
    EXPECT_EQ(FormatFloat(0.1f, 0.0f), u"0.1");
    // The eighth digit rounds the seventh up: 0.1234567|89 becomes 0.1234568.
    EXPECT_EQ(FormatFloat(0.123456789f, 0.0f), u"0.1234568");
    EXPECT_EQ(FormatDouble(0.12345678901234567, 0.0), u"0.1234567890123457");
}

// Infinity is written as the largest finite value of its type with its sign,
// and reads back as that value, so that a second round trip changes nothing;
// NaN is written as the field's default.
TEST(ValueForms, NonFiniteNumbersAreWrittenAsNumbersThatReadBack) {
    constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
    constexpr double kDoubleInfinity = std::numeric_limits<double>::infinity();
    // Taken through text instead of straight from numeric_limits: seven digits turn about
    // 3.40282347e38 into 3.402823e+38, which reads back slightly smaller than the true maximum.
    const float largestFloat = ParseFloat(FormatFloat(std::numeric_limits<float>::max(), 0.0f));
    const double largestDouble = ParseDouble(FormatDouble(std::numeric_limits<double>::max(), 0.0));
    struct Case {
        const char* name;
        String text;
        double readBack;
    };
    const Case cases[] = {
        {"float +inf", FormatFloat(kFloatInfinity, 0.0f), largestFloat},
        {"float -inf", FormatFloat(-kFloatInfinity, 0.0f), -largestFloat},
        {"float NaN", FormatFloat(std::numeric_limits<float>::quiet_NaN(), -3.0f), -3.0},
        {"double +inf", FormatDouble(kDoubleInfinity, 0.0), largestDouble},
        {"double -inf", FormatDouble(-kDoubleInfinity, 0.0), -largestDouble},
        {"double NaN", FormatDouble(std::numeric_limits<double>::quiet_NaN(), 1.0), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name selects the pair of functions, so a new float case must have a name that
        // begins with "float".
        const bool isFloat = std::string_view(c.name).starts_with("float");
        const double back = isFloat ? ParseFloat(c.text) : ParseDouble(c.text);
        // An exact comparison works here, since widening a float to double loses nothing.
        EXPECT_EQ(back, c.readBack) << test::ToUtf8(c.text);
        EXPECT_TRUE(std::isfinite(back));
        // Written again, the value read back gives the same text.
        EXPECT_EQ(isFloat ? FormatFloat(static_cast<float>(back), 0.0f) : FormatDouble(back, 0.0), c.text);
    }
    // The largest finite values themselves: a float's is a float's, not a double's.
    EXPECT_GT(largestFloat, 3.4e38f);
    EXPECT_GT(largestDouble, 1.79e308);
    EXPECT_EQ(FormatFloat(kFloatInfinity, 0.0f), u"3.402823e+38");
}

// Sixteen digits of the largest doubles round past the largest finite one.
TEST(ValueForms, TheLargestDoublesReadBackAsFiniteNumbers) {
    // The maximum is about 1.7976931348623157e308. Rounded to sixteen digits it would be
    // 1.797693134862316e308, which no double can hold, and the reader turns overflowing text into
    // 0.
    const double largest = std::numeric_limits<double>::max();
    for (double value : {largest, -largest, 1.7976931348623155e308, 1.79769313486231e308}) {
        const String text = FormatDouble(value, 0.0);
        // A ratio gives a relative tolerance that suits this magnitude and also checks the sign. A
        // value read back as 0 would give 0 instead of 1.
        EXPECT_NEAR(ParseDouble(text) / value, 1.0, 1e-15) << test::ToUtf8(text);
    }
}

TEST(ValueForms, Booleans) {
    EXPECT_TRUE(ParseBool(u"true"));
    EXPECT_TRUE(ParseBool(u"1"));
    // Matching is exact in case and blanks. Unknown text is false, not an error, so "yes" reads
    // the same as "false".
    EXPECT_FALSE(ParseBool(u"True"));
    EXPECT_FALSE(ParseBool(u" true"));
    EXPECT_FALSE(ParseBool(u"yes"));
    EXPECT_TRUE(ParseStrictBool(u"true"));
    EXPECT_FALSE(ParseStrictBool(u"1"));
    EXPECT_EQ(FormatBool(true), u"true");
    EXPECT_EQ(FormatBool(false), u"false");
}

TEST(ValueForms, BinaryPayloadsRoundTripAndMalformedTextIsRefused) {
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x10, 0x80, 0x7F};
    const String text = EncodeBinary(bytes);
    // Base64 with padding: the first three bytes give AP8Q, and the remaining two give gH8 plus
    // one equals sign.
    EXPECT_EQ(text, u"AP8QgH8=");
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeBinary(text, decoded));
    EXPECT_EQ(decoded, bytes);
    // In order: padding missing, a blank inside, too much padding, leftover bits that are not
    // zero, padding in front, and a character outside the alphabet. In AP8QgH9= the 9 stands for
    // 111101, whose last two bits belong to no byte and must be zero.
    for (const char16_t* malformed : {u"AP8QgH8", u"AP8Q gH8=", u"A===", u"AP8QgH9=", u"=AAA", u"\u00e4AAA"}) {
        EXPECT_FALSE(DecodeBinary(malformed, decoded)) << "accepted a malformed payload";
    }
}

TEST(ValueForms, TrimRemovesOnlyTheFourBlanksAtBothEnds) {
    struct Case {
        String text;
        String expected;
    };
    const Case cases[] = {
        {u"  Drums\n", u"Drums"}, {u" \t\r\n", u""}, {u"a b", u"a b"}, {u"\u00a0x\u00a0", u"\u00a0x\u00a0"}, {u"", u""},
    };
    // Taken by value because Trim edits its argument in place and the table is const.
    for (Case c : cases) {
        Trim(c.text);
        EXPECT_EQ(c.text, c.expected);
    }
}

// Names of one length told apart, absent names, and a map larger than a
// handful of attributes.
TEST(ValueForms, AttributesAreFoundByTheirWholeName) {
    // The names share their beginnings, and the empty name is a key like the others.
    AttributeMap small{{u"id", u"1"}, {u"in", u"2"}, {u"index", u"3"}, {u"", u"4"}};
    AttributeMap large = small;
    // Adds the sixteen names aaa to ppp, which makes twenty entries in all.
    for (char16_t c = u'a'; c <= u'p'; ++c) large.emplace(String(3, c), String(1, c));
    for (const AttributeMap* attributes : {&small, &large}) {
        SCOPED_TRACE(attributes->size());
        for (const char16_t* name : {u"id", u"in", u"index", u""}) {
            const String* value = FindAttribute(*attributes, name);
            ASSERT_NE(value, nullptr) << test::ToUtf8(name);
            EXPECT_EQ(*value, attributes->at(name));
        }
        // Each absent name is close to a present one: a prefix, one of equal length, a longer one,
        // and one that differs in case.
        for (const char16_t* name : {u"i", u"ix", u"indexes", u"Id"}) EXPECT_EQ(FindAttribute(*attributes, name), nullptr);
    }
    EXPECT_EQ(*FindAttribute(large, u"ppp"), u"p");
    // An absent attribute reads as empty text here, whereas FindAttribute answers with a null
    // pointer.
    EXPECT_EQ(AttributeText(small, u"missing"), u"");
}

}  // namespace
}  // namespace vspl
