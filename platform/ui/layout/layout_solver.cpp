#include "platform/ui/layout/layout_solver.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/views/view.h"

namespace platform::ui {
namespace {

bool& solving() {
  static bool flag = false;
  return flag;
}

enum Kind { kMin = 0, kMax = 1, kCenter = 2, kSize = 3 };
enum class Axis { Horizontal, Vertical };

constexpr double kTolerance = 0.001;

// Views the solver places. The others keep their frames, which their
// superviews (a control placing its own parts, autoresizing) may change
// while the pass resizes them; the solver never writes them.
bool placedByConstraints(const View& view) {
  return !view.translatesAutoresizingMaskIntoConstraints() && !view.isPrivatePart();
}

std::optional<Kind> kindOf(LayoutAttribute attribute, Axis axis) {
  using A = LayoutAttribute;
  if (axis == Axis::Horizontal) {
    switch (attribute) {
      case A::Left:
      case A::Leading:
        return kMin;
      case A::Right:
      case A::Trailing:
        return kMax;
      case A::CenterX:
        return kCenter;
      case A::Width:
        return kSize;
      default:
        return std::nullopt;
    }
  }
  switch (attribute) {
    case A::Top:
      return kMin;
    case A::Bottom:
      return kMax;
    case A::CenterY:
      return kCenter;
    case A::Height:
      return kSize;
    default:
      return std::nullopt;
  }
}

struct Facts {
  bool has[4] = {false, false, false, false};
  double value[4] = {0, 0, 0, 0};
  int count = 0;
};

struct Term {
  int node = -1;
  Kind kind = kMin;
};

// x = m * y + c (y absent: x = c).
struct Equation {
  Term x;
  std::optional<Term> y;
  double m = 1;
  double c = 0;
  LayoutConstraint* source = nullptr;
};

}  // namespace

class LayoutSolver::AxisSolver {
 public:
  AxisSolver(const std::vector<View*>& nodes, const std::vector<int>& parents,
             const std::unordered_map<const View*, int>& index, Axis axis)
      : nodes_(nodes), parents_(parents), index_(index), axis_(axis), facts_(nodes.size()) {}

  void run() {
    const Rect rootBounds = nodes_[0]->bounds();
    add({0, kMin}, 0);
    add({0, kSize}, extent(rootBounds.size));
    collectEquations();
    propagate();
    useIntrinsicSizes();
    fillFromFrames();
    writeFrames();
  }

 private:
  double origin(Point p) const { return axis_ == Axis::Horizontal ? p.x : p.y; }
  double extent(Size s) const { return axis_ == Axis::Horizontal ? s.width : s.height; }

  bool driven(int node) const { return node != 0 && placedByConstraints(*nodes_[node]); }

  // A new fact about a node changes what every equation naming it can tell,
  // so those equations are looked at again.
  bool add(Term t, double v) {
    Facts& f = facts_[t.node];
    if (f.count >= 2 || f.has[t.kind]) return false;
    f.has[t.kind] = true;
    f.value[t.kind] = v;
    ++f.count;
    if (!equationsStart_.empty()) {
      for (std::size_t i = equationsStart_[t.node]; i < equationsStart_[t.node + 1]; ++i) {
        markPending(equationsNaming_[i]);
      }
    }
    return true;
  }

  void markPending(std::size_t e) { pending_[e / 64] |= std::uint64_t{1} << (e % 64); }

  // The first pending equation at or after `from`, or none.
  std::optional<std::size_t> nextPending(std::size_t from) const {
    for (std::size_t word = from / 64; word < pending_.size(); ++word) {
      std::uint64_t bits = pending_[word];
      if (word == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
      if (bits != 0) return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }
    return std::nullopt;
  }

  // Position (min) and size from two facts.
  static bool solveFacts(const Facts& f, double& a, double& s) {
    if (f.count < 2) return false;
    const double* v = f.value;
    if (f.has[kMin] && f.has[kSize]) {
      a = v[kMin], s = v[kSize];
    } else if (f.has[kMax] && f.has[kSize]) {
      s = v[kSize], a = v[kMax] - s;
    } else if (f.has[kCenter] && f.has[kSize]) {
      s = v[kSize], a = v[kCenter] - s / 2;
    } else if (f.has[kMin] && f.has[kMax]) {
      a = v[kMin], s = v[kMax] - v[kMin];
    } else if (f.has[kMin] && f.has[kCenter]) {
      a = v[kMin], s = 2 * (v[kCenter] - v[kMin]);
    } else {
      s = 2 * (v[kMax] - v[kCenter]), a = v[kMax] - s;
    }
    return true;
  }

  std::optional<double> value(Term t) const {
    const Facts& f = facts_[t.node];
    if (f.has[t.kind]) return f.value[t.kind];
    double a = 0, s = 0;
    if (!solveFacts(f, a, s)) return std::nullopt;
    switch (t.kind) {
      case kMin:
        return a;
      case kMax:
        return a + s;
      case kCenter:
        return a + s / 2;
      case kSize:
        return s;
    }
    return std::nullopt;
  }

  void collectEquations() {
    equations_.reserve(2 * nodes_.size());
    // Views that keep their frames: position relative to the superview, and size.
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
      if (driven(static_cast<int>(n))) continue;
      const Rect f = nodes_[n]->frame();
      const int node = static_cast<int>(n);
      equations_.push_back({{node, kMin}, Term{parents_[n], kMin}, 1, origin(f.origin), nullptr});
      equations_.push_back({{node, kSize}, std::nullopt, 1, extent(f.size), nullptr});
    }
    for (View* holder : nodes_) {
      for (const auto& constraint : holder->constraints()) {
        if (constraint->isActive()) addConstraint(*constraint);
      }
    }
    indexEquationsByNode();
    pending_.assign((equations_.size() + 63) / 64, 0);
    for (std::size_t e = 0; e < equations_.size(); ++e) markPending(e);
  }

