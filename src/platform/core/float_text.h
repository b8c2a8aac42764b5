#pragma once
// Floats as text, independent of the locale: the shortest text that reads back to the same float,
// and a reader that takes only a whole number (from_chars rules: no leading space or '+', no
// hexadecimal; text out of float range is refused). The standard library's floating-point
// from_chars/to_chars are used where it has them; the web build's libc++ has not, and uses the
// portable forms below, which read and write the same numbers.
#include <string>
#include <string_view>

namespace engine {

bool ParseFloat(std::string_view text, float& value);
std::string FormatFloat(float value);
// With `precision` significant digits, as printf's %.*g in the "C" locale (to_chars' general form).
std::string FormatFloat(float value, int precision);

namespace detail {
bool PortableParseFloat(std::string_view text, float& value);
std::string PortableFormatFloat(float value);
std::string PortableFormatFloat(float value, int precision);
}  // namespace detail

}  // namespace engine
