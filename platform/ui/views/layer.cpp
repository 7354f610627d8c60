/*
 * Layer keeps its animations as key and animation pairs in insertion order, and its sublayers in a
 * vector. Expiry is worked out from the scheduler clock when asked, and expired entries stay
 * stored.
 */
#include "platform/ui/views/layer.h"

#include <algorithm>

#include "platform/foundation/dispatch.h"

namespace platform::ui {

void Layer::addAnimation(LayerAnimation animation, const std::string& forKey) {
  animation.beginTime = Scheduler::shared().uptime();
  // Removing first keeps at most one entry per key, and the new one goes to the end.
  removeAnimationForKey(forKey);
  animations_.emplace_back(forKey, std::move(animation));
}

const LayerAnimation* Layer::animationForKey(const std::string& key) const {
  for (const auto& [k, animation] : animations_) {
    if (k != key) continue;
    // With duration 0.25 and repeatCount 2, begun at uptime 10, the animation reads as absent from
    // 10.5 on, though it is still stored.
    if (animation.removedOnCompletion &&
        Scheduler::shared().uptime() >= animation.beginTime + animation.totalDuration()) {
      return nullptr;
    }
    return &animation;
  }
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, animation] : animations_) {
    if (animationForKey(k)) keys.push_back(k);
  }
  return keys;
}

void Layer::removeAnimationForKey(const std::string& key) {
  std::erase_if(animations_, [&](const auto& entry) { return entry.first == key; });
}

void Layer::removeAllAnimations() {
  animations_.clear();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  if (layer) sublayers_.push_back(std::move(layer));
}

void Layer::removeSublayer(const Layer* layer) {
  std::erase_if(sublayers_, [&](const auto& l) { return l.get() == layer; });
}

}  // namespace platform::ui
