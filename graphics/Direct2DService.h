#pragma once

#include <memory>

#include "graphics/FontManager.h"
#include "platform/draw/GraphicsFactory.h"
#include "platform/draw/TextFactory.h"

namespace Media {

class D2DImageFactory;

// The process-wide 2D drawing and text factories and the font manager. Created at start-up after
// the image service and before the Direct3D service; reached through Direct2DService::Get().
// The factories may be used from any thread; drawing into shared GPU images takes the factory's
// lock (factory->enter() / leave()).
class Direct2DService {
 public:
  Direct2DService();
  // With a given text factory (tests, and hosts with fonts of their own).
  explicit Direct2DService(std::unique_ptr<Platform::Draw::TextFactory> textFactory);
  ~Direct2DService();
  Direct2DService(const Direct2DService&) = delete;
  Direct2DService& operator=(const Direct2DService&) = delete;

  static Direct2DService& Get();

  FontManager fontManager;
  std::unique_ptr<Platform::Draw::GraphicsFactory> factory;
  std::unique_ptr<Platform::Draw::TextFactory> writeFactory;
  // Where figure and SVG drawings get their GPU images from; set by the Direct3D service.
  D2DImageFactory* imageFactory = nullptr;
};

// A base of everything that draws: it holds the service.
class Direct2DInstance {
 public:
  Direct2DInstance() : Direct2D(Direct2DService::Get()) {}
  explicit Direct2DInstance(Direct2DService& service) : Direct2D(service) {}

  Direct2DService& Direct2D;
};

}  // namespace Media
