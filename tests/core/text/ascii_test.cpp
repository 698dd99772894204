/*
 * Runs the 256 byte values through the ASCII predicates, byteOf and toLower and compares each
 * answer with ranges spelled out in hexadecimal; a byte from 0x80 up must count as a lead byte and
 * belong to no other class.
 */
#include "core/text/ascii.h"

#include <gtest/gtest.h>

namespace lumvar::text::ascii {
namespace {

// Every value a char can hold, against the ASCII ranges written out here.
TEST(AsciiTest, EveryByteClassifiedByItsAsciiRange) {
    for (int value = 0; value <= 255; ++value) {
        SCOPED_TRACE(value);
        const char c = static_cast<char>(value);
        const bool upper = value >= 0x41 && value <= 0x5A;
        const bool lower = value >= 0x61 && value <= 0x7A;
        const bool digit = value >= 0x30 && value <= 0x39;
        const bool white = value == 0x20 || value == 0x09 || value == 0x0A || value == 0x0B ||
                           value == 0x0C || value == 0x0D;
        EXPECT_EQ(isUpper(c), upper);
        EXPECT_EQ(isLower(c), lower);
        EXPECT_EQ(isAlpha(c), upper || lower);
        EXPECT_EQ(isDigit(c), digit);
        EXPECT_EQ(isAlnum(c), upper || lower || digit);
        EXPECT_EQ(isWhite(c), white);
        EXPECT_EQ(isControl(c), value < 0x20 || value == 0x7F);
        EXPECT_EQ(isLeadByte(c), value >= 0x80);
        // Byte 0xFF must give 255, not the -1 it would be as a signed char.
        EXPECT_EQ(byteOf(c), value);
        // 'A' (0x41) must become 0x61, while '[' (0x5B) stays.
        EXPECT_EQ(byteOf(toLower(c)), upper ? value + 0x20 : value);
    }
}

}  // namespace
}  // namespace lumvar::text::ascii
