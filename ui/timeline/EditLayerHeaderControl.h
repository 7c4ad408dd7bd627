#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/EventService.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Component {

class EditComponent;

// The column of layer headers: per shown layer its name, its state (hovered, cursor layer,
// hidden) and a lock when locked. A click picks the cursor layer and shows or hides it, Ctrl+click
// selects its objects, a drag moves it, the wheel scrolls, the context menu holds the layer
// commands. Insert, delete and rename are also the Edit menu's, on the cursor layer.
// UI thread only.
class EditLayerHeaderControl final : public Edit::EditInstance,
                                     public Event::EventInstance,
                                     public Undo::UndoInstance,
                                     public Window::WindowControlRenderTarget,
                                     public Control::ControlFont {
 public:
  static constexpr size_t kLayerNameFont = 3;

  EditLayerHeaderControl(Window::WindowControl& parent, EditComponent& owner, int32_t x, int32_t y, int32_t w,
                         int32_t h);
  ~EditLayerHeaderControl() override = default;

  void paint() override;
  void onMouseMove(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onDragInterrupted() override { onPressCancelled(); }
  bool onDragKey(uint32_t virtualKey) override;
  void onKeyHoldEnd() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void onPressCancelled() override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onHover() override;

  // False when the layer is hovered already; else the old and the new one hear of it.
  bool setHoverLayer(int32_t layer);
  void drawLayer(int32_t layer);
  // The layer commands, each one undo step.
  void insertLayer(int32_t layer);
  void deleteLayer(int32_t layer);
  void renameLayer(int32_t layer);
  void toggleOtherLayersVisible(int32_t layer);
  // Takes the height of the rows and places the names in their middle.
  void setLayerHeight(int32_t height);

  int32_t hoverLayer() const { return hoverLayer_; }
  int32_t layerHeight() const { return layerHeight_; }
  int32_t textOffset() const { return textOffset_; }

  std::function<void(int32_t layer)> onHoverChanged;
  // The layer settings window shown or pointed at a layer; filled by that window while it exists
  // (empty: its menu item is greyed).
  static std::function<void(int32_t layer)>& openLayerSettings();

 private:
  // The layer under y in the header's coordinates.
  int32_t layerAt(int32_t y) const;
  // Makes the hovered layer the cursor layer and repaints what that changed.
  void focusHoveredLayer();

  EditComponent& owner_;
  // The names' layouts, kept while the names and the format stay.
  std::unordered_map<std::wstring, std::shared_ptr<Platform::Draw::TextLayout>> names_;
  const Platform::Draw::TextFormat* namesFormat_ = nullptr;
  int32_t layerHeight_ = 1;
  int32_t textOffset_ = 0;
  int32_t hoverLayer_ = -1;
  bool layerMoved_ = false;
};

}  // namespace Component
