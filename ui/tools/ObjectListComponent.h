#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "graphics/StyleBitmapList.h"
#include "project/EditService.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/ListItemControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/TitleHeaderControl.h"
#include "ui/tools/ToolListRows.h"
#include "ui/window/WindowClient.h"

namespace Edit {
class Object;
class Scene;
}  // namespace Edit

namespace Component {

class ObjectListComponent;

// One row of the object list: the type picture and name of an object at the cursor, its
// visibility switch and, for objects with a picture, the lock of its preview handles. A click
// focuses and selects the object.
class ObjectButtonControl final : public Control::ButtonControl,
                                  public Control::ControlFont,
                                  public Control::ListItemBase {
 public:
  ObjectButtonControl(ObjectListComponent& owner, std::shared_ptr<Edit::Object> object);
  ~ObjectButtonControl() override = default;

  // The picture of an object's type, from its first effect.
  static Window::StyleBitmapList::Index iconFor(const Edit::Object& object);
  // The object's own name, else the display name of its first effect (of the second when the
  // first is the filter object's container).
  static std::wstring nameOf(const Edit::Object& object);

  // Shows another object (or the same one again): its picture, its switches and their hints.
  void bind(const std::shared_ptr<Edit::Object>& object);

  void paint() override;
  void repaint();
  void onMouseEnter() override { repaint(); }
  void onMouseLeave() override { repaint(); }
  void onLeftDown(int32_t x, int32_t y) override;
  void onHover() override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onKeyHoldEnd() override;
  void onPressCancelled() override;

  // Whether the row shows as highlighted: with a selection, its object is selected; without,
  // it is the focus object.
  bool highlighted() const;
  Window::StyleBrushList::Index backgroundIndex() const;
  // The row's click: focus and select, or with Ctrl add to or take from the selection.
  void click(bool ctrl);

  std::shared_ptr<Edit::Object> object;
  Window::StyleBitmapList::Index icon = Window::StyleBitmapList::Gear;
  Control::LayoutControl switches;
  Control::CheckBitmapButtonControl lockSwitch;
  Control::CheckButtonControl visibleSwitch;

 private:
  ObjectListComponent& owner_;
  Control::TextLayoutCache nameLayout_;
  std::wstring name_;
};

// The window "オブジェクトリスト": one row per layer of the edited scene that has an object at the
// cursor frame, in layer order, filtered by the object's kind and media.
// One instance (System::Singleton), UI thread only.
class ObjectListComponent final : public Window::WindowClientRenderTarget,
                                  public Edit::EditInstance,
                                  public Event::EventInstance {
 public:
  ObjectListComponent();
  ~ObjectListComponent() override;
  ObjectListComponent(const ObjectListComponent&) = delete;
  ObjectListComponent& operator=(const ObjectListComponent&) = delete;

  static ObjectListComponent* instance() { return System::Singleton<ObjectListComponent>::instance(); }
  static ObjectListComponent& get() { return System::Singleton<ObjectListComponent>::get(); }

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void recreateClient() override;
  void onContextMenu(int32_t x, int32_t y) override;

  // Whether the filters list an object: its first effect's kind and media.
  bool passesFilters(const Edit::Object& object) const;
  // The listed objects of the scene at its cursor frame, in layer order.
  void collectObjects(const Edit::Scene& scene, std::vector<std::shared_ptr<Edit::Object>>& out) const;
  // Re-binds the rows when their number stays, else builds them anew; lays out and repaints.
  // Nothing while hidden: showing the window refreshes it.
  void refresh();
  void repaintList();

  ObjectButtonControl* row(size_t index) const;

  int32_t DisplayVideoObject = 1;
  int32_t DisplayAudioObject = 1;
  int32_t DisplayControlObject = 1;
  int32_t DisplayFilterObject = 1;
  int32_t DisplayMediaObject = 1;

  Window::WindowControlList controls;
  Control::TitleHeaderControl title;
  Control::ListItemControl list;

 private:
  struct Options {
    explicit Options(ObjectListComponent& c);
    System::Config config{"Window.object.list"};
    System::Config::Int video, audio, control, filter, media;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };

  void followShown();

  Options options_;
  std::vector<std::shared_ptr<Edit::Object>> collected_;  // reused by every refresh
  RetiredListRows retired_;                               // after the list: destroyed before it
  bool wasHidden_ = true;
};

}  // namespace Component
