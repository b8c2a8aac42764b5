#include "platform/core/float_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {
namespace detail {

// strtof in the "C" locale (the program never changes it; the browser has no other) reads the
// same numbers as from_chars once the forms from_chars refuses are left out.
bool PortableParseFloat(std::string_view view, float& value) {
  const std::string text(view);  // strtof reads up to a NUL
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() <= first) return false;
  const unsigned char c = static_cast<unsigned char>(text[first]);
  if (std::isspace(c) || c == '+' || c == '-') return false;
  if (text.size() > first + 1 && c == '0' && (text[first + 1] == 'x' || text[first + 1] == 'X')) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  // Out of range: too large, or so small it became zero. A subnormal result is a number.
  if (errno == ERANGE && (std::isinf(v) || v == 0.0f)) return false;
  value = v;
  return true;
}

// The fewest significant digits (up to 9, enough for any float) that read back to the value.
std::string PortableFormatFloat(float value) {
  char buffer[48];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
    const float back = std::strtof(buffer, nullptr);  // correctly rounded; near the limits it may be inf or 0
    if (back == value || (back != back && value != value)) break;
  }
  return buffer;
}

std::string PortableFormatFloat(float value, int precision) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(value));
  return buffer;
}

}  // namespace detail

bool ParseFloat(std::string_view text, float& value) {
#if defined(__cpp_lib_to_chars)
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
#else
  return detail::PortableParseFloat(text, value);
#endif
}

std::string FormatFloat(float value) {
#if defined(__cpp_lib_to_chars)
  char buffer[48];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, ec == std::errc() ? end : buffer);
#else
  return detail::PortableFormatFloat(value);
#endif
}

std::string FormatFloat(float value, int precision) {
#if defined(__cpp_lib_to_chars)
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
  return std::string(buffer, ec == std::errc() ? end : buffer);
#else
  return detail::PortableFormatFloat(value, precision);
#endif
}

}  // namespace engine
