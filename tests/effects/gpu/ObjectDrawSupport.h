#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effects/objects/OutputShaderEffect.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderObject.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

// Drawing of output effects outside the scene walk: a scene and an object whose chain is a
// stand-in input and the output under test, a render context as the walk builds it, and a frame
// read back as pixels.
namespace ObjectDraw {

using GpuTest::Pixel;

// An input that the walk never runs here: it only gives the object its first effect.
class NoInput final : public Effect::EffectBase {
 public:
  NoInput()
      : EffectBase(L"input", Effect::EffectKind::Input, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<NoInput>(); }
};

// An output whose view is the context's with a given blend mode, unclamped, and that draws
// through the chosen path of the engine.
class ProbeOutput final : public Effect::EffectBase, public Effect::OutputShaderEffect {
 public:
  enum class Path { Object, Direct };
  ProbeOutput()
      : EffectBase(L"probe", Effect::EffectKind::Output, Effect::EffectMedia::Video, Effect::EffectMenuClass::Video) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return std::make_shared<ProbeOutput>(); }
  Effect::OutputView getOutputView(Effect::EffectContext& context) override {
    Effect::OutputView v = context.view;
    v.blendMode = blend;
    v.alpha *= alpha;
    return v;
  }
  void outputVideo(Effect::EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override {
    if (path == Path::Object) {
      drawObject(context.video(), frame, picture);
    } else {
      drawObjectDirect(context.video(), frame, *picture);
    }
  }
  using OutputShaderEffect::drawObjectOffscreen;
  using OutputShaderEffect::drawObjectToBuffer;
  using OutputShaderEffect::drawObjectToRender;

  Path path = Path::Object;
  int32_t blend = 0;
  float alpha = 1;
};

class ObjectDrawFixture : public GpuTest::GpuFixture {
 protected:
  static constexpr float kTolerance = 1.0f / 1024;

  void TearDown() override {
    object.reset();
    scene.reset();
    frame.reset();
    GpuFixture::TearDown();
  }

  // A scene of that size with one object from frame start to end whose chain ends in the output.
  void makeObject(std::shared_ptr<Effect::EffectBase> output, int32_t width = 1920, int32_t height = 1080,
                  int32_t start = 0, int32_t end = 99, int32_t layer = 0) {
    scene = std::make_unique<Edit::Scene>(0, 0);
    scene->width = width;
    scene->height = height;
    object = std::make_shared<Edit::Object>(nullptr);
    object->start = start;
    object->end = end;
    object->layer = layer;
    object->effects = {std::make_shared<NoInput>(), std::move(output)};
    frame = std::make_unique<Media::RenderBuffer>();
    frame->createTexture2D(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    clearFrame({0, 0, 0, 0});
  }

  // The context the walk gives the object at the frame (the time at the frame unless given).
  Render::RenderObject contextAt(int32_t atFrame, double time = -1) {
    Render::RenderObject c;
    c.scene = scene.get();
    c.layer = object->layer;
    c.frame = atFrame;
    c.time = time < 0 ? atFrame : time;
    c.view.target = frame.get();
    c.setCurrentObject(object);
    return c;
  }

  void clearFrame(const Pixel& color) {
    context().clearRenderTargetView(frame->createRenderTargetView(), color.data());
  }

  // Runs the object's output on the frame with the picture.
  void output(Render::RenderObject& c, const std::shared_ptr<Media::ResourceBuffer>& picture) {
    object->effects[1]->outputVideo(c, *frame, picture);
  }

  std::vector<Pixel> pixels() { return readPixels(frame->texture.get()); }
  Pixel at(const std::vector<Pixel>& p, uint32_t x, uint32_t y) const { return p.at(size_t{y} * frame->width + x); }

  // The bounding box of the pixels with any alpha; empty (right < left) when there are none.
  struct Box {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
  };
  Box coverage(const std::vector<Pixel>& p) const {
    Box b{static_cast<int32_t>(frame->width), static_cast<int32_t>(frame->height), -1, -1};
    for (uint32_t y = 0; y < frame->height; ++y) {
      for (uint32_t x = 0; x < frame->width; ++x) {
        if (at(p, x, y)[3] == 0) continue;
        b.left = std::min(b.left, static_cast<int32_t>(x));
        b.top = std::min(b.top, static_cast<int32_t>(y));
        b.right = std::max(b.right, static_cast<int32_t>(x));
        b.bottom = std::max(b.bottom, static_cast<int32_t>(y));
      }
    }
    return b;
  }

  // What "exact" allows here: one unit in the last place of a half float (the device's float to
  // half conversion truncates), and a few millionths around zero.
  static float halfUlp(float value) {
    const float a = std::abs(value);
    if (a < 1.0f / 16384) return 1.0f / 1048576;
    return std::ldexp(1.0f, std::ilogb(a) - 10);
  }
  static void expectExact(const Pixel& actual, const Pixel& expected, const std::string& where) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], halfUlp(expected[i])) << where << " channel " << i;
  }

  static void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& where,
                          float tolerance = kTolerance) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(actual[i], expected[i], tolerance)
          << where << " channel " << i << ": (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", "
          << actual[3] << ") expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
          << expected[3] << ")";
    }
  }

  std::unique_ptr<Edit::Scene> scene;
  std::shared_ptr<Edit::Object> object;
  std::unique_ptr<Media::RenderBuffer> frame;  // made with the scene
};

}  // namespace ObjectDraw
