// Object lifecycle, destruction, scene loading and delayed calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/json.h"
#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Runs the world frame by frame and checks the order in which components are called and the moment
// at which objects disappear. Probe adds a line such as "Awake a" to this journal from its
// callbacks and named methods, and the tests compare the whole list or look up positions in it.
// Objects come from code or from scene text passed to CoreTest::Load, and Frame then moves the
// clock. Ref handles tell whether an object still exists, which a raw pointer cannot. World, clock
// and journal are shared between tests, so CoreTest clears them before each one; the URL test uses
// none of them.
std::vector<std::string> journal;

class Probe : public Component {
 public:
  std::string label = "?";
  Ref<GameObject> buddy;
  Ref<Transform> buddyTransform;
  float speed = 0;
  // A Ref and not a plain pointer, so it reads empty once the scene that held the component is
  // gone, without Probe clearing it.
  static inline Ref<Probe> Instance;

  // Fields from scene text are already filled in when this runs, so the label can be journalled
  // and compared here. Only a probe labelled "main" takes the Instance slot.
  void Awake() override {
    journal.push_back("Awake " + label);
    if (label == "main") Instance = this;
  }
  void OnEnable() override { journal.push_back("OnEnable " + label); }
  void Start() override { journal.push_back("Start " + label); }
  void Update() override { journal.push_back("Update " + label); }
  void OnDisable() override { journal.push_back("OnDisable " + label); }
  void OnDestroy() override { journal.push_back("OnDestroy " + label); }
  void Ping() { journal.push_back("Ping " + label); }
  void Pong() { journal.push_back("Pong " + label); }
  void Tick() { journal.push_back("Tick " + label); }
  void Again() {  // asks for itself again at once, from inside its own delayed call
    journal.push_back("Again " + label);
    Invoke("Again", 0.0f);
  }
};

}  // namespace

// Makes the type, its fields and its methods reachable by name: scene text fills the fields and
// Invoke finds the methods. A name not listed here is unknown to the loader, as the "sped" case
// among the loader errors shows.
SB_REGISTER_COMPONENT(Probe, engine::Component) {
  SB_FIELD(label);
  SB_FIELD(buddy);
  SB_FIELD(buddyTransform);
  SB_FIELD(speed);
  SB_METHOD(Ping);
  SB_METHOD(Pong);
  SB_METHOD(Tick);
  SB_METHOD(Again);
}

namespace {

class CoreTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().Shutdown();
    Time::Reset();
    // Cleared last, because shutting down the world can itself make probes write OnDisable and
    // OnDestroy lines.
    journal.clear();
  }
  void TearDown() override {
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }

  // Swaps the active scene for an empty one, then builds the text into it. "inline.json" is no
  // file on disk; it is the name that error messages carry. On failure the result is false and
  // error holds the reason.
  static bool Load(const std::string& text, std::string& error) {
    Scene* scene = World::Get().ResetToEmptyScene("Inline");
    return SceneLoader::LoadSceneText(text, "inline.json", *scene, error);
  }
  static void Frame() { World::Get().Frame(1.0f / 60.0f); }
  // Gives the position of the first matching entry, or -1 if there is none. Since -1 sorts before
  // any real position, a test that also needs the entry to be present checks for >= 0.
  static int IndexOf(const std::string& entry) {
    auto it = std::find(journal.begin(), journal.end(), entry);
    return it == journal.end() ? -1 : static_cast<int>(it - journal.begin());
  }
};

