/*
 * Reads one JSON file into a tree and answers typed lookups on it by dotted path. Read comes
 * first: until it succeeds there is no tree, and every lookup reports its member as missing.
 * Lookups share one path walk and differ only in the type they accept.
 */
#include "platform/data/data_file.h"

#include <filesystem>

#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {

namespace {

// The value at a dotted path, or null.
const Json* Find(const Json& root, const std::string& member) {
  // For "par.gold" the first pass takes "par" (b = 3), the second starts at 4 and takes "gold".
  // The result points into the tree, so it lives only as long as that does.
  const Json* j = &root;
  if (member.empty()) return j;
  size_t a = 0;
  for (;;) {
    const size_t b = member.find('.', a);
    const std::string key = member.substr(a, b == std::string::npos ? std::string::npos : b - a);
    if (!j->is_object()) return nullptr;
    auto it = j->find(key);
    if (it == j->end()) return nullptr;
    j = &*it;
    if (b == std::string::npos) return j;
    a = b + 1;
  }
}

}  // namespace

DataFile::Status DataFile::Read(const std::string& dataPath, std::string& error) {
  // The old tree goes first, so a failed Read leaves no members of an earlier file behind.
  tree_.reset();
  label_ = dataPath;
  error.clear();
  std::error_code ec;
  // Tested separately because ReadJsonFile reports a missing file as just another error.
  if (!std::filesystem::exists(Assets::FullPath(dataPath), ec)) return Status::kMissing;
  auto tree = std::make_shared<DataTree>();
  if (!ReadJsonFile(dataPath, tree->json, error)) return Status::kUnreadable;
  if (!tree->json.is_object()) {
    error = dataPath + ": (root): expected an object";
    return Status::kUnreadable;
  }
  tree_ = std::move(tree);
  return Status::kRead;
}

// A member holding JSON null still counts as present, since Find returns a pointer to it.
bool DataFile::Has(const std::string& member) const { return tree_ && Find(tree_->json, member); }

bool DataFile::IsObject(const std::string& member) const {
  const Json* j = tree_ ? Find(tree_->json, member) : nullptr;
  return j && j->is_object();
}

std::vector<std::string> DataFile::Members(const std::string& member) const {
  std::vector<std::string> names;
  const Json* j = tree_ ? Find(tree_->json, member) : nullptr;
  if (j && j->is_object())
    for (const auto& [k, v] : j->items()) names.push_back(k);
  return names;
}

bool DataFile::GetString(const std::string& member, std::string& out, std::string& error) const {
  // Cleared first, so false with an empty error means missing, and false with text means the wrong
  // type.
  error.clear();
  const Json* j = tree_ ? Find(tree_->json, member) : nullptr;
  if (!j) return false;
  if (!j->is_string()) {
    error = label_ + ": " + member + ": expected text";
    return false;
  }
  out = j->get<std::string>();
  return true;
}

bool DataFile::GetNumber(const std::string& member, double& out, std::string& error) const {
  error.clear();
  const Json* j = tree_ ? Find(tree_->json, member) : nullptr;
  if (!j) return false;
  std::string why;
  if (!JsonToDouble(*j, out, why)) {
    error = label_ + ": " + member + ": expected a number";
    return false;
  }
  return true;
}

}  // namespace engine
