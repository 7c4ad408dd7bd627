#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "effect/AnchorList.h"
#include "effect/EffectBase.h"
#include "effect/EffectItemInteger.h"
#include "effect/EffectNames.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "project/EffectLookup.h"
#include "project/ModelLock.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "render/RenderMatrices.h"
#include "render/RenderObject.h"
#include "render/RenderVideoWorker.h"
#include "tests/graphics/gpu/GpuTestSupport.h"

// The harness of the render tests: a scene built in memory from test effects (a solid-colour input,
// an output that composes at an integer offset, filters and controls under the walk's names), a
// video worker over its own project and model lock, and requests whose frame is read back in the
// frame format.
namespace RenderTest {

using GpuTest::Pixel;

// What the effects did, in order, from any thread.
class EventLog {
 public:
  void add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// The common part of the test effects: a name, a tag for the log and the layer-range item.
class TestEffect : public Effect::EffectBase {
 public:
  TestEffect(const wchar_t* name, Effect::EffectKind kind, Effect::EffectMedia media, std::string tag, EventLog* log)
      : EffectBase(name, kind, media, static_cast<Effect::EffectMenuClass>(media)), tag(std::move(tag)), log(log) {}
  std::shared_ptr<Effect::EffectBase> create() const override { return nullptr; }
  Effect::EffectItemInteger& getLayerRange() override { return range; }
  void note(const std::string& what) {
    if (log) log->add(what + ":" + tag);
  }

  Effect::EffectItemInteger range{items, L"range", 0, 0, 1000000};
  std::string tag;
  EventLog* log;
  // Runs in the pre-input slot on the walk's thread.
  std::function<void(Render::RenderObject&)> onPreInput;
};

// A picture of one premultiplied colour.
class SolidInput : public TestEffect {
 public:
  SolidInput(Pixel color, uint32_t width, uint32_t height, std::string tag = {}, EventLog* log = nullptr)
      : TestEffect(L"solid", Effect::EffectKind::Input, Effect::EffectMedia::Video, std::move(tag), log),
        color(color),
        width(width),
        height(height) {}
  void preInputVideo(Effect::EffectContext& context) override {
    if (onPreInput) onPreInput(context.video());
  }
  std::shared_ptr<Media::ResourceBuffer> inputVideo(Effect::EffectContext&) override {
    note("input");
    if (width == 0) return nullptr;
    auto image = std::make_shared<Media::ResourceBuffer>(width, height);
    image->clear(color.data());
    return image;
  }
  Pixel color;
  uint32_t width;
  uint32_t height;
};

// Composes the picture centred at (dx, dy) pixels from the frame's centre, premultiplied over.
class OffsetOutput : public TestEffect {
 public:
  explicit OffsetOutput(int32_t dx = 0, int32_t dy = 0, std::string tag = {}, EventLog* log = nullptr,
                        const wchar_t* name = L"offset")
      : TestEffect(name, Effect::EffectKind::Output, Effect::EffectMedia::Video, std::move(tag), log), dx(dx), dy(dy) {}
  Effect::OutputView getOutputView(Effect::EffectContext& context) override {
    Effect::OutputView v = context.view;
    v.x += static_cast<float>(dx);
    v.y += static_cast<float>(dy);
    v.z += z;
    v.alpha *= alpha;
    if (blend) v.blendMode = blend;
    return v;
  }
  void outputVideo(Effect::EffectContext& context, Media::RenderBuffer& frame,
                   const std::shared_ptr<Media::ResourceBuffer>& picture) override;
  // One handle per drawn object when the request wants handles.
  void outputAnchor(Effect::EffectContext& context, int32_t, int32_t) override {
    Render::RenderObject& c = context.video();
    if (c.anchors) c.anchors->items.emplace_back(7, 0, c.currentObjectShared(), nullptr, 0);
  }

  int32_t dx;
  int32_t dy;
  float z = 0;
  float alpha = 1;
  int32_t blend = 0;
};

// A filter that multiplies the picture by a factor (premultiplied), or consumes it.
class ScaleFilter : public TestEffect {
 public:
  ScaleFilter(float factor, std::string tag = {}, EventLog* log = nullptr)
      : TestEffect(L"scale", Effect::EffectKind::Filter, Effect::EffectMedia::Video, std::move(tag), log),
        factor(factor) {}
  std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext& context,
                                                     std::shared_ptr<Media::ResourceBuffer> picture) override;
  float factor;
  bool consume = false;
};

// A control under any name: logs its slots; with a camera or group name it gives plain matrices.
class FakeControl : public TestEffect, public Render::CameraControlSource, public Render::GroupControlSource {
 public:
  FakeControl(const wchar_t* name, std::string tag, EventLog* log, int32_t layers = 0)
      : TestEffect(name, Effect::EffectKind::Control, Effect::EffectMedia::Video, std::move(tag), log) {
    range.value = layers;
  }
  void preInputVideo(Effect::EffectContext& context) override {
    note("preControl");
    if (onPreInput) onPreInput(context.video());
  }
  void controlVideo(Effect::EffectContext& context) override {
    note(context.video().firstCamera ? "control" : "control(later)");
    if (onControl) onControl(context.video());
  }
  System::Matrix4 getViewProjection(const Render::RenderObject& context) const override {
    return Render::RenderObject::getViewMatrix(0, 0, static_cast<uint32_t>(context.scene->width),
                                               static_cast<uint32_t>(context.scene->height));
  }
  System::Vector4 getReferencePoint(const Render::RenderObject&) const override { return {0, 0, 0, 1}; }
  System::Matrix4 getWorldMatrix(const Render::RenderObject&) const override {
    return Render::Matrices::translation(wx, wy, 0);
  }
  System::Matrix4 getViewMatrix(const Render::RenderObject& context) const override {
    return Render::RenderObject::getViewMatrix(0, 0, static_cast<uint32_t>(context.scene->width),
                                               static_cast<uint32_t>(context.scene->height));
  }
  int32_t getParentLayer() const override { return parentLayer; }
  void setParentLayer(int32_t layer) override { parentLayer = layer; }

