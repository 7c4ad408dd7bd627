#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/EventService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/ListItemControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/tools/ToolListRows.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Scene;
}

namespace Component {

class SceneListComponent;

// One row of the scene list: its scene's name, highlighted while it is the edited scene. A click
// switches to the scene, a drag reorders the rows (the root scene stays first), keys held with the
// press delete, rename, copy, duplicate and paste it, and its context menu has the scene commands.
class SceneButtonControl final : public Control::ButtonControl,
                                 public Control::ControlFont,
                                 public Control::ListItemBase {
 public:
  // The default key codes of the commands the held row answers (virtual key | 0x4000 for Ctrl).
  static constexpr int32_t kDeleteKey = 46, kRenameKey = 113, kCopyKey = 0x4043, kDuplicateKey = 0x4044,
                           kPasteKey = 0x4056;

  SceneButtonControl(SceneListComponent& owner, std::shared_ptr<Edit::Scene> scene);
  ~SceneButtonControl() override = default;

  int32_t getOrder() override;
  void setOrder(int32_t order) override;
  bool canReorder() override;

  void paint() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onLeftUp(int32_t x, int32_t y) override;
  void onDragMove(int32_t x, int32_t y) override;
  void onPressCancelled() override;
  bool onDragKey(uint32_t virtualKey) override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onHover() override;

  // The background the row shows now.
  Window::StyleBrushList::Index backgroundIndex() const;

  const std::shared_ptr<Edit::Scene> scene;
  bool held = false;      // the left button is held on the row
  bool menuOpen = false;  // its context menu is open

 private:
  void endHold();

  SceneListComponent& owner_;
  Control::TextLayoutCache nameLayout_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The window "シーンリスト": one row per scene of the project in the scenes' list order. Files
// dropped on it become new scenes.
// One instance (System::Singleton), UI thread only.
class SceneListComponent final : public Window::WindowClientRenderTarget,
                                 public Edit::EditInstance,
                                 public Event::EventInstance {
 public:
  SceneListComponent();
  ~SceneListComponent() override;
  SceneListComponent(const SceneListComponent&) = delete;
  SceneListComponent& operator=(const SceneListComponent&) = delete;

  static SceneListComponent* instance() { return System::Singleton<SceneListComponent>::instance(); }
  static SceneListComponent& get() { return System::Singleton<SceneListComponent>::get(); }

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  void recreateClient() override;
  void onContextMenu(int32_t x, int32_t y) override;
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& request) override;
  void onDragLeave() override;

  // Builds one row per scene, sorted by the scenes' list order, and repaints.
  void refresh();
  // The id of the scene whose row lies under a client y, -1 below the last row.
  int32_t sceneIdAt(int32_t y) const;
  // Whether a dragged file can become a scene: a scene file, a legacy object file or a media file
  // (never a text file).
  static bool acceptsFile(const std::wstring& path);
  // Makes a scene of a dropped file, placed before the scene with the id (-1: at the end).
  void dropFile(const std::wstring& path, int32_t sceneId);
  // The delete button of the header: the edited scene, except the root scene.
  void deleteEditedScene();

  SceneButtonControl* row(size_t index) const;

  Window::WindowControlList controls;
  Control::TitleHeaderControl title;
  Control::ListItemControl list;

 private:
  void followShown();

  RetiredListRows retired_;  // after the list: destroyed before it
  bool wasHidden_ = true;
};

}  // namespace Component
