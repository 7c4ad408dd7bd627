#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "ui/control/EditScrollBarControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/tools/EffectTextSettingControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

// The window "テキスト編集": a large editor for the text of the focus object when it is a text
// object, written into its text item at every change. It has a target only while it is shown.
// One instance (System::Singleton), UI thread only.
class EffectTextSettingComponent final : public Window::WindowClientRenderTarget,
                                         public Edit::EditInstance,
                                         public Event::EventInstance {
 public:
  // A text object's text: its first effect (the registry's "テキスト") and that effect's first
  // text item; all empty for any other object.
  struct TextItem {
    std::shared_ptr<Edit::Object> object;
    std::shared_ptr<Effect::EffectBase> effect;
    Effect::EffectItemText* item = nullptr;
  };

  EffectTextSettingComponent();
  ~EffectTextSettingComponent() override;
  EffectTextSettingComponent(const EffectTextSettingComponent&) = delete;
  EffectTextSettingComponent& operator=(const EffectTextSettingComponent&) = delete;

  static EffectTextSettingComponent* instance() { return System::Singleton<EffectTextSettingComponent>::instance(); }
  static EffectTextSettingComponent& get() { return System::Singleton<EffectTextSettingComponent>::get(); }

  static TextItem findTextItem(const std::shared_ptr<Edit::Object>& object);
  static Effect::EffectItemText* findTextItem(const Edit::Object& object);

  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  void paint() override;
  void resize() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void setVisible(bool visible) override;
  void recreateClient() override;

  // Takes the object's text when the window is shown and the object is a text object; else the
  // editor empties.
  void updateTarget(const std::shared_ptr<Edit::Object>& object);
  // The update scope's refresh: the target let go when it left the project, else its text again.
  void refresh();

  int32_t ShowWindowFocusTextObject = 0;

  Window::WindowControlList controls;
  WindowTitleControl caption;
  Control::LayoutControl container;
  EffectTextSettingControl editor;
  Control::EditScrollBarControl scrollBar;

 private:
  struct Options {
    explicit Options(EffectTextSettingComponent& c);
    System::Config config{"Window.setting.text"};
    System::Config::Int showWindowFocusTextObject;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };

  void followFocus(const std::shared_ptr<Edit::Object>& object);
  void clearTarget();
  void resetView();

  Options options_;
};

}  // namespace Component