TEST_F(CoreTest, SceneWakesEveryObjectBeforeAnyStartAndStartsBeforeFirstUpdate) {
  std::string err;
  ASSERT_TRUE(Load(R"({"objects":[
      {"name":"A","components":[{"type":"Probe","label":"a"}],
       "children":[{"name":"A1","components":[{"type":"Probe","label":"a1"}]}]},
      {"name":"B","components":[{"type":"Probe","label":"b"}]},
      {"name":"Sleeper","active":false,"components":[{"type":"Probe","label":"z"}]}]})",
                   err))
      << err;
  // Awake in hierarchy order, then every OnEnable; nothing for the inactive object.
  std::vector<std::string> expected = {"Awake a", "Awake a1", "Awake b", "OnEnable a", "OnEnable a1", "OnEnable b"};
  // Comparing the whole list also proves that no Start has run yet: that waits for the first
  // frame.
  EXPECT_EQ(journal, expected);
  Frame();
  // b starts after a in the hierarchy and a is the first to update, so this shows that starting is
  // a full pass before updating and not done object by object.
  EXPECT_LT(IndexOf("Start b"), IndexOf("Update a"));
  EXPECT_LT(IndexOf("Start a"), IndexOf("Update a"));
  EXPECT_EQ(IndexOf("Awake z"), -1);

  journal.clear();
  EXPECT_EQ(GameObject::Find("Sleeper"), nullptr);  // inactive objects are not found by name
  // A lookup by path does reach inactive objects.
  World::Get().activeScene()->FindByPath("Sleeper")->SetActive(true);
  // Waking happens inside SetActive, with no frame in between; only Start is left for the next
  // frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake z", "OnEnable z"}));
  Frame();
  EXPECT_LT(IndexOf("Start z"), IndexOf("Update z"));
}

TEST_F(CoreTest, DeactivationDisablesChildrenAndReactivationDoesNotWakeTwice) {
  std::string err;
  ASSERT_TRUE(Load(R"({"objects":[{"name":"P","components":[{"type":"Probe","label":"p"}],
      "children":[{"name":"C","components":[{"type":"Probe","label":"c"}]}]}]})",
                   err))
      << err;
  GameObject* p = GameObject::Find("P");
  journal.clear();
  p->SetActive(false);
  // The parent is told before the child. The child's own active flag is untouched, which is why it
  // comes back with the parent below.
  EXPECT_EQ(journal, (std::vector<std::string>{"OnDisable p", "OnDisable c"}));
  journal.clear();
  p->SetActive(true);
  // The exact list leaves no room for a second Awake.
  EXPECT_EQ(journal, (std::vector<std::string>{"OnEnable p", "OnEnable c"}));
}

TEST_F(CoreTest, DestroyTakesEffectAtEndOfFrameAndRefsReadEmpty) {
  GameObject* go = GameObject::Create("Doomed");
  auto* probe = go->AddComponent<Probe>();
  GameObject* child = GameObject::Create("Child");
  // Parenting ties the child's life to go: it is not destroyed by name, yet its Ref must empty
  // too.
  child->transform()->SetParent(go->transform());
  Ref<GameObject> ref(go);
  Ref<Probe> pref(probe);
  Ref<GameObject> cref(child);
  Frame();
  Destroy(go);
  EXPECT_TRUE(ref);  // still there until the frame ends
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_FALSE(cref);
  // The label was not set on this probe, so its entry carries the default "?".
  EXPECT_GE(IndexOf("OnDestroy ?"), 0);
}

TEST_F(CoreTest, AnObjectDestroyedBeforeItsSceneIsTornDownIsSimplyGone) {
  // A load outside a frame (the first scene, tests) frees a scene whose objects asked to be
  // removed at the end of the frame; that frame must find nothing left to remove.
  GameObject* go = GameObject::Create("Spawner");
  Ref<GameObject> ref(go);
  Destroy(go);
  World::Get().ResetToEmptyScene("Next");
  EXPECT_FALSE(ref);
  // A new object may well take the freed one's memory; the old request must not remove it.
  Ref<GameObject> other(GameObject::Create("Other"));
  Frame();
  EXPECT_TRUE(other);
  // Other is the only object in the new scene: Spawner went with the old one and the stale request
  // removed nothing.
  EXPECT_EQ(World::Get().activeScene()->objectCount(), 1u);
}

TEST_F(CoreTest, DelayedDestroyWaitsInScaledTime) {
  GameObject* go = GameObject::Create("Later");
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  for (int i = 0; i < 20; ++i) Frame();  // ~0.33 s
  EXPECT_TRUE(ref);
  Time::timeScale = 0;
  // A full second of real frames, twice the delay, but at time scale 0 the scaled clock stands
  // still and the object stays.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_TRUE(ref);
  Time::timeScale = 1;
  // With the first 20 frames this makes 35, or about 0.58 s of scaled time, past the 0.5 s delay.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_FALSE(ref);
}

