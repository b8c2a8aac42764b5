// swiftblade: the game's executable. See README.md for the command line.
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/object_report.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/main_loop.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/input/input_devices.h"
#include "platform/ui/ui_system.h"
#include "platform/input/input_script.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

using namespace engine;

namespace {

struct Options {
  std::string dataDir;
  std::string scene;
  int sceneIndex = -1;
  bool headless = false;
  long frames = -1;
  double dt = 1.0 / 60.0;
  double speed = 0.0;  // headless: 0 runs flat out, else game seconds per wall-clock second
  std::string inputFile;
  std::vector<std::string> prints;
  unsigned seed = 1;
  std::string prefsDir;
  bool touch = false;
  std::string screenshot;
  bool stats = false;
  bool fullscreen = false;
  bool vsync = true;
  int width = 1280;
  int height = 720;
  int quality = -1;  // -1: the default preset
};

void Usage() {
  std::fprintf(stderr,
               "usage: swiftblade [--data DIR] [--scene NAME | --scene-index N] [--headless] [--frames N]\n"
               "                  [--dt SECONDS] [--speed X] [--input FILE] [--print PATH]... [--seed N] [--prefs DIR]\n"
               "                  [--screenshot FILE.png] [--stats] [--fullscreen] [--size WxH] [--no-vsync]\n"
               "                  [--touch] [--quality N]\n");
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "swiftblade: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      return argv[++i];
    };
    // A finite number in [lo, hi]; `whole` also asks for an integer. NaN, infinities, fractions
    // and values out of range are refused before anything is cast.
    auto number = [&](const char* v, double lo, double hi, bool whole, const char* what, double& out) {
      if (!v) return false;
      char* end = nullptr;
      errno = 0;
      out = std::strtod(v, &end);
      bool parsed = *v != '\0' && end && *end == '\0' && errno != ERANGE && std::isfinite(out);
      // Whole numbers are decimal digits only ("0x10", "1e2", "+5" and " 5" are refused).
      if (whole)
        for (const char* c = v; *c; ++c)
          if (*c < '0' || *c > '9') parsed = false;
      if (!parsed || out < lo || out > hi || (whole && out != std::floor(out))) {
        std::fprintf(stderr, "swiftblade: %s expects %s, got \"%s\"\n", a.c_str(), what, v);
        return false;
      }
      return true;
    };
    double n = 0;
    if (a == "--data") {
      const char* v = value("a folder");
      if (!v) return false;
      o.dataDir = v;
    } else if (a == "--scene") {
      const char* v = value("a scene name");
      if (!v) return false;
      o.scene = v;
    } else if (a == "--scene-index") {
      if (!number(value("a build index"), 0, INT_MAX, true, "a build index of 0 or more", n)) return false;
      o.sceneIndex = static_cast<int>(n);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames") {
      if (!number(value("a frame count"), 0, 1e15, true, "a whole number of frames of 0 or more", n)) return false;
      o.frames = static_cast<long>(n);
    } else if (a == "--dt") {
      if (!number(value("seconds"), 1e-6, 1, false, "seconds from 0.000001 to 1", n)) return false;
      o.dt = n;
    } else if (a == "--speed") {
      if (!number(value("a speed factor"), std::numeric_limits<double>::min(), 1000, false,
                  "a speed factor greater than 0 and at most 1000", n))
        return false;
      o.speed = n;
    } else if (a == "--input") {
      const char* v = value("a script file");
      if (!v) return false;
      o.inputFile = v;
    } else if (a == "--print") {
      const char* v = value("an object path");
      if (!v) return false;
      o.prints.push_back(v);
    } else if (a == "--seed") {
      if (!number(value("a seed"), 0, UINT32_MAX, true, "a whole number from 0 to 4294967295", n)) return false;
      o.seed = static_cast<unsigned>(n);
    } else if (a == "--prefs") {
      const char* v = value("a folder");
      if (!v) return false;
      o.prefsDir = v;
    } else if (a == "--quality") {
      if (!number(value("a quality level"), 0, QualitySettings::kMaxLevel, true, "a level from 0 to 5", n))
        return false;
      o.quality = static_cast<int>(n);
    } else if (a == "--touch") {
      o.touch = true;
    } else if (a == "--screenshot") {
      const char* v = value("a PNG file");
      if (!v) return false;
      o.screenshot = v;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--size") {
      const char* v = value("a size like 1280x720");
      if (!v) return false;
      int w = 0, h = 0;
      char tail = 0;
      if (std::sscanf(v, "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 || h > 16384) {
        std::fprintf(stderr, "swiftblade: --size expects WIDTHxHEIGHT, e.g. 1280x720\n");
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--help" || a == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "swiftblade: unknown option %s\n", a.c_str());
      Usage();
      return false;
    }
  }
  return true;
}

std::string DefaultDataDir(const char* argv0) {
#ifdef __EMSCRIPTEN__
  (void)argv0;
  return "/data";  // the web build's preloaded data
#endif
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  for (fs::path p : {exe.parent_path() / "data", exe.parent_path().parent_path() / "data"})
    if (fs::exists(p / "scenes.json", ec)) return p.string();
  return "data";
}

void PrintObjects(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) std::printf("%s\n", app::ObjectReport(path).c_str());
  std::fflush(stdout);
}