  // The equations naming each node, in their order, as one list.
  void indexEquationsByNode() {
    const auto secondNode = [](const Equation& eq) {
      return eq.y && eq.y->node != eq.x.node ? eq.y->node : -1;
    };
    equationsStart_.assign(nodes_.size() + 1, 0);
    for (const Equation& eq : equations_) {
      ++equationsStart_[eq.x.node + 1];
      if (const int y = secondNode(eq); y >= 0) ++equationsStart_[y + 1];
    }
    for (std::size_t n = 0; n < nodes_.size(); ++n) equationsStart_[n + 1] += equationsStart_[n];
    equationsNaming_.resize(equationsStart_.back());
    std::vector<std::size_t> next(equationsStart_.begin(), equationsStart_.end() - 1);
    for (std::size_t e = 0; e < equations_.size(); ++e) {
      equationsNaming_[next[equations_[e].x.node]++] = e;
      if (const int y = secondNode(equations_[e]); y >= 0) equationsNaming_[next[y]++] = e;
    }
  }

  void addConstraint(LayoutConstraint& c) {
    const auto firstKind = kindOf(c.firstAttribute(), axis_);
    if (!firstKind) return;
    const auto first = index_.find(c.firstItem());
    if (first == index_.end()) return;  // its view left the tree
    Equation eq{{first->second, *firstKind}, std::nullopt, c.multiplier(), c.constant(), &c};
    if (c.secondAttribute() != LayoutAttribute::NotAnAttribute) {
      const auto secondKind = kindOf(c.secondAttribute(), axis_);
      const auto second = index_.find(c.secondItem());
      if (!secondKind || second == index_.end()) return;
      eq.y = Term{second->second, *secondKind};
    }
    equations_.push_back(eq);
  }

  // Sweeps the equations in their order, again and again until none tells
  // anything new. An equation whose nodes learnt nothing since it was last
  // looked at would tell nothing new either, so a sweep visits only those
  // whose nodes did: the same equations in the same order as full sweeps
  // would, hence the same facts and the same conflicts, without going over
  // the whole list for each fact learnt.
  void propagate() {
    std::size_t from = 0;
    while (true) {
      auto next = nextPending(from);
      if (!next) {
        next = nextPending(0);  // learnt by a later equation: another sweep
        if (!next) return;
      }
      const std::size_t e = *next;
      pending_[e / 64] &= ~(std::uint64_t{1} << (e % 64));
      evaluate(equations_[e]);
      from = e + 1;
    }
  }

  void evaluate(const Equation& eq) {
    const auto x = value(eq.x);
    const std::optional<double> y = eq.y ? value(*eq.y) : std::optional<double>(0.0);
    if (y && !x) {
      add(eq.x, eq.m * *y + eq.c);
    } else if (x && !y && eq.m != 0) {
      add(*eq.y, (*x - eq.c) / eq.m);
    } else if (x && y && std::fabs(*x - (eq.m * *y + eq.c)) > kTolerance) {
      reportConflict(eq);
    }
  }

  void reportConflict(const Equation& eq) {
    if (!eq.source || eq.source->conflictLogged_) return;
    eq.source->conflictLogged_ = true;
    logLine("Layout: constraint " + eq.source->describe() +
            " conflicts with the others and is not satisfied");
  }