TEST_F(CoreTest, DestroyingAComponentLeavesTheObject) {
  GameObject* go = GameObject::Create("Keep");
  auto* probe = go->AddComponent<Probe>();
  Ref<Probe> pref(probe);
  Destroy(probe);
  Frame();
  EXPECT_FALSE(pref);
  // Destroying through a component pointer removes that component alone; its object stays alive.
  EXPECT_TRUE(Ref<GameObject>(go));
  EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
}

TEST_F(CoreTest, StaticInstanceReadsEmptyAfterSceneReload) {
  const std::string dir = std::filesystem::temp_directory_path() / "sb_core_reload";
  std::filesystem::create_directories(dir + "/scenes");
  // Scenes are looked up by name under the data path, so this test needs real files in a scenes
  // folder.
  std::ofstream(dir + "/scenes/Main.json") << R"({"objects":[{"name":"M","components":[{"type":"Probe","label":"main"}]}]})";
  std::ofstream(dir + "/scenes/Other.json") << R"({"objects":[{"name":"O"}]})";
  const std::string saved = Application::dataPath();
  Application::SetDataPath(dir);
  // LoadSceneNow and SceneManager both go through this builder to turn a scene name into objects.
  World::Get().SetSceneBuilder([](const std::string& n, Scene& s, std::string& e) { return SceneLoader::LoadScene(n, s, e); });
  ASSERT_TRUE(World::Get().LoadSceneNow("Main", 0));
  Probe* first = Probe::Instance.get();
  ASSERT_NE(first, nullptr);
  // Only queued here; the switch happens within the next Frame.
  SceneManager::LoadScene("Other");
  Frame();
  EXPECT_EQ(World::Get().activeScene()->name(), "Other");
  EXPECT_FALSE(Probe::Instance);
  SceneManager::LoadScene("Main");
  Frame();
  ASSERT_TRUE(Probe::Instance);
  Application::SetDataPath(saved);
}

TEST_F(CoreTest, SurvivingObjectsOutliveSceneLoads) {
  GameObject* keeper = GameObject::Create("Managers");
  DontDestroyOnLoad(keeper);
  Ref<GameObject> ref(keeper);
  World::Get().ResetToEmptyScene("Next");
  EXPECT_TRUE(ref);
  // Surviving objects are moved to the persistent scene, so replacing the active scene does not
  // reach them.
  EXPECT_EQ(keeper->scene(), World::Get().persistentScene());
}

TEST_F(CoreTest, DelayedCallsRunInDueOrderAndPauseAtTimeScaleZero) {
  GameObject* go = GameObject::Create("Caller");
  auto* p = go->AddComponent<Probe>();
  p->label = "x";
  Frame();
  journal.clear();
  // Asked for in the opposite order to their due times, so running them in order of request would
  // fail the check below.
  p->Invoke("Pong", 0.2f);
  p->Invoke("Ping", 0.1f);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  Time::timeScale = 0;
  // 30 frames would be 0.5 s, more than both delays, if time were not stopped.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(IndexOf("Ping x"), -1);
  EXPECT_EQ(IndexOf("Pong x"), -1);
  Time::timeScale = 1;
  // 20 frames are about 0.33 s, enough for both calls to fall due.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_LT(IndexOf("Ping x"), IndexOf("Pong x"));
  EXPECT_GE(IndexOf("Ping x"), 0);
  EXPECT_FALSE(p->IsInvoking());
}

