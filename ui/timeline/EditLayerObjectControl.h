#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/EventService.h"
#include "graphics/ResourceStrokeStyle.h"
#include "graphics/WindowTemporaryImage.h"
#include "project/EditService.h"
#include "project/UndoService.h"
#include "ui/control/ControlPaint.h"
#include "ui/window/WindowControl.h"

namespace Edit {
class Object;
class Scene;
}

namespace Component {

class EditComponent;

// The object area of the timeline: the objects of the shown scene as bars on their layer rows,
// with their names, waveforms, section marks, the layer ranges, the tempo grid, the frame cursor
// and the playback marker. Presses select, move, trim and split objects, drag section points,
// select with a band, scroll, zoom and change the row height.
// UI thread only.
class EditLayerObjectControl final : public Edit::EditInstance,
                                     public Undo::UndoInstance,
                                     public Event::EventInstance,
                                     public Window::WindowControlRenderTarget,
                                     public Control::ControlFont,
                                     public Resource::StrokeStyleResource {
 public:
  static constexpr size_t kObjectNameFont = 3;
  // How far from an edge or a point a press still takes it, in pixels.
  static constexpr int32_t kHitTolerance = 8;

  enum HitPart : int32_t { Body = 0, StartEdge = 1, EndEdge = 2, SectionPoint = 3 };
  enum DragMode : int32_t {
    None = 0,
    MoveObjects = 1,
    MoveStartEdges = 2,
    MoveEndEdges = 3,
    MoveSectionPoints = 4,
    MoveFrameCursor = 5,
    BandSelect = 6,
    ScrollView = 7,
    ZoomView = 8,
    RowHeight = 9,
  };

  // An object the area marks (under the mouse, or in focus), with the part and the point index of
  // a hit, and what redraws a layer when the target changes.
  struct Target {
    std::shared_ptr<Edit::Object> object;
    int32_t part = Body;
    int32_t index = -1;
    std::function<void(int32_t layer)> callback;

    // Empties the target and redraws the layer its object was on.
    void release();
  };

  struct Hit {
    int32_t part = Body;
    int32_t index = -1;
  };

  // Throws the style reader's error when "LayerSectionSize" is missing or no integer.
  EditLayerObjectControl(Window::WindowControl& parent, EditComponent& owner, int32_t x, int32_t y, int32_t w,
                         int32_t h);
  ~EditLayerObjectControl() override;

  void setLayerHeight(int32_t height);
  int32_t rowHeight() const { return rowHeight_; }
  int32_t sectionSize() const { return sectionSize_; }
  int32_t textTop() const { return textTop_; }

  // ---- drawing ----
  void paint() override;
  // The row of a layer (nothing when it is not shown).
  void drawLayer(int32_t layer);
  // The playback marker at the scene's playback frame, over a saved strip of the area.
  void drawPlayerCursor();
  // A guide line at the middle of the frame, over a saved strip; the previous strip goes back first.
  void drawGuideLine(int32_t frame);
  // Puts the saved strip back (the guide line or the marker disappears).
  void restoreOverlay();

  // ---- hit tests ----
  // The object nearest to the point on its layer within the tolerance, else empty.
  std::shared_ptr<Edit::Object> hitObject(int32_t x, int32_t y) const;
  Hit hitPart(const Edit::Object& object, int32_t x) const;
  // The 1-based section point within the tolerance of x, else -1.
  int32_t hitSection(const Edit::Object& object, int32_t x) const;

  // ---- presses ----
  void onMouseMove(int32_t x, int32_t y) override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;

  // Takes over the press the other control holds, at the same screen point in this area's
  // coordinates (above the first row y is negative, left of it x is).
  void takePress(Window::WindowMouse& from, int32_t x, int32_t y, bool rightButton);
  void takeWheel(Window::WindowMouse& from, int32_t x, int32_t y, int32_t delta);

  const Target& hoverTarget() const { return hover_; }
  const Target& focusTarget() const { return focus_; }
  int32_t dragMode() const { return drag_.mode; }
  // Whether the band rectangle is shown.
  bool bandActive() const { return drag_.bandWidth != 0 && drag_.bandHeight != 0; }

 private:
  struct LayerBounds {
    int32_t start = 0;
    int32_t end = 0;
  };
  struct DragState {
    int32_t mode = None;
    int32_t beginLayer = 0, beginFrame = 0;        // the view's first layer and frame at the press
    int32_t pressLayer = 0, pressFrame = 0;        // under the pointer at the press
    int32_t appliedLayer = 0, appliedFrame = 0;    // moved along with every applied step
    int32_t beginZoom = 0, beginRowHeight = 0;
    int32_t lowLayer = 0, highLayer = 0, earliestStart = 0, latestEnd = 0;
    std::unordered_map<int32_t, LayerBounds> sourceLayers;
    std::vector<int32_t> edgeFrames;   // each selected object's start or end at the press
    std::vector<int32_t> sections;     // each selected object's dragged point
    bool pressedRightOfPoint = false;
    bool undoGroup = false;
    bool moved = false;                // a step or a key changed something
    int32_t bandLeft = 0, bandTop = 0, bandRight = 0, bandBottom = 0;
    int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
  };

  const Edit::Scene* currentScene() const;
  Edit::Scene* currentScene();
  int32_t xOf(int64_t frame) const;
  int64_t frameAt(int32_t x) const;
  int32_t layerAt(int32_t y) const;

  // One row in control coordinates, inside an open paint scope.
  void paintRow(const Edit::Scene& scene, int32_t layer, int32_t top);
  void paintObject(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, bool hiddenLayer,
                   int32_t left, int32_t right);
  // The object's waveform between its columns; false when it has none to show.
  bool paintWaveform(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, int32_t left, int32_t right,
                     bool nameHidden);
  void paintTempoGrid(const Edit::Scene& scene, int32_t rowBottom);
  // The corners of a section mark at x cut to the object's columns.
  void appendSectionMark(std::vector<Platform::Draw::Point>& points, int32_t x, int32_t left, int32_t right) const;
  int32_t sectionPointX(int64_t frame) const;
  void paintHoverTarget(const Edit::Scene& scene, int32_t layer);
  void paintFocusTarget(const Edit::Scene& scene, int32_t layer);
  void paintBand();
  Platform::Draw::TextLayout& nameLayout(const std::wstring& text);
  // The object's columns as drawn (at least one pixel wide).
  std::pair<int32_t, int32_t> objectColumns(const Edit::Object& object) const;

  // ---- hover ----
  void releaseHover();
  void updateHover(int32_t x, int32_t y);

  EditComponent& owner_;
  const int32_t sectionSize_;
  const int32_t barTop_;
  const int32_t rowOffset_;
  int32_t rowHeight_ = 1;
  int32_t textTop_ = 0;
  Target hover_;
  Target focus_;
  DragState drag_;
  // The overlay's saved strip: the playback marker's or the guide line's.
  Media::WindowPosition overlayPosition_;
  Media::WindowTemporaryImage overlay_;
  bool overlaySaved_ = false;
  int32_t lastMouseX_ = -1, lastMouseY_ = -1;
  // The names' layouts, kept while the names and the format stay.
  std::unordered_map<std::wstring, std::shared_ptr<Platform::Draw::TextLayout>> names_;
  const Platform::Draw::TextFormat* namesFormat_ = nullptr;
  // Work lists of a row's paint, kept to spare the allocations.
  std::vector<Platform::Draw::Point> markPoints_, wavePoints_;
  std::vector<int32_t> polygonSizes_;
};

}  // namespace Component
