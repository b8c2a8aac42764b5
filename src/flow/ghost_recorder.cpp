/*
 * Gathers one sample of the player per fixed step and, when the level ends alive, keeps the run if
 * it beats the stored one. FixedUpdate appends while GameManager reports playing; the first Update
 * that finds playing false sets ended_ for good and, unless the player is dead, calls Finished.
 * Playing must therefore be true before that first Update.
 */
#include "flow/ghost_recorder.h"

#include <cmath>

#include "flow/game_manager.h"
#include "flow/ghost_store.h"
#include "flow/player_link.h"
#include "flow/timer.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace game {

GhostSample GhostRecorder::CurrentPose() {
  GhostSample s;
  engine::Transform* body = PlayerLink::body.get();
  // The rigidbody's position is preferred because the transform may show a pose blended between
  // steps.
  if (engine::Rigidbody* rb = PlayerLink::rb.get())
    s.position = rb->position();
  else if (body)
    s.position = body->position();
  if (body) s.height = body->localScale().y;
  engine::Vector3 look(0.0f, 0.0f, 1.0f);
  if (engine::Camera* cam = engine::Camera::main())
    look = cam->transform()->forward();
  else if (body)
    look = body->forward();
  // Heading 0 is along +z and 90 along +x; Repeat turns a result of -90 into 270.
  s.yaw = engine::Mathf::Repeat(std::atan2(look.x, look.z) * engine::kRad2Deg, 360.0f);
  // Negated because a look upwards has positive y while a positive pitch looks down. The clamp
  // keeps a rounding excess such as 1.0000001 from making asin return NaN.
  s.pitch = -std::asin(engine::Mathf::Clamp(look.y, -1.0f, 1.0f)) * engine::kRad2Deg;
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->isRewinding) s.flags |= GhostSample::kRewinding;
  return s;
}

void GhostRecorder::Awake() {
  Instance = this;
  if (engine::Scene* scene = engine::World::Get().activeScene()) recording_.level = scene->name();
  recording_.step = engine::Time::fixedDeltaTime;
  recording_.samples.reserve(50u * 120u);  // two minutes before the first growth
}

void GhostRecorder::FixedUpdate() {
  GameManager* gm = GameManager::Instance.get();
  if (ended_ || !gm || !gm->playing || !PlayerLink::body) return;
  // Past the limit the path would have a gap at its end, so the run is marked and Finished drops
  // it whole.
  if (recording_.samples.size() >= GhostRecording::kMaxSamples) {
    tooLong_ = true;
    return;
  }
  recording_.samples.push_back(CurrentPose());
}

void GhostRecorder::Update() {
  GameManager* gm = GameManager::Instance.get();
  if (ended_ || !gm || gm->playing) return;
  ended_ = true;
  if (!gm->playerDead) Finished();
}

void GhostRecorder::Finished() {
  // The finish came in the last step's contacts: the pose after that step, where the body now
  // stands still, is the path's last point.
  if (!tooLong_ && PlayerLink::body) recording_.samples.push_back(CurrentPose());
  Timer* timer = Timer::Instance.get();
  // Without a timer the time comes from the sample count.
  recording_.runTime = timer ? timer->timer : recording_.Duration();
  if (tooLong_) {
    engine::Log::Info("Ghost: a run longer than an hour is not kept as a ghost");
    return;
  }
  // DecodeGhost refuses a recording with no samples or no positive time, so such a run must not
  // replace a stored one.
  if (recording_.samples.empty() || !(recording_.runTime > 0.0f) || recording_.level.empty()) return;
  GhostRecording stored;
  std::string why;
  // A missing or unusable ghost counts as beaten and is overwritten; an equal time keeps the old
  // one.
  if (GhostStore::Load(recording_.level, stored, why) == GhostStore::Result::Loaded &&
      stored.runTime <= recording_.runTime)
    return;  // not faster than the ghost already kept
  std::string error;
  if (GhostStore::Save(recording_, error)) {
    stored_ = true;
    engine::Log::Info("Ghost: " + GhostStore::FileName(recording_.level) + " now holds the run of " +
                      Timer::GetFormattedTime(recording_.runTime));
  } else {
    engine::Log::Warning("Ghost: " + error);
  }
}

SB_REGISTER_COMPONENT(GhostRecorder, engine::Component) {}

}  // namespace game