TEST_F(CoreTest, CancelInvokeByNameAndRepeatingCalls) {
  GameObject* go = GameObject::Create("Caller");
  auto* p = go->AddComponent<Probe>();
  p->label = "r";
  Frame();
  journal.clear();
  p->InvokeRepeating("Tick", 0.0f, 0.1f);
  p->Invoke("Ping", 0.05f);
  // Cancels the named call and leaves the repeating Tick running.
  p->CancelInvoke("Ping");
  for (int i = 0; i < 31; ++i) Frame();  // ~0.52 s
  int ticks = static_cast<int>(std::count(journal.begin(), journal.end(), "Tick r"));
  // Firings fall at about 0, 0.1, 0.2, 0.3, 0.4 and 0.5 s. The last lies close to the end of the
  // 31 frames, so five are accepted as well.
  EXPECT_GE(ticks, 5);
  EXPECT_LE(ticks, 6);
  EXPECT_EQ(IndexOf("Ping r"), -1);
  // Without a name, everything pending on the component is cancelled.
  p->CancelInvoke();
  journal.clear();
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(IndexOf("Tick r"), -1);
}

// A repeat rate below a frame's length (down to below the clock's resolution, where adding the
// rate to the due time changes nothing) and a call that asks for itself again with no delay fire
// once per frame, never over and over inside one; a rate of 0 or less is a single call.
TEST_F(CoreTest, RepeatsFasterThanAFrameFireOncePerFrame) {
  struct Case {
    bool selfInvoke;  // Again() asking for itself, instead of InvokeRepeating("Tick", 0, rate)
    float rate;
    double clock;
    int expectedTotal;  // over 10 frames
  };
  // Near 1e8 neighbouring doubles are about 1.5e-8 apart, so adding a rate of 1e-9 leaves the due
  // time as it was. A rate of 1/120 s falls due twice in each 1/60 s frame. In both cases 10
  // frames must give 10 firings.
  const Case cases[] = {{false, 0.0f, 0.0, 1},     {false, -1.0f, 0.0, 1},         {false, 1e-9f, 0.0, 10},
                        {false, 1e-9f, 1.0e8, 10}, {false, 1e-30f, 5.0, 10},       {false, 1.0f / 120.0f, 0.0, 10},
                        {true, 0.0f, 0.0, 10}};
  for (const Case& c : cases) {
    const std::string method = c.selfInvoke ? "Again" : "Tick";
    SCOPED_TRACE(testing::Message() << method << " every " << c.rate << " s from " << c.clock << " s");
    World::Get().Shutdown();
    Time::Reset();
    // Set after the reset and before the object exists, so due times are worked out from this
    // clock from the start.
    Time::time = c.clock;
    auto* p = GameObject::Create("Caller")->AddComponent<Probe>();
    p->label = "f";
    // Lets the probe start before the call is requested, so the ten counted frames begin after it.
    Frame();
    if (c.selfInvoke)
      p->Invoke(method, 0.0f);
    else
      p->InvokeRepeating(method, 0.0f, c.rate);
    int total = 0;
    for (int frame = 0; frame < 10; ++frame) {
      // Emptied for each frame, so fired counts the calls of that one frame.
      journal.clear();
      Frame();
      const auto fired = std::count(journal.begin(), journal.end(), method + " f");
      EXPECT_LE(fired, 1) << "frame " << frame;
      total += static_cast<int>(fired);
    }
    EXPECT_EQ(total, c.expectedTotal);
    // A single call is finished and no longer pending; a repeat, or a call that asked for itself
    // again, still is.
    EXPECT_EQ(p->IsInvoking(method), c.expectedTotal > 1);
  }
}

// A long frame (a hitch, capped at a third of a second) fires a 0.1 s repeat once, not three times
// to catch up; the next firing is then one period after that frame.
TEST_F(CoreTest, ARepeatThatFellBehindFiresOnceAndStartsOverFromNow) {
  auto* p = GameObject::Create("Caller")->AddComponent<Probe>();
  p->label = "h";
  Frame();
  p->InvokeRepeating("Tick", 0.1f, 0.1f);
  auto ticks = [] { return std::count(journal.begin(), journal.end(), "Tick h"); };
  journal.clear();
  // The repeat was due at 0.1, 0.2 and 0.3 s within this one frame, yet a single firing is
  // expected.
  World::Get().Frame(1.0f / 3.0f);
  EXPECT_EQ(ticks(), 1);
  journal.clear();
  // On the old schedule the next firing would be at 0.4 s, about 0.067 s or four frames after the
  // long one. Five silent frames show that the schedule has moved.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(ticks(), 0) << "5 frames = 0.083 s";
  Frame();
  EXPECT_EQ(ticks(), 1) << "6 frames = 0.1 s after the long frame";
}

