/*
 * Takes data from a path on disk to live objects in a scene. A path is resolved and confined to
 * the data folder, the file is read under a size cap, and its text is parsed under a nesting limit
 * into a tree that a Template holds. Instantiation copies that tree into a scene, places the copy
 * and then wakes it. Failures below that step come back as false or null with a message for the
 * caller, while instantiation logs them. Loaded templates are shared by path until the registered
 * clearers run.
 */
#include "platform/data/assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/global_reset.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/field_codec.h"
#include "platform/data/json.h"
#include "platform/data/scene_loader.h"

namespace engine {
namespace {
// A function-local static exists from its first use, so a cache may register during static
// initialization whatever order the source files are initialized in.
std::vector<std::function<void()>>& Clearers() {
  static std::vector<std::function<void()>> c;
  return c;
}
std::map<std::string, std::shared_ptr<Template>>& TemplateCache() { return AssetCache<Template>::Map(); }

// Is `p` the folder `root` or inside it? Both are absolute and normal.
bool Inside(const std::filesystem::path& p, const std::filesystem::path& root) {
  auto r = root.begin(), e = root.end();
  auto q = p.begin();
  for (; r != e; ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator
    // Compares whole path components, not characters: with root /srv/data, the path /srv/data2/x
    // fails at "data2" against "data", although the strings share a prefix.
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

// Deepest nesting of the text's arrays and objects, stopping at `limit + 1`; `at` is where it got there.
int NestingDepth(const std::string& text, int limit, size_t& at) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      // Brackets inside strings never reach the depth count.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // With limit 2, the text "[[[" stops at i = 2 and returns 3. `at` is left untouched when the
      // limit is never passed.
      if (deepest > limit) {
        at = i;
        return deepest;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

int LineAt(const std::string& text, size_t byte) {
  int line = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace

std::string Assets::FullPath(const std::string& dataPath) {
  if (!dataPath.empty() && dataPath[0] == '/') return dataPath;
  return Application::dataPath() + "/" + dataPath;
}

bool Assets::Resolve(const std::string& dataPath, std::string& fullPath, std::string& error) {
  namespace fs = std::filesystem;
  const std::string name = dataPath.empty() ? "(empty path)" : dataPath;
  // C calls end a path at its first NUL, so with one inside, stat and open would see a shorter
  // path than the one checked here.
  if (dataPath.empty() || dataPath.find('\0') != std::string::npos) {
    error = name + ": not a data path";
    return false;
  }
  std::error_code ec;
  // The root is resolved like the asked path. Otherwise a data folder reached through a symlink
  // would never match the resolved file under it.
  const fs::path root = fs::weakly_canonical(fs::absolute(Application::dataPath(), ec), ec);
  if (ec || root.empty()) {
    error = name + ": the data folder cannot be found";
    return false;
  }
  // An absolute path is not refused outright, but it has to pass the same containment check.
  const fs::path asked = fs::path(dataPath).is_absolute() ? fs::path(dataPath) : root / dataPath;
  // `..` and every symlink of the part that exists are resolved before the check.
  const fs::path real = fs::weakly_canonical(asked, ec);
  if (ec || !Inside(real, root)) {
    error = name + ": refused: outside the data folder";
    return false;
  }
  struct stat st {};
  // weakly_canonical accepts a path whose tail does not exist, so a missing file is first noticed
  // here.
  if (::stat(real.c_str(), &st) != 0) {
    error = name + ": cannot open file";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = name + ": refused: not a regular file";
    return false;
  }
  fullPath = real.string();
  return true;
}

bool Assets::ReadText(const std::string& dataPath, std::string& out, std::string& error) {
  std::string full;
  if (!Resolve(dataPath, full, error)) return false;
  // Non-blocking: should the file have turned into a pipe since the check, opening it cannot hang.
  const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = dataPath + ": cannot open file";
    return false;
  }
  struct stat st {};
  // Asks the open descriptor, not the path, so the type and size belong to the very file that is
  // read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = dataPath + ": refused: not a regular file";
    return false;
  }
  // The sign is tested before the cast, which would turn a negative size into a huge one.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    error = dataPath + ": refused: larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return false;
  }
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data arrived, so it is tried again. Short reads
    // need no special care: the loop runs until read returns 0.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = dataPath + ": cannot read file";
      return false;
    }
    if (n == 0) break;
    if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {  // it grew since fstat
      ::close(fd);
      error = dataPath + ": refused: larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
      return false;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // `out` is assigned only after the whole file is in, so a failed read leaves the caller's text
  // as it was.
  out = std::move(text);
  return true;
}

namespace {

// The library's own tree builder, stopping the parse at nesting deeper than kMaxJsonDepth: the
// limit is kept as the text is read, with no pass of its own over it.
class DepthLimitedTree : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit DepthLimitedTree(Json& out) : Base(out, /*allow_exceptions=*/true) {}
  // sax_parse is a template over the handler's type, so these members are called in place of the
  // base's. The depth is raised before the base sees the bracket. At the first level too many,
  // false stops the parse and depth_ stays above the limit, which is what tooDeep reads.
  bool start_object(std::size_t n) { return ++depth_ <= kMaxJsonDepth && Base::start_object(n); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t n) { return ++depth_ <= kMaxJsonDepth && Base::start_array(n); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool tooDeep() const { return depth_ > kMaxJsonDepth; }

 private:
  int depth_ = 0;
};

}  // namespace

// Parses into `out` and turns each kind of parser failure into one message that starts with
// `label`, with a line number where one can be worked out.
bool ParseJsonText(const std::string& text, const std::string& label, Json& out, std::string& error) {
  try {
    out = Json();
    DepthLimitedTree tree(out);
    if (Json::sax_parse(text, &tree) && !tree.tooDeep()) return true;
    // Only a nesting too deep stops the parse without an exception.
    size_t at = 0;
    // The parser has not said where it stopped, so the text is scanned again, on this failure path
    // only, to find the line.
    NestingDepth(text, kMaxJsonDepth, at);
    error = label + ": line " + std::to_string(LineAt(text, at)) + ": nested deeper than " +
            std::to_string(kMaxJsonDepth) + " levels";
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line..".
    auto colon = what.find(": ");
    error = label + ": line " + std::to_string(LineAt(text, e.byte > 0 ? e.byte - 1 : 0)) + ": malformed JSON (" +
            (colon == std::string::npos ? what : what.substr(colon + 2)) + ")";
  } catch (const Json::out_of_range& e) {
    // A number beyond double ("number overflow parsing '1e400'"): the line of that number.
    std::string what = e.what();
    auto close = what.find("] ");
    what = close == std::string::npos ? what : what.substr(close + 2);
    std::string line;
    const auto q = what.find('\''), q2 = what.rfind('\'');
    if (q != std::string::npos && q2 > q + 1) {
      // Searches for the quoted number's first occurrence in the text. If it is not found, the
      // message simply carries no line.
      const size_t pos = text.find(what.substr(q + 1, q2 - q - 1));
      if (pos != std::string::npos) line = "line " + std::to_string(LineAt(text, pos)) + ": ";
    }
    error = label + ": " + line + what;
  } catch (const Json::exception& e) {
    error = label + ": malformed JSON (" + std::string(e.what()) + ")";
  } catch (const std::bad_alloc&) {
    error = label + ": too large to load";
  }
  // Every failure ends here, and a partly built tree is dropped so the caller never sees half a
  // document.
  out = Json();
  return false;
}

bool ReadJsonFile(const std::string& dataPath, Json& out, std::string& error) {
  std::string text;
  return Assets::ReadText(dataPath, text, error) && ParseJsonText(text, dataPath, out, error);
}

// Registrations are never removed, so whatever `clear` captures must stay valid for as long as
// ClearCaches can be called.
void Assets::OnClear(std::function<void()> clear) { Clearers().push_back(std::move(clear)); }

void Assets::ClearCaches() {
  // A clearer must not register another one: growing the vector would invalidate this loop's
  // iterators.
  for (auto& c : Clearers()) c();
}

std::shared_ptr<Template> Template::Load(const std::string& dataPath, std::string& error) {
  auto& cache = TemplateCache();
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return nullptr;
  auto t = FromText(text, dataPath, error);
  // Only successes are cached, so a file that failed is read again on the next call. The key is
  // the path as written, so two spellings of one file give two templates.
  if (t) cache[dataPath] = t;
  return t;
}

std::shared_ptr<Template> Template::FromText(const std::string& text, const std::string& label, std::string& error) {
  auto tree = std::make_shared<DataTree>();
  if (!ParseJsonText(text, label, tree->json, error)) return nullptr;
  if (!tree->json.is_object()) {
    error = label + ": (root): a template is one object";
    return nullptr;
  }
  return FromData(std::move(tree), label);
}

std::shared_ptr<Template> Template::FromData(std::shared_ptr<const DataTree> tree, const std::string& label) {
  auto t = std::make_shared<Template>();
  // A null tree becomes an empty one, because data() dereferences tree_ without a check.
  t->tree_ = tree ? std::move(tree) : std::make_shared<const DataTree>();
  t->path_ = label;
  const Json& j = t->tree_->json;
  // Each key is tested before it is indexed: operator[] on a const Json must not be given a
  // missing key.
  if (j.is_object() && j.contains("transform") && j["transform"].is_object() && j["transform"].contains("rotation")) {
    Vector3 e;
    std::string ignored;
    // An unreadable rotation leaves the identity and its error is dropped here.
    if (ReadFloats(j["transform"]["rotation"], &e.x, 3, 3, ignored)) t->rootRotation_ = Euler(e);
  }
  return t;
}

static GameObject* BuildAndWake(const std::shared_ptr<Template>& t, Transform* parent,
                                const std::function<void(GameObject*)>& place) {
  if (!t) {
    Log::Error("Instantiate: no template");
    return nullptr;
  }
  // A parented copy joins its parent's scene, which need not be the active one.
  Scene* scene = parent ? parent->gameObject()->scene() : World::Get().activeScene();
  std::string error;
  GameObject* go = SceneLoader::BuildTemplate(*t, *scene, parent, error);
  if (!go) {
    Log::Error("Instantiate failed: " + error);
    return nullptr;
  }
  // Placed before Wake, so Awake and OnEnable already see the final pose.
  if (place) place(go);
  std::vector<GameObject*> objs;
  std::vector<Transform*> ts;
  go->transform()->Traverse(ts, true);
  for (Transform* tr : ts) objs.push_back(tr->gameObject());
  World::Get().Wake(objs);
  return go;
}

GameObject* Instantiate(const std::shared_ptr<Template>& t, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return BuildAndWake(t, parent, [&](GameObject* go) { go->transform()->SetPositionAndRotation(position, rotation); });
}

// With no `place` function, the pose written in the template stands.
GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent) { return BuildAndWake(t, parent, nullptr); }

// Every cache keyed by data path: a new run (or another data folder) loads its files afresh.
SB_GLOBAL_RESET(AssetCaches) { Assets::ClearCaches(); }

}  // namespace engine
