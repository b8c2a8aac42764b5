#pragma once
// Engine-internal: the JSON library behind level data. Only engine .cpp files (and tests)
// include this; component headers see data values through the opaque `DataValue` of
// registry.h, so the JSON library stays out of every component's translation unit.
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

// A view of one value of level data (a field value, a list element, a whole file).
class DataValue {
 public:
  DataValue(const Json& j) : j_(&j) {}  // implicit: engine code passes its Json values straight on
  const Json& json() const { return *j_; }

 private:
  const Json* j_;
};

// An owned JSON tree, shared by assets that keep their source (templates, profiles, cues).
struct DataTree {
  Json json;
};

// Every value read from outside data goes through these: a number must be finite and fit the
// target before any cast (a float field of 1e39 or an int field of 1e15 is refused, never cast).
bool JsonToFloat(const Json& j, float& out, std::string& err);
bool JsonToDouble(const Json& j, double& out, std::string& err);
// An integer, or a number with no fraction, within [lo, hi].
bool JsonToInteger(const Json& j, long long lo, long long hi, long long& out, std::string& err);
bool JsonToInt(const Json& j, int& out, std::string& err);

// Deepest nesting of arrays and objects a data file may have: every walk over a parsed tree
// (copy, compare, the loaders) then stays shallow.
constexpr int kMaxJsonDepth = 256;

// Parses outside text. Never throws: a syntax error, a number out of range (1e400), nesting
// deeper than kMaxJsonDepth or a NaN/Infinity literal gives "<label>: line N: <reason>".
bool ParseJsonText(const std::string& text, const std::string& label, Json& out, std::string& error);
// Assets::ReadText, then ParseJsonText.
bool ReadJsonFile(const std::string& dataPath, Json& out, std::string& error);

// Runs a loader body, turning any exception of the JSON library (or a failed allocation) into
// "<label>: <reason>": a loader of outside data never lets one escape.
template <class F>
bool CatchJsonErrors(const std::string& label, std::string& error, F&& body) {
  try {
    return body();
  } catch (const Json::exception& e) {
    error = label + ": bad data (" + e.what() + ")";
  } catch (const std::bad_alloc&) {
    error = label + ": too large to load";
  } catch (const std::length_error&) {
    error = label + ": too large to load";
  }
  return false;
}

}  // namespace engine
