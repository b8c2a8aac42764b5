/*
 * Takes a "file:" address to a decoded clip. Start checks the address and then fails the request,
 * parks it while the browser page fetches the file, or queues LoadJob on the single worker.
 * LoadJob and the refusal paths end in State::Finish, which publishes the result. Callers poll
 * isDone, which also launches a parked request and logs a failure once. The request and its job
 * share the State, and the result fields are read only after `done` is seen true.
 */
#include "platform/audio/audio_file_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Whether the page is still fetching this file into the data folder (page.js: files the game does
// not wait for at start, such as the music the menu does not play).
EM_JS(int, sb_file_coming, (const char* path), {
  return Module.sbFileComing && Module.sbFileComing(UTF8ToString(path)) ? 1 : 0;
});
#endif

namespace engine {
namespace fs = std::filesystem;

// Held by shared_ptr from both the request and its queued job, so the job can still finish after
// the request has been dropped.
struct AudioFileRequest::State {
  std::atomic<bool> done{false};
  bool ok = false;
  std::string error;
  std::shared_ptr<AudioClip> clip;
  std::mutex m;
  std::condition_variable cv;
  // A file the page is still fetching (the browser): read once it is there (see isDone).
  std::string awaiting;
  std::vector<fs::path> awaitingRoots;
  void Finish(bool success, std::string err, std::shared_ptr<AudioClip> c) {
    {
      std::lock_guard<std::mutex> lock(m);
      ok = success;
      error = std::move(err);
      clip = std::move(c);
      // Stored last, with release order: a reader that sees true through an acquire load may then
      // read ok, error and clip without the lock. Setting it under the mutex keeps Wait from
      // testing the flag, missing the notify and sleeping out its time.
      done.store(true, std::memory_order_release);
    }
    cv.notify_all();
  }
};

namespace {

// Constantly false outside the browser, so there a missing file fails at once and no request is
// parked.
bool FileComing([[maybe_unused]] const std::string& path) {
#ifdef __EMSCRIPTEN__
  return sb_file_coming(path.c_str()) != 0;
#else
  return false;
#endif
}

// One background thread reads and decodes requested files in order (in the browser, the caller's).
class RequestWorker {
 public:
  // Waits for the job in progress, but jobs still queued are dropped, because Run tests stop_
  // before it takes the next one.
  ~RequestWorker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void Push(std::function<void()> job) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The web build has no threads: the file (already in memory) is read and decoded at once.
    job();
    return;
#endif
    std::lock_guard<std::mutex> lock(m_);
    // The thread starts with the first job. Testing under the lock keeps two callers from both
    // starting one.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    jobs_.push_back(std::move(job));
    cv_.notify_one();
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the lock released, so Push does not wait behind a long read or decode.
      job();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

RequestWorker& Worker() {
  static RequestWorker worker;
  return worker;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Resolves links in the part of the path that exists and normalises the rest, so a missing file
// still gets a path to check. An error gives an empty path, which IsInside rejects.
fs::path Canonical(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::path() : c;
}

// Compares whole path components, not characters: with root /a/data, the file /a/database/x fails
// at "database" against "data". The root itself does not count as inside. Both paths must already
// be canonical, since ".." is not interpreted here.
bool IsInside(const fs::path& file, const fs::path& root) {
  if (root.empty() || file.empty()) return false;
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator
    if (f == file.end() || *f != *r) return false;
  }
  return f != file.end();
}

std::vector<fs::path> AllowedRoots() { return {Canonical(Application::dataPath()), Canonical(Prefs::Folder())}; }

bool InsideAllowed(const fs::path& p) {
  for (const auto& root : AllowedRoots())
    if (IsInside(p, root)) return true;
  return false;
}

// Reads the file through one descriptor and checks where that descriptor really points, so a
// link swapped in after the address was checked still cannot reach outside. The open never
// waits (a named pipe or a device swapped in after the check opens at once and is refused by
// the type check), so the one loader thread cannot be held up and the game can always exit.
void LoadJob(const std::shared_ptr<AudioFileRequest::State>& state, const std::string& path,
             std::vector<fs::path> roots) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    state->Finish(false, "cannot open " + path + ": " + std::strerror(errno), nullptr);
    return;
  }
  std::error_code ec;
  fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  bool inside = false;
  for (const auto& root : roots) inside = inside || IsInside(ec ? fs::path(path) : real, root);
  struct stat st {};
  std::string error;
  std::vector<uint8_t> bytes;
  if (!inside) {
    error = "refused: " + path + " is outside the allowed folders";
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file";
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // read may return less than was asked for, so it repeats until the size from fstat is reached.
    // An interrupted call is retried; an early end or another error leaves `got` short, which
    // fails the request below.
    while (got < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != bytes.size()) error = "cannot read " + path;
  }
  ::close(fd);
  if (!error.empty()) {
    state->Finish(false, error, nullptr);
    return;
  }
  std::string decodeError;
  auto clip = AudioClip::FromBytes(std::move(bytes), path, decodeError);
  if (!clip) {
    state->Finish(false, path + ": " + decodeError, nullptr);
    return;
  }
  state->Finish(true, "", clip);
}

}  // namespace