using Clock = std::chrono::steady_clock;

// One run of the game: set up by Start, advanced by Step, ended by Finish. It lives in a static
// because the browser's main loop goes on after main() has returned.
struct Game {
  Options o;
  InputScript script;
  bool hasScript = false;
  long frame = 0;
  Clock::time_point last, headlessStart;
};

// Everything up to the first scene; -1 when the game runs on, else the exit status.
int Start(Game& g, int argc, char** argv) {
  Options& o = g.o;
  if (!ParseArgs(argc, argv, o)) return 2;

  // Absolute, so file: addresses built from it name the right place.
  {
    std::error_code ec;
    std::string dir = o.dataDir.empty() ? DefaultDataDir(argv[0]) : o.dataDir;
    auto abs = std::filesystem::absolute(dir, ec);
    Application::SetDataPath(ec ? dir : abs.lexically_normal().string());
  }
  // Headless runs choose the null back ends once, here: no sound device, pages only logged, no
  // window (unless a screenshot needs a hidden one, below).
  if (o.headless) {
    AudioSystem::Get().SelectBackend(AudioBackend::Null);
    Application::urlOpener = [](const std::string& url) {
      Log::Info("OpenURL (headless, not opened): " + url);
      return true;
    };
  }
  Random::InitState(o.seed);
  Prefs::SetFolder(o.prefsDir.empty() ? Prefs::DefaultFolder() : o.prefsDir);

  std::string error;
  if (!SceneLoader::InitProjectData(error)) {
    std::fprintf(stderr, "swiftblade: %s\n", error.c_str());
    return 2;
  }

  // Keyboard, mouse, gamepads and touch controls; the window forwards SDL events to InputDevices.
  InputDevices::forceTouchControls = o.touch;
  InputDevices::Init();

  // A window with a GL context for every run that draws: windowed runs, and headless runs that
  // take a screenshot (a hidden window, drawn once after the last frame).
  Window& window = Window::Get();
  // The renderer's back end is chosen here, once: OpenGL where a window (shown or hidden) is
  // opened below, none for the other headless runs.
  Renderer::Get().SelectBackend(RenderBackend::Null);
  if (!o.headless || !o.screenshot.empty()) {
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.vsync = o.vsync;
    wo.hidden = o.headless;
    if (!window.Open(wo, error)) {
      std::fprintf(stderr, "swiftblade: no OpenGL 3.3 context: %s\n", error.c_str());
      return 3;
    }
    Renderer::Get().SelectBackend(RenderBackend::Gl);
    if (!o.headless) Renderer::Get().AttachToWorld();
    // UI widgets and the touch controls draw over the finished picture; SDL events feed the devices.
    InputDevices::OpenGamepads();
    window.AddEventListener([](const void* ev) { InputDevices::HandleEvent(ev); });
    Renderer::Get().AddOverlay(
        [](int w, int h) {
          InputDevices::SetScreenSize(w, h);
          UISystem::Render(w, h);
        },
        100);
  }

  // The screen's size from the first frame on (a drawn frame sets it again from the window), so
  // screens laid out before anything is drawn, and headless runs, see the shape asked for.
  InputDevices::SetScreenSize(o.width, o.height);

  // The game's graphics setting chooses the preset too; the command line's holds for the run.
  if (o.quality >= 0) QualitySettings::Pin(o.quality);
  InputScript& script = g.script;
  g.hasScript = !o.inputFile.empty();
  if (g.hasScript && !script.LoadFile(o.inputFile, error)) {
    std::fprintf(stderr, "swiftblade: %s\n", error.c_str());
    return 2;
  }
  World& world = World::Get();
  // The devices are read at the frame's start; a script's named axes and buttons reach each fixed
  // step at the step's own time, and what is left of the frame's events comes before the frame's
  // updates, with the frame's merge of the controls (see docs/engine.md, "Time").
  World::Hooks inputHooks;
  inputHooks.beginFrame = [&g, &window] {
    window.PumpEvents();
    if (g.hasScript) g.script.ApplyDevicesUntil(Time::unscaledTime);
    InputDevices::BeginFrame(Time::unscaledDeltaTime);
  };
  inputHooks.beforeFixedStep = [&g] {
    if (g.hasScript) g.script.ApplyStepUntil(World::Get().stepUnscaledTime());
  };
  inputHooks.afterFixedSteps = [&g] {
    if (g.hasScript) g.script.ApplyUntil(Time::unscaledTime);
    Input::BeginFrame();
  };
  world.AddHooks(inputHooks);

  int index = o.sceneIndex;
  std::string name = o.scene;
  if (name.empty()) {
    if (index < 0) index = 0;
    name = SceneManager::GetSceneNameByBuildIndex(index);
    if (name.empty()) {
      std::fprintf(stderr, "swiftblade: no scene at build index %d\n", index);
      return 1;
    }
  } else {
    index = SceneManager::GetBuildIndexByName(name);
  }
  // A failed load is logged with its file, JSON path and reason; the game falls back to the menu.
  if (!world.LoadSceneNow(name, index, &error) && (o.headless || o.frames >= 0)) return 1;

  g.last = Clock::now();
  g.headlessStart = g.last;
  return -1;
}

