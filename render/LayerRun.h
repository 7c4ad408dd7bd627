#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "graphics/QuadCopies.h"

namespace Media {
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {

// Consecutive layers drawn over the frame in the normal blend mode, held back and drawn together.
// Pictures that cover the frame texel for texel: one pass reads up to kLayersPerPass of them and
// composes them, so that the frame is read and written once for them instead of once for each
// layer (of a stored picture that keeps its straight 8-bit texels, the pass reads those). Smaller
// or placed pictures: the copies of one picture that follow each other with one style are drawn in
// one draw (Media::drawQuadCopies), so that the device sets up its state once for them. Everything
// is drawn in the order it was added. The walk lets only objects that read and draw nothing of the
// frame but their own picture join, and has the run drawn before any other work on the frame; the
// output that finds its picture does not qualify draws the run first, then its picture as it would
// have. A new frame's clear waits in the run too: a first pass of full-frame layers then writes
// them over the background without reading the frame; otherwise the frame is cleared before the
// rest is drawn, and a run drawn with nothing held only clears.
// Threads: made on the walk's thread; used on the object thread only.
class LayerRun {
 public:
  static constexpr size_t kLayersPerPass = 4;
  // Pictures of quad copies held at most before the run is drawn, so that a run of many
  // different pictures does not keep them all.
  static constexpr size_t kMaxHeldPictures = 64;

  explicit LayerRun(Media::RenderBuffer& frame) : frame_(frame) {}
  LayerRun(const LayerRun&) = delete;
  LayerRun& operator=(const LayerRun&) = delete;

  // The run's frame.
  Media::RenderBuffer& frame() const { return frame_; }
  // The frame is cleared to the premultiplied colour before anything else is drawn into it.
  void clearFirst(const std::array<float, 4>& color);
  // Holds the picture as the run's next layer at the opacity (above 0), kept until it is drawn.
  void add(std::shared_ptr<Media::ResourceBuffer> picture, float alpha);
  // Holds a copy of the picture's quad with the placement and opacity (above 0) of the copy.
  void addCopy(const std::shared_ptr<Media::ResourceBuffer>& picture, const Media::QuadCopyStyle& style,
               const Media::QuadCopy& copy);
  // Draws the clear and what is held, bottom first, and forgets them; nothing when there are none.
  void draw();
  bool empty() const { return items_.empty() && !clear_; }

 private:
  // A full-frame layer (copies 0), or the copies [first, first + copies) of copies_.
  struct Item {
    std::shared_ptr<Media::ResourceBuffer> picture;
    float alpha = 0;
    Media::QuadCopyStyle style;
    size_t first = 0;
    size_t copies = 0;
  };
  void drawPass(const Item* layers, size_t count);

  Media::RenderBuffer& frame_;
  std::vector<Item> items_;
  std::vector<Media::QuadCopy> copies_;
  size_t trailingLayers_ = 0;  // full-frame layers at the end of items_
  size_t heldPictures_ = 0;    // items of copies
  bool clear_ = false;
  std::array<float, 4> clearColor_{};
};

}  // namespace Render
