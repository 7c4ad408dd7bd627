#pragma once

#include <cstdint>
#include <memory>

#include "foundation/Config.h"
#include "foundation/EventService.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "project/EditService.h"
#include "project/FrameZoom.h"
#include "ui/control/ButtonControl.h"
#include "ui/control/ScrollBarControl.h"
#include "ui/control/TextControl.h"
#include "ui/control/ZoomGaugeControl.h"
#include "ui/timeline/EditLayerHeaderControl.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/timeline/LayerHeightMenu.h"
#include "ui/timeline/TimeGaugeControl.h"
#include "ui/window/WindowClient.h"
#include "ui/window/WindowControl.h"

namespace Window {
class BaseMenu;
class PopupMenu;
}  // namespace Window

namespace Component {

// The timeline window: the current scene as rows of layers over time, with the scene button and the
// ruler above, the layer headers at the left, the zoom gauge and both scroll bars. It owns the
// timeline's "Edit" options (its own keys of that section), the layer-height choice and the view
// arithmetic of both axes, and repaints only what an edit, a cursor move or playback changed.
// One instance (System::Singleton), UI thread only.
class EditComponent final : public Edit::EditInstance,
                            public Event::EventInstance,
                            public Window::WindowClientRenderTarget {
 public:
  // The scene's name in the corner above the headers: a click opens the scene switch menu, the
  // context menu the scene commands, resting on it the scene's summary.
  class SceneButtonControl final : public Control::TextButtonControl {
   public:
    template <class Parent>
    SceneButtonControl(Parent& parent, int32_t x, int32_t y, int32_t w, int32_t h)
        : TextButtonControl(parent, x, y, w, h, 2) {
      wantsContextMenu = true;
    }
    void onContextMenu(int32_t x, int32_t y) override;
    void onHover() override;
  };

  EditComponent();
  ~EditComponent() override;
  EditComponent(const EditComponent&) = delete;
  EditComponent& operator=(const EditComponent&) = delete;

  static EditComponent* instance() { return System::Singleton<EditComponent>::instance(); }
  static EditComponent& get() { return System::Singleton<EditComponent>::get(); }

  void paint() override;
  void resize() override;
  void appendWindowMenu(Window::BaseMenu& menu) override;
  void recreateClient() override;

  // ---- repaints ----
  // One draw scope: the layer axis (bar, headers, then every row), the frame axis (bar, ruler, the
  // object area), else the objects of one row (-1: all).
  void redraw(bool objectsChanged, bool layerScrollChanged, bool frameScrollChanged, bool cursorFrameChanged,
              int32_t row = -1);
  // Both scroll ranges recomputed from the content, the cursor clamped into the scene, all repainted.
  void refreshAll();
  // The same without shrinking the ranges, repainting one row of objects.
  void refreshLayer(int32_t row);
  // Both scroll positions, the cursor frame and (unless -1) the cursor layer; false when nothing
  // changed, else what changed is repainted.
  bool setScrollAndCursor(int32_t layer, int32_t frame, int32_t cursorFrame, int32_t cursorLayer);

  // ---- time and layer axes ----
  // One axis's scroll range and position (reset: the range follows the content); true when the
  // scroll bar changed.
  bool setScrollFrame(int32_t position, bool reset);
  bool setScrollLayer(int32_t position, bool reset);
  void setScrollPosition(int32_t layer, int32_t frame);
  void applyFrameZoom(const Edit::FrameZoom& zoom);
  // The zoom keeping frame's pixel column (keepLeft: frame becomes the first shown).
  void setZoomAtFrame(const Edit::FrameZoom& zoom, int32_t frame, bool keepLeft);
  // The first frame while a drag of the object area is at x.
  int32_t getAutoScrollFrame(int32_t x) const;
  void updateRangeByCursor(int32_t frame);
  // Negative ends are open and completed; list 2 hears of a change.
  void setFrameRangeSelection(int32_t start, int32_t end);
  void onCursorFrameChanged(int32_t frame);
  void onCursorLayerChanged(int32_t layer);
  // A playback frame of the edited scene was shown: the view follows page by page.
  void onPlaybackFrame(int32_t frame);
  // Whether the frame's column lies inside the object area at the current view.
  bool drawnInsideArea(const Edit::Scene& s, int32_t frame) const;

  // ---- layer height ----
  void stepLayerHeight(int32_t steps);
  void setLayerHeight(int32_t height);
  void applyLayerHeight(int32_t height);
  // The scene has entries up to the layer scroll maximum.
  void ensureLayers();
  // Everything again after the current scene changed.
  void reloadScene();

  // The scene switch menu at the pointer: one radio item per scene in id order, the current one set.
  void showSceneSelectMenu();
  void fillSceneSelectMenu(Window::PopupMenu& menu);
  void showGridDialog();
  void updateScrollBarLayout();

  // The view of the current scene; null without one.
  Edit::Scene* scene() const { return editService->currentScene.get(); }
  int32_t currentLayerHeight() const { return layerHeight_; }
  int32_t visibleFrames() const { return visibleFrames_; }
  int32_t visibleLayers() const { return visibleLayers_; }
  int32_t frameScrollMaximum() const { return frameScrollMax_; }
  int32_t layerScrollMaximum() const { return layerScrollMax_; }
  const LayerHeightMenu& layerHeightMenu() const { return heightMenu_; }

  // Options of section "Edit", in their order there.
  int32_t DisplayLayerRange = 1;
  int32_t TempoGrid = 0;
  int32_t ShowMoveObjectTime = 1;
  int32_t LayerWheelMode = 0;
  int32_t DisplayObjectNameFromHead = 0;
  int32_t DisplayWaveform = 1;
  int32_t HideObjectNameWaveform = 0;
  int32_t DisplayAbsoluteWaveform = 0;
  int32_t displayScrollBarUp = 0;
  int32_t SeparateVideoAudio = 0;
  int32_t DisplayFrameCursorWide = 1;
  int32_t ZoomFrameByCursorFrame = 1;

  // The style's sizes ("LayerHeight" at least 1).
  const int32_t timeGaugeHeight;
  const int32_t layerHeaderWidth;
  const int32_t defaultLayerHeight;
  const int32_t scrollBarSize;

 private:
  struct Options {
    explicit Options(EditComponent& c);
    System::Config config{"Edit"};
    System::Config::Int displayLayerRange, tempoGrid, showMoveObjectTime, layerWheelMode, displayObjectNameFromHead,
        displayWaveform, hideObjectNameWaveform, displayAbsoluteWaveform, displayScrollBarUp, separateVideoAudio,
        displayFrameCursorWide, zoomFrameByCursorFrame;
    System::Singleton<Setting::UserSettingFile> file;
    System::Config::Binding binding;
  };

  void subscribe();
  // The frame scroll's bar and view after the scene's first frame or the visible count changed.
  void repaintFrameAxis();
  // The scrolled bars laid out again and everything repainted (the bar moved to the top or back).
  void relayoutAndPaint();

  Options options_;
  LayerHeightMenu heightMenu_;
  int32_t layerHeight_;
  int32_t visibleFrames_ = 0;
  int32_t visibleLayers_ = 0;
  int32_t frameScrollMax_ = 0;
  int32_t layerScrollMax_ = 0;
  int32_t paintedCursorFrame_ = -1;
  int32_t paintedCursorLayer_ = -1;

 public:
  Window::WindowControlList controls;
  Control::LayoutControl root;
  Control::LayoutControl gaugeRow;
  Control::LayoutControl layerArea;
  Control::LayoutControl bottomBar;
  Control::ScrollBarControl layerScrollBar;
  Control::RectControl corner;
  SceneButtonControl sceneButton;
  TimeGaugeControl timeGauge;
  EditLayerHeaderControl layerHeader;
  EditLayerObjectControl layerObjects;
  Control::ZoomGaugeControl zoomGauge;
  Control::ScrollBarControl frameScrollBar;
};

}  // namespace Component