// A delay of a whole number of frames fires on that frame, at 60 and 50 fps (where k float deltas
// sum to a hair under the float delay), from the start and far along the clock (past 2^19 s a
// float clock no longer advances at 60 fps).
TEST_F(CoreTest, DelaysOfWholeFramesFireOnThatFrameAtAnyClockTime) {
  struct Case {
    float fps, delay;
    int frames;
    double clock;
  };
  // The frame count is delay times rate: 0.4 s at 60 fps is 24 frames, 1.5 s at 50 fps is 75.
  // 1048576 is 2^20, where neighbouring floats are 0.125 s apart, far more than a frame.
  const Case cases[] = {{60, 0.4f, 24, 0.0},     {50, 0.4f, 20, 0.0},     {60, 1.5f, 90, 0.0},
                        {50, 1.5f, 75, 0.0},     {60, 0.4f, 24, 1048576.0}, {50, 1.5f, 75, 1048576.0},
                        {60, 0.4f, 24, 1.0e8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " s at " << c.fps << " fps from " << c.clock << " s");
    World::Get().Shutdown();
    Time::Reset();
    journal.clear();
    Time::time = c.clock;
    GameObject* go = GameObject::Create("Caller");
    auto* p = go->AddComponent<Probe>();
    p->label = "k";
    GameObject* doomed = GameObject::Create("Doomed");
    Ref<GameObject> doomedRef(doomed);
    const float dt = 1.0f / c.fps;
    // Gets waking and starting out of the way, so that frame 1 below is the first after the
    // request.
    World::Get().Frame(dt);
    p->Invoke("Ping", c.delay);
    Destroy(doomed, c.delay);
    const double start = Time::time;
    int firedOn = -1;
    bool goneInTime = false;
    // Runs up to two frames past the due one, so a late firing is reported with its own frame
    // number and not as -1. The loop ends at the first firing.
    for (int frame = 1; frame <= c.frames + 2 && firedOn < 0; ++frame) {
      World::Get().Frame(dt);
      if (IndexOf("Ping k") >= 0) firedOn = frame;
      // Read after the due frame has finished, since destruction happens at the frame's end.
      if (frame == c.frames) goneInTime = !doomedRef;
      if (frame == c.frames - 1) {
        EXPECT_TRUE(doomedRef) << "destroyed a frame early";
      }
    }
    EXPECT_EQ(firedOn, c.frames);
    EXPECT_TRUE(goneInTime) << "the delayed destroy is due on the same frame";
    // The tolerance leaves room for rounding: even at 1e8, 24 additions to a double drift by well
    // under 1e-6 s.
    EXPECT_NEAR(Time::time - start, c.frames * static_cast<double>(dt), 1e-6) << "the clock advances every frame";
  }
}

TEST_F(CoreTest, DelayedCallsEndWithTheirComponent) {
  GameObject* go = GameObject::Create("Caller");
  auto* p = go->AddComponent<Probe>();
  p->label = "gone";
  p->Invoke("Ping", 0.1f);
  // The object goes at the end of the first frame, long before the call is due at 0.1 s, and the
  // 20 frames below run past that time.
  Destroy(go);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(IndexOf("Ping gone"), -1);
}

TEST_F(CoreTest, ReferencesResolveToObjectsTransformsAndComponents) {
  std::string err;
  // A refers to B, which comes later in the text, so references have to be resolved after the
  // objects exist. A slash steps down to a child, as in "B/Inner".
  ASSERT_TRUE(Load(R"({"objects":[
      {"name":"A","components":[{"type":"Probe","label":"a","buddy":"B/Inner","buddyTransform":"B","speed":2.5}]},
      {"name":"B","children":[{"name":"Inner"}]}]})",
                   err))
      << err;
  auto* a = GameObject::Find("A")->GetComponent<Probe>();
  ASSERT_TRUE(a->buddy);
  EXPECT_EQ(a->buddy->name, "Inner");
  EXPECT_EQ(a->buddyTransform->gameObject()->name, "B");
  EXPECT_FLOAT_EQ(a->speed, 2.5f);
}

