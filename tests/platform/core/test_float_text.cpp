// Floats as text: the standard library's forms (the desktop) and the portable forms the web
// build uses (its libc++ has no floating-point from_chars/to_chars) must read and write alike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/float_text.h"

namespace engine {
namespace {

TEST(FloatText, PortableReaderAcceptsAndRefusesWhatTheStandardOneDoes) {
  const char* cases[] = {"0",     "-0",   "0.1", "-2.5",  "3",     "1e10",  "1E-5",  "123456.789", "3.4028235e38",
                         "inf",   "-inf", "nan", "",      "-",     " 1",    "1 ",    "+1",         "--1",
                         "0x10",  "1e40", "-1e40", "1e-40", "1e-50", "1.5f", "abc",  ".5",    "5.",    "1e",         "1e+"};
  for (const char* text : cases) {
    float standard = -7.0f, portable = -7.0f;
    const bool a = ParseFloat(text, standard);
    const bool b = detail::PortableParseFloat(text, portable);
    EXPECT_EQ(a, b) << '"' << text << '"';
    if (a && b) {
      if (std::isnan(standard)) {
        EXPECT_TRUE(std::isnan(portable)) << text;
      } else {
        EXPECT_EQ(standard, portable) << text;
      }
    }
    if (!b) {
      EXPECT_EQ(portable, -7.0f) << "a refused text leaves the value alone: " << text;
    }
  }
}

TEST(FloatText, PortableWriterIsShortAndReadsBackExactly) {
  const float values[] = {0.0f, -0.0f, 0.1f, 1.0f / 3.0f, -2.5f, 1e10f, 1.17549435e-38f, 3.4028235e38f,
                          123456.789f, 16777217.0f, std::numeric_limits<float>::infinity()};
  for (float v : values) {
    const std::string text = detail::PortableFormatFloat(v);
    float back = 0.0f;
    ASSERT_TRUE(ParseFloat(text, back)) << text;
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << text;
    // No longer than the standard's shortest form, give or take the exponent's spelling.
    EXPECT_LE(text.size(), FormatFloat(v).size() + 3) << text << " against " << FormatFloat(v);
  }
  EXPECT_EQ(detail::PortableFormatFloat(0.1f), "0.1");
  // With a precision both are printf's %g (the save record writes 7, or 9 where 7 do not read back).
  for (float v : values)
    for (int precision : {7, 9}) EXPECT_EQ(detail::PortableFormatFloat(v, precision), FormatFloat(v, precision)) << v;
  float back = 0.0f;
  EXPECT_TRUE(ParseFloat(detail::PortableFormatFloat(std::nanf("")), back) && std::isnan(back));
}

}  // namespace
}  // namespace engine
