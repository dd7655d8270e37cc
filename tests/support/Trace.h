#pragma once
// A component that records its lifecycle calls into a shared list, for ordering tests.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace dgtest {

struct Trace : dg::Component {
  std::vector<std::string>* log;
  std::string tag;
  Trace(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  void Awake() override { log->push_back(tag + ".Awake"); }
  void OnEnable() override { log->push_back(tag + ".OnEnable"); }
  void Start() override { log->push_back(tag + ".Start"); }
  void Update() override { log->push_back(tag + ".Update"); }
  void OnDisable() override { log->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { log->push_back(tag + ".OnDestroy"); }
};

}  // namespace dgtest