// SIGTERM or SIGINT ends the run after the frame in progress, as a quit does: the exit reports
// (--print, --stats, --screenshot) are still written (tools/soak.sh stops a run this way).
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

// One frame; false once the run is over (--frames reached, or the game asked to quit).
bool Step(Game& g) {
  const Options& o = g.o;
  if (o.frames >= 0 && g.frame >= o.frames) return false;
  if (stopRequested) return false;
  float dt = static_cast<float>(o.dt);
  if (o.headless && o.speed > 0.0) {
    // Keep to the wall clock, so a tool outside the game can watch the run as it happens.
    std::this_thread::sleep_until(g.headlessStart + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(g.frame * o.dt / o.speed)));
  }
  if (!o.headless) {
    // The frame-rate cap waits out the rest of the frame's budget before measuring it.
    if (Application::targetFrameRate > 0) {
      const auto budget = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / Application::targetFrameRate));
      if (MainLoop::canWait()) {
        std::this_thread::sleep_until(g.last + budget);
      } else if (Clock::now() < g.last + budget * 9 / 10) {
        // The browser calls once per display frame and cannot wait: an early call is let go by
        // (with a little slack, so a 60 Hz cap on a 60 Hz display skips nothing).
        return true;
      }
    }
    const auto now = Clock::now();
    dt = std::chrono::duration<float>(now - g.last).count();
    g.last = now;
  }
  World::Get().Frame(dt);
  ++g.frame;
  return !Application::quitRequested();
}

// Prints, takes the screenshot and shuts everything down; the exit status.
int Finish(Game& g) {
  const Options& o = g.o;
  World& world = World::Get();
  Window& window = Window::Get();
  std::string error;
  PrintObjects(o.prints);
  int status = 0;
  if (window.isOpen()) {
    if (o.headless) Renderer::Get().RenderFrame();
    if (!o.screenshot.empty()) {
      if (!Renderer::Get().SaveScreenshot(o.screenshot, error)) {
        std::fprintf(stderr, "swiftblade: screenshot: %s\n", error.c_str());
        status = 1;
      }
    }
  }
  if (o.stats) {
    if (Renderer::Get().backend() == RenderBackend::Gl)
      std::printf("render: %s\n", Renderer::Get().stats().ToString().c_str());
    else
      std::printf("render: nothing drawn (headless)\n");
    const MainLoop::Stats f = MainLoop::FrameStats(false);
    std::printf("frames: %ld, %.2f ms apart on average (longest %.2f ms), %.2f ms of work each\n", f.frames,
                f.intervalMs, f.maxIntervalMs, f.workMs);
    std::fflush(stdout);
  }
  const int failed = world.failedLoads();
  world.Shutdown();
  AudioSystem::Get().CloseDevice();
  InputDevices::Shutdown();
  UISystem::Shutdown();
  Prefs::Flush();
  Renderer::Get().DetachFromWorld();
  Renderer::Get().ReleaseGpuResources();
  window.Close();
  return failed > 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  static Game game;
  std::signal(SIGTERM, RequestStop);
  std::signal(SIGINT, RequestStop);
  const int status = Start(game, argc, argv);
  if (status >= 0) {
    MainLoop::ReportExit(status);
    return status;
  }
  // On the desktop this returns when the game ends; in the browser at once, the frames going on.
  return MainLoop::Run([] { return Step(game); }, [] { return Finish(game); });
}
