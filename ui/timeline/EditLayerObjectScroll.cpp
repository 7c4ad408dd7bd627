// The object area's scroll along the frames: the unchanged columns are moved in the back buffer
// and only the columns the step uncovers or changes are painted again.
//
// A step of whole pixels moves every column that both views compute alike. What a view computes
// differently lies at its edges: frames left of the view map to columns by a division truncating
// toward zero (everything there lands one column right of where the step puts it, up to column 0),
// objects starting left of either view are placed from such columns, the running free column of a
// row may differ where the rows begin, and a layer range is cut at the view's last frame. Those
// columns are painted again: two at each edge, two more beside the uncovered ones and each object
// placed differently, every span grown to the whole of the objects it touches (which takes in the
// objects starting left of the view).
#include <algorithm>
#include <cstdlib>

#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"

namespace Component {

namespace {

bool sameRect(const Window::MouseRect& a, const Window::MouseRect& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

void EditLayerObjectControl::noteShownView(const Edit::Scene& scene) {
  shown_.surface = getTarget() ? &getTarget()->surface() : nullptr;
  shown_.scene = &scene;
  shown_.firstFrame = scene.displayFrame;
  shown_.firstLayer = scene.displayLayer;
  shown_.zoom = scene.zoom.value;
  shown_.visibleFrames = owner_.visibleFrames();
  shown_.rowHeight = rowHeight_;
  shown_.control = controlRect;
  shown_.visible = visibleRect;
}

bool EditLayerObjectControl::showsViewOf(const Edit::Scene& scene) const {
  return getTarget() && shown_.surface == &getTarget()->surface() && shown_.scene == &scene &&
         shown_.firstLayer == scene.displayLayer && shown_.zoom == scene.zoom.value &&
         shown_.visibleFrames == owner_.visibleFrames() && shown_.rowHeight == rowHeight_ &&
         sameRect(shown_.control, controlRect) && sameRect(shown_.visible, visibleRect) &&
         shown_.rows.size() == static_cast<size_t>(std::max(owner_.visibleLayers(), 0));
}

bool EditLayerObjectControl::paintScrolled() {
  const Edit::Scene* s = currentScene();
  // Names drawn from the view's left edge move against the objects.
  if (!s || !shown_.valid || !Control::canPaint(*this) || !showsViewOf(*s) || bandActive() ||
      owner_.DisplayObjectNameFromHead || s->zoom.value <= 0) {
    paint();
    return false;
  }
  const int64_t step = static_cast<int64_t>(s->displayFrame) - shown_.firstFrame;
  const int64_t shift = step * s->zoom.value;
  const int32_t columns = visibleRect.width;
  if (step == 0 || shift % 10000 != 0 || std::abs(shift / 10000) >= columns) {
    paint();
    return false;
  }
  const auto dx = static_cast<int32_t>(-shift / 10000);  // the pixels move against the view
  owner_.ensureLayers();
  // The marker or guide line goes first: the moved pixels are the rows as painted.
  restoreOverlay();
  Control::PaintScope scope(*this);
  const Window::MouseRect& v = visibleRect;
  if (!getTarget()->moveArea({v.left, v.top, v.left + v.width, v.top + v.height}, dx, 0)) {
    paint();
    return false;
  }
  shown_.firstFrame = s->displayFrame;
  for (size_t i = 0; i < shown_.rows.size(); ++i) {
    const int32_t layer = s->displayLayer + static_cast<int32_t>(i);
    placeRow(*s, layer, plan_);
    spans_.clear();
    collectScrollSpans(shown_.rows[i], plan_, dx);
    // A span never ends inside an object or its hover and focus marks (which reach a column past
    // it): names, section marks and the focus bar drawn under a clip that cuts them are shaded a
    // little differently from their uncut pixels beside it.
    const auto grow = [](std::pair<int32_t, int32_t>& span, int32_t left, int32_t right) {
      if (left >= span.second || right <= span.first || (left >= span.first && right <= span.second)) return false;
      span.first = std::min(span.first, left);
      span.second = std::max(span.second, right);
      return true;
    };
    for (auto& span : spans_) {
      for (bool grown = true; grown;) {
        grown = false;
        for (const Placement& p : plan_) grown |= grow(span, p.left, p.right);
        for (const Target* t : {&hover_, &focus_}) {
          if (const Edit::Object* o = t->object.get(); o && o->layer == layer) {
            const auto [left, right] = objectColumns(*o);
            grown |= grow(span, left - 1, right + 1);
          }
        }
      }
    }
    std::sort(spans_.begin(), spans_.end());
    const int32_t top = static_cast<int32_t>(i) * rowHeight_;
    for (size_t k = 0; k < spans_.size();) {
      int32_t from = spans_[k].first, to = spans_[k].second;
      for (++k; k < spans_.size() && spans_[k].first <= to; ++k) to = std::max(to, spans_[k].second);
      paintRow(*s, layer, top, plan_, from, to);
    }
    std::swap(shown_.rows[i], plan_);
  }
  return true;
}

void EditLayerObjectControl::collectScrollSpans(const std::vector<Placement>& before,
                                                const std::vector<Placement>& after, int32_t dx) {
  const int32_t w = controlRect.width;
  if (dx < 0) {
    spans_.emplace_back(w + dx - 2, w);
  } else {
    spans_.emplace_back(0, dx + 2);
  }
  spans_.emplace_back(0, 2);
  spans_.emplace_back(w - 2, w);
  const auto add = [&](int32_t left, int32_t right) { spans_.emplace_back(left, right); };
  // Both lists follow the layer's order, and no two objects of a layer start at one frame.
  size_t i = 0, j = 0;
  while (i < before.size() || j < after.size()) {
    const Placement* b = i < before.size() ? &before[i] : nullptr;
    const Placement* a = j < after.size() ? &after[j] : nullptr;
    if (b && (!a || b->start < a->start)) {
      add(b->left + dx, b->right + dx);
      ++i;
    } else if (!b || a->start < b->start) {
      add(a->left, a->right);
      ++j;
    } else {
      const bool moved =
          a->object == b->object && a->end == b->end && a->left == b->left + dx && a->right == b->right + dx;
      if (!moved) {
        add(b->left + dx, b->right + dx);
        add(a->left, a->right);
      }
      ++i;
      ++j;
    }
  }
}

}  // namespace Component
