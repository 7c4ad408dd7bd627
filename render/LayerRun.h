#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

// Consecutive layers whose pictures cover the frame texel for texel in the normal blend mode, held
// back and drawn over the frame together: one pass reads up to kLayersPerPass of the pictures and
// composes them, so that the frame is read and written once for them instead of once for each
// layer. The walk lets only objects that read and draw nothing of the frame but their own picture
// join, and has the run drawn before any other work on the frame; the output that finds its picture
// does not qualify draws the run first, then its picture as it would have. A new frame's clear
// waits in the run too: the first pass then writes the layers over the background without reading
// the frame, and a run drawn without layers only clears.
// Threads: made on the walk's thread; used on the object thread only.
class LayerRun {
 public:
  static constexpr size_t kLayersPerPass = 4;

  explicit LayerRun(Media::RenderBuffer& frame) : frame_(frame) {}
  LayerRun(const LayerRun&) = delete;
  LayerRun& operator=(const LayerRun&) = delete;

  // The run's frame.
  Media::RenderBuffer& frame() const { return frame_; }
  // The frame is cleared to the premultiplied colour before anything else is drawn into it.
  void clearFirst(const std::array<float, 4>& color);
  // Holds the picture as the run's next layer at the opacity (above 0), kept until it is drawn.
  void add(std::shared_ptr<Media::ResourceBuffer> picture, float alpha);
  // Draws the clear and the layers held, bottom first, and forgets them; nothing when there are
  // none.
  void draw();
  bool empty() const { return layers_.empty() && !clear_; }

 private:
  struct Layer {
    std::shared_ptr<Media::ResourceBuffer> picture;
    float alpha;
  };
  void drawPass(const Layer* layers, size_t count);

  Media::RenderBuffer& frame_;
  std::vector<Layer> layers_;
  bool clear_ = false;
  std::array<float, 4> clearColor_{};
};

}  // namespace Render
