#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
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
}  // namespace Edit
namespace Window {
class PopupMenu;
}

namespace Component {

class EditComponent;

// What an object shows as its name: its own, else its (for a filter object, second) effect's.
std::wstring objectDisplayText(const Edit::Object& object);
// A length in seconds as "[-]mm:ss.cc".
std::wstring formatObjectLength(double seconds);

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
  // The area after the view scrolled along the frames alone. When the step is a whole number of
  // pixels and the pixels still show the last paint, they are moved in the back buffer and only
  // the columns the step uncovers or changes are painted (true); otherwise all of it (false).
  bool paintScrolled();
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
  void onDragMove(int32_t x, int32_t y) override;
  void onDragInterrupted() override;
  bool onDragKey(uint32_t virtualKey) override;
  void onKeyHoldEnd() override;
  void onLeftDown(int32_t x, int32_t y) override;
  void onRightDown(int32_t x, int32_t y) override;
  void onMouseLeave() override;
  void onPressCancelled() override;
  void onContextMenu(int32_t x, int32_t y) override;
  void onWheel(int32_t x, int32_t y, int32_t delta) override;
  bool onDragOver(int32_t x, int32_t y, Window::DropRequest& request) override;
  bool onDrop(int32_t x, int32_t y, Window::DropRequest& request) override;
  void onDragLeave() override;
  void onHover() override;
  // The hint of the hovered object: its definition, name, start and length; empty without one.
  std::wstring hoverText() const;

  // Takes over the press the other control holds, at the same screen point in this area's
  // coordinates (above the first row y is negative, left of it x is).
  void takePress(Window::WindowMouse& from, int32_t x, int32_t y, bool rightButton);
  void takeWheel(Window::WindowMouse& from, int32_t x, int32_t y, int32_t delta);

  // ---- selection commands (also the Edit menu's) ----
  void selectAllObjects();
  void selectObjectsStartingAfterCursor();
  void selectObjectsEndingBeforeCursor();
  void selectObjectsAtCursor();

  // ---- editing steps of a drag ----
  // The selection moved as one block by up to dy layers and dx frames (collisions slide it, or take
  // back layer steps); the steps applied, (0, 0) when refused.
  std::pair<int32_t, int32_t> moveSelection(int32_t dy, int32_t dx);
  // One step of an edge or point drag; returns the step applied.
  int32_t moveStartEdges(int32_t d);
  int32_t moveEndEdges(int32_t d);
  int32_t moveObjectSectionFrame(int32_t d);
  // The nearest boundary (tempo line, cursor) of frame f within |d|: d becomes the offset to it.
  // False, d untouched, when there is none.
  bool snapFrame(int32_t f, int32_t& d, bool skipSelected, bool useTempo, bool useCursor) const;
  // The snapping radius in frames at the current zoom (8 pixels).
  int32_t snapRadius() const;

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
  struct Neighbours {
    const Edit::Object* before = nullptr;  // the object before on the layer
    const Edit::Object* after = nullptr;
  };
  struct DragState {
    int32_t mode = None;
    int32_t beginLayer = 0, beginFrame = 0;  // the view's first layer and frame at the press
    int32_t pressX = 0, pressY = 0;
    int32_t pressLayer = 0, pressFrame = 0;      // under the pointer at the press
    int32_t movedLayers = 0, movedFrames = 0;    // what moveSelection applied since the press
    int32_t appliedLayer = 0, appliedFrame = 0;  // moved along with every applied step
    int32_t beginZoom = 0, beginRowHeight = 0;
    int32_t lowLayer = 0, highLayer = 0, earliestStart = 0, latestEnd = 0;
    std::unordered_map<int32_t, LayerBounds> sourceLayers;
    std::vector<int32_t> edgeFrames;  // each selected object's start or end at the press
    std::vector<int32_t> sections;    // each selected object's dragged point
    bool pressedRightOfPoint = false;
    bool undoGroup = false;
    bool moved = false;  // a step or a key changed something
    int32_t bandLeft = 0, bandTop = 0, bandRight = 0, bandBottom = 0;
    int32_t bandX = 0, bandY = 0, bandWidth = 0, bandHeight = 0;
  };

  // An object as its row draws it: its columns after the running free column.
  struct Placement {
    const Edit::Object* object = nullptr;  // compared only: the object may be gone since
    int32_t start = 0, end = 0;
    int32_t left = 0, right = 0;
  };
  // What the area's pixels show: the view of the last paint and each row's placements.
  struct ShownView {
    bool valid = false;
    const void* surface = nullptr;
    const Edit::Scene* scene = nullptr;
    int32_t firstFrame = 0, firstLayer = 0, zoom = 0, visibleFrames = 0, rowHeight = 0;
    Window::MouseRect control, visible;
    std::vector<std::vector<Placement>> rows;
  };

  const Edit::Scene* currentScene() const;
  Edit::Scene* currentScene();
  int32_t xOf(int64_t frame) const;
  int64_t frameAt(int32_t x) const;
  int32_t layerAt(int32_t y) const;

