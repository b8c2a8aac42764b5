#pragma once
// Fills a level's sky with 100 scattered copies of one cloud model before the
// first frame: a 500 x 500 m square around the generator, 20 m thick, each
// copy at a random orientation and scaled by the generator's own scale times
// a random factor between 0.75 and 1.5. The clouds are static afterwards.
#include <memory>

#include "platform/core/component.h"
#include "platform/data/assets.h"

namespace game {

class GenerateClouds : public engine::Component {
 public:
  // Level data: the cloud model.
  std::shared_ptr<engine::Template> cloud;

  static constexpr int n = 100;

  void Start() override;
};

}  // namespace game