bool AudioFileRequest::ResolveAddress(const std::string& url, std::string& path, bool& exists, std::string& error) {
  exists = false;
  // Tests the raw address; escapes such as %0A pass here and are caught after decoding.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) {
      error = "refused: the address contains control characters";
      return false;
    }
  auto colon = url.find(':');
  std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "file") {
    error = "refused: \"" + url + "\" is not a file: address";
    return false;
  }
  std::string rest = url.substr(colon + 1);
  std::string lowerRest = rest;
  for (char& c : lowerRest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Drops the 11 characters of "//localhost" and keeps the slash after them: "//localhost/a/b"
  // becomes "/a/b". Only the comparison uses the lowered copy, so the path keeps its case.
  if (lowerRest.rfind("//localhost/", 0) == 0) rest = rest.substr(11);
  if (rest.empty() || rest[0] != '/') {
    error = "refused: \"" + url + "\" does not name an absolute path";
    return false;
  }
  size_t firstNonSlash = rest.find_first_not_of('/');
  rest = firstNonSlash == std::string::npos ? "/" : "/" + rest.substr(firstNonSlash);
  std::string decoded;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      decoded += rest[i];
      continue;
    }
    // Both digits must exist: "%2" at the end gives -1 and is refused. In "/a%20b", i is 2, the
    // digits give 2 * 16 + 0 = 32, a space, and i then skips them.
    int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    int lo = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      error = "refused: \"" + url + "\" has a broken %-escape";
      return false;
    }
    char c = static_cast<char>(hi * 16 + lo);
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      error = "refused: the address contains control characters";
      return false;
    }
    decoded += c;
    i += 2;
  }
  // Must follow the decoding, so that an escaped ".." or slash is resolved before the folder
  // check.
  fs::path canonical = Canonical(decoded);
  if (canonical.empty() || !InsideAllowed(canonical)) {
    error = "refused: " + decoded + " is outside the game's data folder and the user's data folder";
    return false;
  }
  std::error_code ec;
  exists = fs::exists(canonical, ec);
  path = canonical.string();
  return true;
}

std::shared_ptr<AudioFileRequest> AudioFileRequest::Start(const std::string& url) {
  auto r = std::shared_ptr<AudioFileRequest>(new AudioFileRequest());
  r->url_ = url;
  r->state_ = std::make_shared<State>();
  std::string path, error;
  bool exists = false;
  if (!ResolveAddress(url, path, exists, error)) {
    r->state_->Finish(false, error, nullptr);
  } else if (!exists && FileComing(path)) {
    r->state_->awaiting = path;
    r->state_->awaitingRoots = AllowedRoots();
  } else if (!exists) {
    r->state_->Finish(false, "file not found: " + path, nullptr);
  } else if (struct stat st {}; ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // Folders, named pipes, sockets and devices are never handed to the loader thread.
    r->state_->Finish(false, path + " is not a regular file", nullptr);
  } else {
    // The roots are worked out here on the calling thread, so the job needs nothing from
    // Application or Prefs.
    Worker().Push([state = r->state_, path, roots = AllowedRoots()] { LoadJob(state, path, roots); });
  }
  AudioSystem::Get().Track(r);
  r->isDone();  // a request refused at once reports now
  return r;
}

bool AudioFileRequest::isDone() const {
  if (!state_->awaiting.empty()) {
    std::error_code ec;
    const std::string path = state_->awaiting;
    if (fs::exists(path, ec)) {
      // Cleared before the push, so the next poll cannot queue the same file twice.
      state_->awaiting.clear();
      Worker().Push([state = state_, path, roots = state_->awaitingRoots] { LoadJob(state, path, roots); });
    } else if (!FileComing(path)) {
      state_->awaiting.clear();
      state_->Finish(false, "file not found: " + path, nullptr);
    }
  }
  if (!state_->done.load(std::memory_order_acquire)) return false;
  if (!state_->ok && !reported_) {
    reported_ = true;
    std::string shown;  // one log line, whatever the address holds
    // Bytes from 0x80 up are kept, so UTF-8 names stay readable in the log.
    for (unsigned char c : url_) shown += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    Log::Warning("Audio request " + shown + " failed: " + state_->error);
  }
  return true;
}

bool AudioFileRequest::succeeded() const { return isDone() && state_->ok; }

// While the request runs this refers to a shared empty string, so the reference is valid in either
// case.
const std::string& AudioFileRequest::error() const {
  static const std::string none;
  return isDone() ? state_->error : none;
}

std::shared_ptr<AudioClip> AudioFileRequest::clip() const { return isDone() ? state_->clip : nullptr; }

bool AudioFileRequest::Wait(float timeoutSeconds) const {
  std::unique_lock<std::mutex> lock(state_->m);
  state_->cv.wait_for(lock, std::chrono::duration<float>(timeoutSeconds),
                      [this] { return state_->done.load(std::memory_order_acquire); });
  // isDone may call Finish, which locks this same non-recursive mutex; still holding it here would
  // deadlock.
  lock.unlock();
  return isDone();
}

}  // namespace engine
