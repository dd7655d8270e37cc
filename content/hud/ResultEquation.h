#pragma once
// The result card's sum: the race's points and the difficulty and place factors, written once
// the race end has paid them (the prize they make counts up beside them).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class GameManager;

namespace dg {
class Text;
}

namespace content {

class ResultEquation : public dg::Component {
 public:
  dg::Ref<GameManager> race;
  dg::Ref<dg::Text> points, difficulty, rank;
  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace content