  void useIntrinsicSizes() {
    bool progress = true;
    while (progress) {
      progress = false;
      for (std::size_t n = 1; n < nodes_.size(); ++n) {
        const int node = static_cast<int>(n);
        if (!driven(node) || facts_[n].count >= 2 || facts_[n].has[kSize]) continue;
        const double intrinsic = extent(nodes_[n]->intrinsicContentSize());
        if (intrinsic < 0) continue;
        add({node, kSize}, intrinsic);
        propagate();
        progress = true;
      }
    }
  }

  void fillFromFrames() {
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
      if (facts_[n].count >= 2) continue;
      View* view = nodes_[n];
      if (driven(static_cast<int>(n)) && !view->layoutWarned_) {
        view->layoutWarned_ = true;
        logLine("Layout: " + view->className() +
                (view->outletName().empty() ? "" : " '" + view->outletName() + "'") +
                " is not fully placed " +
                (axis_ == Axis::Horizontal ? "horizontally" : "vertically") +
                " by its constraints; it keeps its frame");
      }
      const Rect f = view->frame();
      const int node = static_cast<int>(n);
      if (!facts_[n].has[kSize]) add({node, kSize}, extent(f.size));
      if (facts_[n].count < 2) {
        const double parentMin = value({parents_[n], kMin}).value_or(0);
        add({node, kMin}, parentMin + origin(f.origin));
      }
      propagate();
    }
  }

  // Only this axis of the views the solver places; the other axis and the
  // other views are left as they are when the results are applied.
  void writeFrames() {
    for (std::size_t n = 1; n < nodes_.size(); ++n) {
      const int node = static_cast<int>(n);
      if (!driven(node)) continue;
      const double a = value({node, kMin}).value_or(0);
      const double s = std::max(0.0, value({node, kSize}).value_or(0));
      const double parentMin = value({parents_[n], kMin}).value_or(0);
      placements_.push_back({nodes_[n], a - parentMin, s});
    }
  }

 public:
  struct Placement {
    View* view;
    double origin;  // in the superview's coordinates
    double extent;
  };

  // Applies the results, in tree order (a superview before its subviews).
  void apply() const {
    for (const Placement& p : placements_) {
      Rect f = p.view->frame();
      if (axis_ == Axis::Horizontal) {
        f.origin.x = p.origin;
        f.size.width = p.extent;
      } else {
        f.origin.y = p.origin;
        f.size.height = p.extent;
      }
      p.view->setFrameFromLayout(f);
    }
  }

 private:
  const std::vector<View*>& nodes_;
  const std::vector<int>& parents_;
  const std::unordered_map<const View*, int>& index_;
  Axis axis_;
  std::vector<Facts> facts_;
  std::vector<Equation> equations_;
  // The equations naming node n are equationsNaming_[equationsStart_[n]]
  // up to equationsNaming_[equationsStart_[n + 1]].
  std::vector<std::size_t> equationsStart_;
  std::vector<std::size_t> equationsNaming_;
  // One bit per equation: its nodes learnt something since it was looked at.
  std::vector<std::uint64_t> pending_;
  std::vector<Placement> placements_;
};

namespace {

void collect(View* view, int parent, std::vector<View*>& nodes, std::vector<int>& parents) {
  const int self = static_cast<int>(nodes.size());
  nodes.push_back(view);
  parents.push_back(parent);
  for (const auto& child : view->subviews()) collect(child.get(), self, nodes, parents);
}

bool anyConstraints(const std::vector<View*>& nodes) {
  for (View* v : nodes) {
    if (!v->constraints().empty() || placedByConstraints(*v)) return true;
  }
  return false;
}

}  // namespace

bool LayoutSolver::isSolving() {
  return solving();
}

void LayoutSolver::solve(View& root) {
  std::vector<View*> nodes;
  std::vector<int> parents;
  collect(&root, -1, nodes, parents);
  if (!anyConstraints(nodes)) return;
  std::unordered_map<const View*, int> index;
  for (std::size_t n = 0; n < nodes.size(); ++n) index[nodes[n]] = static_cast<int>(n);
  std::vector<Size> oldSizes;
  for (View* v : nodes) oldSizes.push_back(v->bounds().size);
  solving() = true;
  for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    // The vertical pass measures labels at the widths the horizontal pass set.
    AxisSolver solver(nodes, parents, index, axis);
    solver.run();
    solver.apply();
  }
  solving() = false;
  // Subviews that keep their frames follow a resized constrained superview by
  // their autoresizing masks (which marks the tree for another pass).
  for (std::size_t n = 1; n < nodes.size(); ++n) {
    View* v = nodes[n];
    if (placedByConstraints(*v) && v->bounds().size != oldSizes[n]) {
      v->resizeSubviews(oldSizes[n]);
    }
  }
}

}  // namespace platform::ui
