#pragma once
// A small data file read as a record, for game code (which never sees the JSON library): members
// are looked up by a dotted path ("par.gold"). Reading tells a missing file apart from one that
// cannot be read, and every error names the file and the member.
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct DataTree;

class DataFile {
 public:
  enum class Status { kRead, kMissing, kUnreadable };

  // Reads a data path ("levels/Level0.json") through Assets::ReadText. kMissing when no such file
  // exists (error empty); kUnreadable with "<path>: <reason>" for anything else that goes wrong,
  // including a root that is not an object.
  Status Read(const std::string& dataPath, std::string& error);

  const std::string& label() const { return label_; }
  // Whether the member exists (any type).
  bool Has(const std::string& member) const;
  // The names of an object member's own members ("" for the root); empty for anything else.
  std::vector<std::string> Members(const std::string& member) const;
  bool IsObject(const std::string& member) const;
  // The member's value. False when it is missing (error empty) or of another type (error
  // "<file>: <member>: expected text" / "... expected a number"). Numbers are finite doubles.
  bool GetString(const std::string& member, std::string& out, std::string& error) const;
  bool GetNumber(const std::string& member, double& out, std::string& error) const;

 private:
  std::shared_ptr<DataTree> tree_;
  std::string label_;
};

}  // namespace engine
