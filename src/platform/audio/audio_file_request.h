#pragma once
// Loads an audio clip from a "file:" address without holding up the frame: the
// file is read and decoded on a worker thread and the request is polled.
// Only files inside the game's data folder or the user's data folder (the
// preferences folder) are served; anything else is refused. No shell, no
// network: other schemes are refused too.
#include <atomic>
#include <memory>
#include <string>

namespace engine {

class AudioClip;

class AudioFileRequest {
 public:
  // Starts a request. A refused address gives a request that is already done and failed.
  static std::shared_ptr<AudioFileRequest> Start(const std::string& url);

  // Turns an address into the canonical path of the file it names, or says why it is refused.
  // Accepts "file:" then one or more slashes and an absolute path ("file:/a/b", "file:///a/b",
  // also "file://a/b", which the game builds as "file:/" + "/a/b"), and "file://localhost/a/b";
  // %XX escapes are decoded. The file's real path (links resolved) must lie inside an allowed
  // folder. `exists` tells whether the file is there (a missing file inside is not refused).
  static bool ResolveAddress(const std::string& url, std::string& path, bool& exists, std::string& error);

  const std::string& url() const { return url_; }
  // Done (success or failure). The first call that sees a failure logs it (main thread).
  bool isDone() const;
  bool succeeded() const;
  // Why it failed (empty while running or on success).
  const std::string& error() const;
  // The clip (null unless it succeeded).
  std::shared_ptr<AudioClip> clip() const;
  // Blocks until done or the time is up (tools and tests; the game polls isDone).
  bool Wait(float timeoutSeconds) const;

  struct State;

 private:
  std::string url_;
  std::shared_ptr<State> state_;
  mutable bool reported_ = false;
};

}  // namespace engine
