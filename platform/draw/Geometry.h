#pragma once

#include <cstdint>
#include <vector>

#include "platform/draw/DrawStatus.h"
#include "platform/draw/DrawTypes.h"

struct _cairo;

namespace Platform::Draw {

struct ArcSegment {
  Point point;              // the end of the arc
  Size size;                // the x and y radii
  float rotationAngle = 0;  // degrees, clockwise
  SweepDirection sweepDirection = SweepDirection::Clockwise;
  ArcSize arcSize = ArcSize::Small;
};

// A path of figures made of lines, arcs and Bézier curves, written once through its sink and then
// drawn any number of times. Arcs and quadratic curves are stored as cubic curves.
// Written by one thread; once closed it may be read by several.
class PathGeometry {
 public:
  class Sink {
   public:
    void setFillMode(FillMode mode);
    void beginFigure(const Point& start, FigureBegin begin);
    void addLine(const Point& p);
    void addBezier(const Point& control1, const Point& control2, const Point& end);
    void addQuadraticBezier(const Point& control, const Point& end);
    void addArc(const ArcSegment& arc);
    void endFigure(FigureEnd end);
    // Finishes the path. A figure still open, a segment outside a figure or a second close is
    // kWrongState; the path is not usable then.
    Status close();

   private:
    friend class PathGeometry;
    explicit Sink(PathGeometry& path) : path_(path) {}
    PathGeometry& path_;
  };

  PathGeometry() : sink_(*this) {}
  PathGeometry(const PathGeometry&) = delete;
  PathGeometry& operator=(const PathGeometry&) = delete;

  // The sink that writes this path; null once the path was opened before.
  Sink* open();
  bool isClosed() const { return state_ == State::Closed; }
  FillMode fillMode() const { return fillMode_; }
  int32_t figureCount() const { return figureCount_; }
  // The smallest rectangle holding every point of the filled area (curves included exactly);
  // an empty path gives an empty rectangle at (0, 0).
  Rect getBounds() const;

  // Appends the path to a cairo context moved by offset; hollow figures are left out when filling
  // (layer internal).
  void appendTo(_cairo* context, const Point& offset, bool forFill) const;

 private:
  enum class State { New, Open, Closed, Failed };
  enum class Kind : uint8_t { Move, Line, Cubic, Close };
  struct Element {
    Kind kind;
    bool hollow;  // belongs to a hollow figure
    Point p[3];
  };

  void fail() { state_ = State::Failed; }
  bool inFigure() const { return state_ == State::Open && figureOpen_; }
  void push(Kind kind, const Point& a, const Point& b = {}, const Point& c = {});

  Sink sink_;
  State state_ = State::New;
  FillMode fillMode_ = FillMode::Alternate;
  bool figureOpen_ = false;
  bool figureHollow_ = false;
  int32_t figureCount_ = 0;
  Point current_;
  std::vector<Element> elements_;
};

}  // namespace Platform::Draw
