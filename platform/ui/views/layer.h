// The drawing properties of a view (its backing layer): corner radius,
// border, clipping, contents image, opacity, sublayers and layer animations.
// Layer animations never change model values; they are kept by key for the
// renderer and for tests, and expire by the clock (no scheduler events).
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

class Image;

// CABasicAnimation: "transform.rotation.z", "strokeEnd", ...
struct LayerAnimation {
  std::string keyPath;
  double fromValue = 0;
  double toValue = 0;
  double duration = 0.25;
  double repeatCount = 1;
  bool cumulative = false;
  bool removedOnCompletion = true;
  std::string timingFunction;  // "linear", "easeOut" ...
  double beginTime = 0;        // scheduler uptime when added (set by addAnimation)

  // Seconds until the animation is over: duration x repeat count.
  double totalDuration() const { return duration * (repeatCount > 0 ? repeatCount : 1); }
};

class Layer {
 public:
  virtual ~Layer() = default;

  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  bool masksToBounds = false;
  double opacity = 1;
  std::shared_ptr<Image> contents;  // drawn stretched over the bounds
  Rect frame;                       // for sublayers, in the owner's coordinates
  std::shared_ptr<Layer> mask;

  // addAnimation:forKey: - replaces an animation of the same key; it begins now.
  void addAnimation(LayerAnimation animation, const std::string& forKey);
  // animationForKey: - null when absent, or when it has run to its end and
  // is removed on completion.
  const LayerAnimation* animationForKey(const std::string& key) const;
  std::vector<std::string> animationKeys() const;
  void removeAnimationForKey(const std::string& key);
  void removeAllAnimations();

  void addSublayer(std::shared_ptr<Layer> layer);
  void removeSublayer(const Layer* layer);
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }

 private:
  std::vector<std::pair<std::string, LayerAnimation>> animations_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
};

// A path of rectangles and arcs (enough for rings and round clips).
struct Path {
  struct Arc {
    Point center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = true;
  };
  std::vector<std::variant<Rect, Arc>> elements;

  void addRect(Rect rect) { elements.emplace_back(rect); }
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    elements.emplace_back(Arc{center, radius, startAngle, endAngle, clockwise});
  }
};

enum class LineCap { Butt, Round, Square };

// CAShapeLayer.
class ShapeLayer : public Layer {
 public:
  Path path;
  std::optional<Color> strokeColor;
  std::optional<Color> fillColor;
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  double strokeStart = 0;
  double strokeEnd = 1;
  bool evenOddFill = false;
};

}  // namespace platform::ui
