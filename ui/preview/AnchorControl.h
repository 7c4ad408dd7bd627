#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/AnchorList.h"
#include "graphics/ResourceStrokeStyle.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class EditService;
}
namespace Undo {
class UndoService;
}

namespace Anchor {

// The hovered anchor: the item and what identifies it again in the next frame's list.
struct AnchorTarget {
  AnchorItem* item = nullptr;
  std::shared_ptr<Effect::EffectBase> effect;
  std::shared_ptr<AnchorItem::Param::SharedAnchor> shared;
  uint32_t id = 0;
  uint32_t flags = 0;
};

// The handles over the edit preview's picture: keeps the anchors of the frame shown, lays them
// out over the image rectangle, finds the one under the mouse, shows its tooltip, turns presses,
// drags and keys into anchor events for the publishing effect (each drag step inside the edit
// update scope, one undo group per drag), and draws them. The picture control derives from it.
// UI thread only; the items are swapped in by the picture control.
class AnchorControl : public Window::WindowControlRenderTarget,
                      public Resource::StrokeStyleResource,
                      public AnchorDragSource {
 public:
  // The media commands of the Edit menu's "メディア操作", by their default key codes.
  static constexpr std::array<int32_t, 8> kMediaCommands = {104, 98, 100, 102, 107, 109, 111, 106};

  AnchorControl(Window::WindowControl& parent, int32_t x, int32_t y, int32_t w, int32_t h, Edit::EditService& edit,
                Undo::UndoService& undo);
  AnchorControl(Window::WindowControlList& list, int32_t x, int32_t y, int32_t w, int32_t h, Edit::EditService& edit,
                Undo::UndoService& undo);
  ~AnchorControl() override;

  // ---- mouse and keys ----
  void onMouseMove(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override { drag(x, y); }
  void onLeftUp(int32_t, int32_t) override { endDrag(); }
  void onRightUp(int32_t, int32_t) override { endDrag(); }
  bool onDragKey(uint32_t virtualKey) override { return onKeyDownWhilePressed(virtualKey); }
  void onKeyHoldEnd() override;
  void onLeftDown(int32_t x, int32_t y) override { onLeftButtonDown(x, y); }
  void onRightDown(int32_t x, int32_t y) override { onRightButtonDown(x, y); }
  void onMouseLeave() override;
  void onPressCancelled() override;
  void onHover() override { showTooltip(); }

  void onLeftButtonDown(int32_t x, int32_t y);
  void onRightButtonDown(int32_t x, int32_t y);
  bool onKeyDownWhilePressed(uint32_t virtualKey);
  void drag(int32_t x, int32_t y);
  void endDrag();
  void dragByCommand(int32_t command);
  void beginDrag(int32_t x, int32_t y, int32_t button, AnchorItem* item);
  void showTooltip();

  // ---- layout and hit test ----
  // After every new frame, resize or zoom: screen points, effect items, snap targets, hover.
  void layoutAnchors();
  AnchorItem* findAnchorAt(int32_t x, int32_t y);
  // The camera's drag area (the first kind-14 item), or null.
  AnchorItem* findDragArea();
  // Whether a comes before b among the anchors under (x, y).
  bool compareHitPriority(const AnchorItem& a, const AnchorItem& b, int32_t x, int32_t y) const;
  // True when the hovered item changed.
  bool setHoverAnchor(AnchorItem* item);

  // ---- drawing ----
  void drawAnchors();
  void drawAnchor(const AnchorItem& item, const Platform::Draw::Brush& brush, float width,
                  const Platform::Draw::StrokeStyle* stroke, bool hover);
  const Platform::Draw::Brush& getAnchorBrush(const AnchorItem& item);
  // Button images 0 .. 4; any other number throws "invalid anchor image".
  Platform::Draw::Bitmap& getImageBitmap(int32_t image);

  // ---- what the effects read (AnchorDragSource) ----
  int32_t imageWidth() const override { return static_cast<int32_t>(imageRect[2] - imageRect[0]); }
  int32_t imageHeight() const override { return static_cast<int32_t>(imageRect[3] - imageRect[1]); }
  const std::vector<AnchorItem*>& effectItems() const override { return effectItems_; }
  const std::vector<SnapTarget>& snapTargets() const override { return snapTargets_; }
  const std::vector<AnchorDrag>& dragRecords() const override { return dragRecords_; }

  const AnchorTarget& hoverTarget() const { return hover_; }
  int32_t dragMode() const { return dragMode_; }

  Edit::EditService& editService;
  Undo::UndoService& undoService;
  // Where the frame is drawn (left, top, right, bottom), in control pixels.
  std::array<float, 4> imageRect{};
  std::vector<AnchorItem> items;

 protected:
  bool isKeyDown(uint32_t virtualKey) const;
  bool isDoubleClick() const;

 private:
  bool isGroupDragTarget(const AnchorItem& item) const;
  void startMouseDrag(int32_t x, int32_t y, bool sizeAll);
  void pushUndo(const AnchorDrag& record, bool withFirstEffect);
  // Sends the records' events inside one update scope.
  template <typename Send>
  void sendInScope(Send&& send);

  AnchorTarget hover_;
  std::vector<AnchorItem*> effectItems_;
  std::vector<SnapTarget> snapTargets_;
  int32_t dragMode_ = 0;
  int32_t dragOffsetX_ = 0, dragOffsetY_ = 0;
  std::vector<AnchorDrag> dragRecords_;
  bool warnedNonFinite_ = false;
};

}  // namespace Anchor
