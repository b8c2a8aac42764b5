#pragma once
// Floats as text, independent of the locale: the shortest text that reads back to the same float,
// and a reader that takes only a whole number (from_chars rules: no leading space or '+', no
// hexadecimal; text out of float range is refused). The standard library's floating-point
// from_chars/to_chars are used where it has them; the web build's libc++ has not, and uses the
// portable forms below, which read and write the same numbers.
#include <string>

namespace engine {

bool ParseFloat(const std::string& text, float& value);
std::string FormatFloat(float value);

namespace detail {
bool PortableParseFloat(const std::string& text, float& value);
std::string PortableFormatFloat(float value);
}  // namespace detail

}  // namespace engine