// One scene that must fail to load: what names the case, json is the text, and mustMention lists
// pieces that must all appear in the error.
struct BadScene {
  const char* what;
  const char* json;
  std::vector<std::string> mustMention;
};

// Takes its parameter from BadScene while keeping CoreTest's clean world and Load helper for each
// case.
class LoaderErrors : public CoreTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(LoaderErrors, NameTheFilePathAndReasonAndLeaveNoObjects) {
  std::string err;
  EXPECT_FALSE(Load(GetParam().json, err));
  EXPECT_NE(err.find("inline.json"), std::string::npos) << err;
  for (auto& m : GetParam().mustMention) EXPECT_NE(err.find(m), std::string::npos) << "missing '" << m << "' in: " << err;
  // Waking comes after the whole scene has been built, so components made before the error was
  // found must not have run either.
  EXPECT_TRUE(journal.empty()) << "no component of a failed load may wake";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderErrors,
    ::testing::Values(
        BadScene{"unknown type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
                 {"objects[0].components[0].type", "Nope"}},
        BadScene{"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Probe","sped":1}]}]})",
                 {"objects[0].components[0].sped", "unknown field"}},
        BadScene{"wrong field type", R"({"objects":[{"name":"A","components":[{"type":"Probe","speed":"fast"}]}]})",
                 {"objects[0].components[0].speed", "number"}},
        BadScene{"bad reference", R"({"objects":[{"name":"A","components":[{"type":"Probe","buddy":"Ghost"}]}]})",
                 {"objects[0].components[0].buddy", "Ghost"}},
        BadScene{"malformed json", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", {"line 2", "malformed"}},
        BadScene{"missing template", R"({"objects":[{"template":"templates/none.json"}]})", {"objects[0].template"}},
        BadScene{"unknown layer", R"({"objects":[{"name":"A","layer":"Lava"}]})", {"objects[0].layer", "Lava"}}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest allows only letters, digits and underscores in a case name, so "unknown type"
      // becomes "unknown_type". The names must also stay distinct.
      std::replace(n.begin(), n.end(), ' ', '_');
      return n;
    });

TEST_F(CoreTest, TemplatesInstantiateWithTheirOwnReferencesAndWakeAtOnce) {
  std::string err;
  auto t = Template::FromText(R"({"name":"Bullet","components":[{"type":"Probe","label":"t","buddy":"Tip"}],
                                  "children":[{"name":"Tip"}]})",
                              "templates/inline.json", err);
  ASSERT_TRUE(t) << err;
  GameObject* a = Instantiate(t, Vector3(1, 2, 3), Quaternion(1, 0, 0, 0));
  GameObject* b = Instantiate(t, Vector3(4, 5, 6), Quaternion(1, 0, 0, 0));
  ASSERT_TRUE(a && b);
  // No frame has run: each Instantiate wakes its copy before returning, so the first copy's
  // entries are complete before the second's begin.
  EXPECT_EQ(journal, (std::vector<std::string>{"Awake t", "OnEnable t", "Awake t", "OnEnable t"}));
  // "Tip" is looked up inside each copy, so the two copies do not share a child.
  EXPECT_EQ(a->GetComponent<Probe>()->buddy.get(), a->transform()->Find("Tip")->gameObject());
  EXPECT_EQ(b->GetComponent<Probe>()->buddy.get(), b->transform()->Find("Tip")->gameObject());
  // Tip has no position of its own in the template, so it sits exactly where its copy was placed,
  // at y = 5.
  EXPECT_FLOAT_EQ(b->transform()->Find("Tip")->position().y, 5.0f);
}

