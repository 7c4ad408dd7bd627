#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/Geometry.h"

namespace Resource {

// Where a path command writes: the sink and the mapping of shape units to pixels,
// (px, py) -> (px * sx + originX, py * sy + originY), computed in double precision.
struct PathMapping {
  Platform::Draw::PathGeometry::Sink* sink;
  double originX, originY, sx, sy;

  Platform::Draw::Point map(float px, float py) const {
    return {static_cast<float>(px * sx + originX), static_cast<float>(py * sy + originY)};
  }
};

class PathCommand {
 public:
  virtual ~PathCommand() = default;
  virtual void apply(const PathMapping& mapping) const = 0;
};

class PathCommandMoveTo final : public PathCommand {
 public:
  PathCommandMoveTo(float x, float y) : x(x), y(y) {}
  void apply(const PathMapping& m) const override;
  float x, y;
};

class PathCommandLineTo final : public PathCommand {
 public:
  PathCommandLineTo(float x, float y) : x(x), y(y) {}
  void apply(const PathMapping& m) const override;
  float x, y;
};

class PathCommandArcTo final : public PathCommand {
 public:
  PathCommandArcTo(float endX, float endY, float radiusX, float radiusY, float angle, uint8_t largeArc)
      : endX(endX), endY(endY), radiusX(radiusX), radiusY(radiusY), angle(angle), largeArc(largeArc) {}
  void apply(const PathMapping& m) const override;
  float endX, endY, radiusX, radiusY;
  float angle;  // degrees
  uint8_t largeArc;
  uint8_t clockwise = 1;
};

class PathCommandBezier2To final : public PathCommand {
 public:
  PathCommandBezier2To(float endX, float endY, float controlX, float controlY)
      : endX(endX), endY(endY), controlX(controlX), controlY(controlY) {}
  void apply(const PathMapping& m) const override;
  float endX, endY, controlX, controlY;
};

class PathCommandClosePath final : public PathCommand {
 public:
  void apply(const PathMapping& m) const override;
};

// A vector shape in its own units: the box (offset, scale) that is fitted to the requested
// rectangle, the ratio below which outlines stay outlines, and its commands.
class PathData {
 public:
  // A closed path of the shape with its box exactly on (x, y, width, height).
  std::shared_ptr<Platform::Draw::PathGeometry> createPathGeometry(float x, float y, float width, float height) const;

  void moveTo(float x, float y) { commands.push_back(std::make_unique<PathCommandMoveTo>(x, y)); }
  void lineTo(float x, float y) { commands.push_back(std::make_unique<PathCommandLineTo>(x, y)); }
  void arcTo(float x, float y, float rx, float ry, float angle, bool large) {
    commands.push_back(std::make_unique<PathCommandArcTo>(x, y, rx, ry, angle, large ? 1 : 0));
  }
  void bezier2To(float x, float y, float cx, float cy) {
    commands.push_back(std::make_unique<PathCommandBezier2To>(x, y, cx, cy));
  }
  void closePath() { commands.push_back(std::make_unique<PathCommandClosePath>()); }

  float offsetX = 0, offsetY = 0;
  float scaleX = 1, scaleY = 1;
  // A figure of width w and height h is outlined while twice the line width is below
  // lineScale * min(w, h); 0: always filled.
  float lineScale = 0;
  std::vector<std::unique_ptr<PathCommand>> commands;
};

// The eight built-in shapes, owned by the graphics resource registry and only read after they are
// built.
class BuiltinShapes {
 public:
  enum Index { Circle, Square, Triangle, Pentagon, Hexagon, Star, Heart, Diamond, Count };
  BuiltinShapes();
  const PathData& operator[](Index index) const { return shapes_[index]; }

 private:
  std::array<PathData, Count> shapes_;
};

}  // namespace Resource