  float wx = 0;
  float wy = 0;
  int32_t parentLayer = -1;
  // Runs in the control slot on the object thread.
  std::function<void(Render::RenderObject&)> onControl;
};

// What one request gave its completion.
struct FrameResult {
  bool completed = false;
  std::vector<Pixel> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  size_t anchors = 0;
  std::thread::id thread;  // where the completion ran
  Pixel at(uint32_t x, uint32_t y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// Frames of 16 x 8 pixels in the frame format.
class RenderFixture : public GpuTest::GpuFixture {
 protected:
  static constexpr float kTolerance = 1.0f / 1024;

  void SetUp() override;
  void TearDown() override;

  // A scene of the project, 16 x 8, transparent unless given.
  Edit::Scene& makeScene(int32_t id, Pixel background = {0, 0, 0, 0});
  // An object on the layer with the chain; an object whose first effect is a control or the object
  // composite acts on the layers below it.
  std::shared_ptr<Edit::Object> addObject(Edit::Scene& scene, int32_t layer,
                                          std::vector<std::shared_ptr<Effect::EffectBase>> effects, int32_t start = 0,
                                          int32_t end = 99);
  // The same for a control that acts on the frame composed so far, without a layer range.
  std::shared_ptr<Edit::Object> addFrameControl(Edit::Scene& scene, int32_t layer,
                                                std::vector<std::shared_ptr<Effect::EffectBase>> effects);
  // A solid input of the colour over the whole frame, composed by an offset output.
  std::shared_ptr<Edit::Object> addSolid(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t w = 16,
                                         uint32_t h = 8, int32_t dx = 0, int32_t dy = 0, const std::string& tag = {});
  // Requests a frame and waits for its completion; without one, for the render thread to go idle.
  FrameResult render(Render::RenderTaskType type, int32_t sceneId, int32_t frame = 0);
  // Queues a request whose completion records into the result (read it after waitIdle).
  void request(Render::RenderTaskType type, int32_t sceneId, int32_t frame, FrameResult& result);
  void waitIdle();
  // The id of the thread that runs the tasks of the worker thread.
  static std::thread::id threadOf(Worker::WorkerThread& thread);
  static void expectPixel(const Pixel& actual, const Pixel& expected, const std::string& where);
  // Puts the object on its layer and lays the scene out.
  std::shared_ptr<Edit::Object> placeObject(Edit::Scene& scene, const std::shared_ptr<Edit::Object>& object);

  Edit::Project project;
  Edit::ModelLock lock;
  EventLog log;
  std::unique_ptr<Render::RenderVideoWorker> worker;
  std::mutex resultMutex;
};

// The registry the project reader asks while a test installs it: the effects a test's project
// files name, found by name among the prototypes added, with the standard output for every input.
class PrototypeLookup : public Edit::EffectLookup {
 public:
  // Makes the prototype's shared resource and adds it.
  void add(const std::shared_ptr<Effect::EffectBase>& prototype) {
    prototype->createResource();
    prototypes.push_back(prototype);
  }
  const Effect::EffectBase& findEffect(const std::wstring& name) override {
    for (const auto& prototype : prototypes) {
      if (name == prototype->name) return *prototype;
    }
    throw std::runtime_error("not found effect.");
  }
  const Effect::EffectBase& getOutputEffect(const Effect::EffectBase&) override { return findEffect(L"標準描画"); }
  const Effect::EffectBase* getRequiredInput(const Effect::EffectBase&) override { return nullptr; }
  const Effect::EffectBase* getDefaultOutput(const Effect::EffectBase&) override { return nullptr; }
  void applyDefaultValues(const Effect::EffectBase&, Effect::EffectBase&) override {}
  void copyItemData(Effect::EffectBase&, const Effect::EffectBase&) override {}

  std::vector<std::shared_ptr<Effect::EffectBase>> prototypes;
};

// The harness with the 2D drawing service and the graphics resource registry that the built-in
// objects draw with.
class DrawingRenderFixture : public RenderFixture {
 protected:
  void SetUp() override {
    direct2D = std::make_unique<System::Singleton<Media::Direct2DService>>();
    RenderFixture::SetUp();
    registry = std::make_unique<System::Singleton<Media::GraphicsResourceRegistry>>();
  }
  // The registry's GPU objects go before the device, the worker that draws with them first.
  void TearDown() override {
    worker.reset();
    project.clear();
    registry.reset();
    RenderFixture::TearDown();
    direct2D.reset();
  }

  // Scene 1 at 160 x 90 and its frame 0 rendered once.
  Edit::Scene& scene160() {
    Edit::Scene& scene = makeScene(1);
    scene.width = 160;
    scene.height = 90;
    return scene;
  }
  FrameResult frame() { return render(Render::RenderTaskType::OneOff, 1, 0); }

  std::unique_ptr<System::Singleton<Media::Direct2DService>> direct2D;
  std::unique_ptr<System::Singleton<Media::GraphicsResourceRegistry>> registry;
};

}  // namespace RenderTest