TEST_F(CoreTest, SetParentKeepsWorldPoseOrLocalPose) {
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  parent->transform()->SetRotation(Euler(0, 90, 0));
  GameObject* child = GameObject::Create("Child");
  child->transform()->SetPosition(Vector3(10, 0, 5));
  // True keeps the world pose. The child is 5 along world Z from the parent, so its local position
  // must be recomputed for the turned parent.
  child->transform()->SetParent(parent->transform(), true);
  EXPECT_NEAR(child->transform()->position().z, 5.0f, 1e-4f);
  EXPECT_NEAR(child->transform()->localPosition().x, -5.0f, 1e-4f);  // +Z of the world is -X of a yaw-90 parent
  GameObject* other = GameObject::Create("Other");
  other->transform()->SetLocalPosition(Vector3(0, 0, 1));
  other->transform()->SetParent(parent->transform(), false);
  // False keeps the local values. A local step of 1 along Z under a parent turned by 90 degrees
  // points along world X, giving 10 + 1 = 11.
  EXPECT_NEAR(other->transform()->position().x, 11.0f, 1e-4f);
  uint64_t v = other->transform()->version();
  parent->transform()->SetPosition(Vector3(0, 0, 0));
  // Moving the parent also raises the child's version, so code that remembers a version can tell
  // that the world pose is out of date.
  EXPECT_GT(other->transform()->version(), v);
}

TEST(Application, OpensOnlyPlainWebAddresses) {
  std::vector<std::string> opened;
  // Stands in for the system's browser and keeps each address that gets through, so nothing is
  // launched by the test.
  Application::urlOpener = [&](const std::string& u) {
    opened.push_back(u);
    return true;
  };
  EXPECT_TRUE(Application::OpenURL("https://example.org/privacy"));
  EXPECT_TRUE(Application::OpenURL("HTTP://example.org"));
  // These cover other schemes, a missing host, blanks and line breaks, shell characters and
  // something that looks like a command-line option.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://a b", "https://x;rm -rf ~",
                          "https://x\n", "ftp://x", "--help", "https://x`id`"})
    EXPECT_FALSE(Application::OpenURL(bad)) << bad;
  // Only the two accepted addresses arrived; a refused one is turned away before the opener is
  // called.
  EXPECT_EQ(opened.size(), 2u);
  // The opener holds a reference to the local list, so it must be removed before the test returns.
  Application::urlOpener = nullptr;
}

}  // namespace

#include "platform/core/scene_switch.h"

namespace {

TEST_F(CoreTest, SceneSwitchLoadsListedScenesAtTheEndOfTheFrameAndIgnoresOthers) {
  const std::string dir = std::filesystem::temp_directory_path() / "sb_core_switch";
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/First.json") << R"({"objects":[{"name":"Menu","components":[{"type":"SceneSwitch"}]}]})";
  std::ofstream(dir + "/scenes/Second.json") << R"({"objects":[]})";
  const std::string saved = Application::dataPath();
  // The build list and the data path outlive the test, so both are saved here and put back at the
  // end.
  const std::vector<std::string> savedList = SceneManager::buildList();
  Application::SetDataPath(dir);
  SceneManager::SetBuildList({"First", "Second"});
  World::Get().SetSceneBuilder([](const std::string& n, Scene& s, std::string& e) { return SceneLoader::LoadScene(n, s, e); });
  ASSERT_TRUE(World::Get().LoadSceneNow("First", 0));
  auto* sw = GameObject::Find("Menu")->GetComponent<SceneSwitch>();
  // The call succeeds because the method exists and runs. Index 7 lies outside the two-entry list,
  // so no load is left pending.
  EXPECT_TRUE(CallMethod(sw, "LoadScene", 7));
  EXPECT_FALSE(World::Get().hasPendingLoad());
  // Index 1 is "Second". The request only queues the load, so "First" remains active until the
  // frame below has run.
  EXPECT_TRUE(CallMethod(sw, "LoadScene", 1));
  EXPECT_EQ(World::Get().activeScene()->name(), "First");
  Frame();
  EXPECT_EQ(World::Get().activeScene()->name(), "Second");
  EXPECT_EQ(World::Get().activeScene()->buildIndex(), 1);
  SceneManager::SetBuildList(savedList);
  Application::SetDataPath(saved);
}

}  // namespace