  // The objects a row draws, in order, with their columns.
  void placeRow(const Edit::Scene& scene, int32_t layer, std::vector<Placement>& plan) const;
  // The columns [from, to) of a row in control coordinates, inside an open paint scope.
  void paintRow(const Edit::Scene& scene, int32_t layer, int32_t top, const std::vector<Placement>& plan, int32_t from,
                int32_t to);
  void paintObject(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, bool hiddenLayer,
                   int32_t left, int32_t right, int32_t from, int32_t to);
  // The object's waveform between its columns, cut to [from, to); false when it has none to show.
  bool paintWaveform(const Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object, int32_t left, int32_t right,
                     int32_t from, int32_t to, bool nameHidden);
  // Records the view the area is painted for (except the rows' placements).
  void noteShownView(const Edit::Scene& scene);
  // Whether the pixels show this view, the first frame aside.
  bool showsViewOf(const Edit::Scene& scene) const;
  // The columns of a row a scroll by dx pixels leaves wrong, from the old and the new placements.
  void collectScrollSpans(const std::vector<Placement>& before, const std::vector<Placement>& after, int32_t dx);
  void paintTempoGrid(const Edit::Scene& scene, int32_t rowBottom);
  // The corners of a section mark at x cut to the object's columns.
  void appendSectionMark(std::vector<Platform::Draw::Point>& points, int32_t x, int32_t left, int32_t right) const;
  int32_t sectionPointX(int64_t frame) const;
  void paintHoverTarget(const Edit::Scene& scene, int32_t layer);
  void paintFocusTarget(const Edit::Scene& scene, int32_t layer);
  void paintBand();
  // A name's layout and its glyphs' coverage, kept while the names and the format stay.
  struct Name {
    std::shared_ptr<Platform::Draw::TextLayout> layout;
    std::shared_ptr<Platform::Draw::CoverageMask> glyphs;
  };
  const Name& name(const std::wstring& text);
  // The coverage of a section mark whose corners lie from `left` to `right` of its point's column.
  const Platform::Draw::CoverageMask& sectionMark(int32_t left, int32_t right);
  // The object's columns as drawn (at least one pixel wide).
  std::pair<int32_t, int32_t> objectColumns(const Edit::Object& object) const;

  // ---- the context menus ----
  // Where the object menu was opened: the object under the pointer (null with Ctrl), the layer and
  // frame (snapped), the frame a split or a new point takes and the point under the pointer (-1).
  struct MenuPlace {
    std::shared_ptr<Edit::Object> target;
    int32_t layer, frame, split, point;
  };
  void buildAreaMenu(Window::PopupMenu& menu, const Edit::Scene& s, int32_t layer, int32_t frame, bool ctrl);
  void buildObjectMenu(Window::PopupMenu& menu, const Edit::Scene& s, const MenuPlace& at);

  // ---- hover ----
  // The frame a drop or a menu at x acts on, snapped.
  int32_t dropFrame(int32_t x) const;
  void releaseHover();
  void updateHover(int32_t x, int32_t y);

  // ---- presses ----
  void beginDrag(int32_t mode, int32_t x, int32_t y);
  void beginObjectDrag(int32_t mode, int32_t x, int32_t y);
  void computeBounds();
  void prepareEdgeDrag(const std::shared_ptr<Edit::Object>& object, bool startEdge);
  void prepareSectionDrag(const std::shared_ptr<Edit::Object>& object, int32_t point);
  void endPress(bool endSelection);
  void finishDrag();
  void snapDragDelta(int32_t& step) const;
  void moveCursorTo(int32_t x, int32_t layer);
  void dragMove(int32_t x, int32_t y);
  // The steps of dragMove: the selection, the frame cursor and the band.
  void dragObjects(int32_t x, int32_t y, int32_t frameUnder);
  void dragFrameCursor(int32_t x, int32_t frameUnder);
  void dragBand(int32_t x, int32_t y);
  void autoScrollLayers(int32_t x, int32_t y);
  void selectInBand();
  void showDragTimeTip();
  bool keyDown(uint32_t key) const;
  void notifySelection();
  void holdCtrl();
  void selectObjectsWhere(const std::function<bool(const Edit::Object&)>& take);

  // ---- editing ----
  Neighbours neighboursOf(const Edit::Object& object) const;
  int32_t startClamp(const Edit::Object& object, int32_t d) const;
  int32_t endClamp(const Edit::Object& object, int32_t d) const;
  // One step of the start edges (startEdge) or the end edges, the first selected object the
  // reference; the neighbours marked to follow move their facing edge along.
  int32_t moveEdges(bool startEdge, int32_t d);
  void moveLayerObjectSectionFrame(const Edit::Object& object, bool shift, int32_t k, int32_t& d) const;
  // The first unselected object a block at these offsets from the press would overlap on the
  // source layer's target, with the source layer's bounds; null when it fits.
  const Edit::Object* findCollision(int32_t layerOffset, int64_t frameOffset, LayerBounds& bounds) const;
  bool findFreeOffset(int32_t layerOffset, int64_t total, int64_t& result) const;
  void markMoved(const Edit::Object& object);
  // The rows after an edit: one layer, or all of them with the scroll ranges.
  void refreshAfterEdit(int32_t layer);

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
  // The drop frame while files that make objects are held over the area: a repaint meanwhile
  // draws its guide line again, since the next drag position may be long in coming.
  std::optional<int32_t> dropGuide_;
  int32_t lastMouseX_ = -1, lastMouseY_ = -1;
  std::unordered_map<std::wstring, Name> names_;
  std::map<std::pair<int32_t, int32_t>, std::shared_ptr<Platform::Draw::CoverageMask>> sectionMarks_;
  const Platform::Draw::TextFormat* namesFormat_ = nullptr;
  // Work lists of a row's paint, kept to spare the allocations.
  std::vector<Platform::Draw::PixelArea> waveBoxes_;
  ShownView shown_;
  std::vector<Placement> plan_;
  std::vector<std::pair<int32_t, int32_t>> spans_;
};

}  // namespace Component
