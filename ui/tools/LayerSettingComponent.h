#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "project/Layer.h"
#include "project/UndoService.h"
#include "ui/control/CheckButtonControl.h"
#include "ui/control/SliderInputControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/WindowTitleControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Component {

// The window "レイヤー設定": the offsets, volume, balance and lock of one layer of the current scene,
// normally the cursor layer. Each slider gesture is one undo step.
// One instance (System::Singleton), UI thread only.
class LayerSettingComponent final : public Window::WindowClientRenderTarget,
                                    public Edit::EditInstance,
                                    public Event::EventInstance,
                                    public Undo::UndoInstance {
 public:
  enum Row : size_t { RowX, RowY, RowVolume, RowBalance, RowCount };

  LayerSettingComponent();
  ~LayerSettingComponent() override;
  LayerSettingComponent(const LayerSettingComponent&) = delete;
  LayerSettingComponent& operator=(const LayerSettingComponent&) = delete;

  static LayerSettingComponent* instance() { return System::Singleton<LayerSettingComponent>::instance(); }
  static LayerSettingComponent& get() { return System::Singleton<LayerSettingComponent>::get(); }

  void paint() override;
  void resize() override;
  void setVisible(bool visible) override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void recreateClient() override;

  // Retargets when forced or when the target left the scene, then loads the displays from it.
  // Nothing while hidden.
  void updateTargetLayer(bool force);
  // Inverts the lock of the shown layer, as one undo step.
  void toggleLock();

  const std::shared_ptr<Edit::Layer>& target() const { return target_; }

  int32_t ClickLayerChangeTarget = 0;

  Window::WindowControlList controls;
  WindowTitleControl caption;
  Control::CheckBitmapButtonControl* lockButton;
  Control::RectControl separator;
  Control::LayoutControl body;
  std::array<std::unique_ptr<Control::TextControl>, RowCount> labels;
  std::array<std::unique_ptr<Control::SliderInputControl>, RowCount> sliders;

 private:
  struct Options {
    explicit Options(LayerSettingComponent& c);
    System::Config config{"Window.layer.setting"};
    System::Config::Int clickLayerChangeTarget;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };

  void beginSlide();
  void slide(Row row, double value);
  void endSlide();
  void repaint();
  void followShown();

  Options options_;
  std::shared_ptr<Edit::Layer> target_;
  bool sliding_ = false;
  bool wasHidden_ = true;
};

}  // namespace Component
