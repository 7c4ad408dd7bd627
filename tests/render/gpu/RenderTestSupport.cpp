#include "tests/render/gpu/RenderTestSupport.h"

#include <cmath>

#include "graphics/BuiltinShaders.h"
#include "graphics/ShaderList.h"

namespace RenderTest {

void OffsetOutput::outputVideo(Effect::EffectContext& context, Media::RenderBuffer& frame,
                               const std::shared_ptr<Media::ResourceBuffer>& picture) {
  note("output");
  if (!picture) return;
  const Effect::OutputView v = getOutputView(context);
  const int32_t left = (static_cast<int32_t>(frame.width) - static_cast<int32_t>(picture->width)) / 2 +
                       static_cast<int32_t>(std::lround(v.x));
  const int32_t top = (static_cast<int32_t>(frame.height) - static_cast<int32_t>(picture->height)) / 2 +
                      static_cast<int32_t>(std::lround(v.y));
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  const int32_t offset[2] = {-left, -top};
  shaders.constant16.set(0, offset);
  shaders.constant16.upload();
  shaders.copyOffset.drawRenderFromResource(frame, *picture, shaders.constant16.buffer.get(),
                                            (*builtins.blends)[0].createResource());
}

std::shared_ptr<Media::ResourceBuffer> ScaleFilter::filterVideo(Effect::EffectContext&,
                                                                std::shared_ptr<Media::ResourceBuffer> picture) {
  note("filter");
  if (consume || !picture) return nullptr;
  auto scaled = std::make_shared<Media::ResourceBuffer>(picture->width, picture->height);
  const Media::BuiltinShaders& builtins = Media::BuiltinShaders::get();
  Shader::ShaderList& shaders = *builtins.shaders;
  shaders.constant16.set(0, factor);
  shaders.constant16.upload();
  shaders.copyAlpha.drawResourceFromResource(*scaled, *picture, shaders.constant16.buffer.get(), nullptr);
  return scaled;
}

void RenderFixture::SetUp() {
  GpuFixture::SetUp();
  worker = std::make_unique<Render::RenderVideoWorker>(Render::RenderVideoWorker::Model{&project, &lock});
}

void RenderFixture::TearDown() {
  worker.reset();
  project.clear();
  GpuFixture::TearDown();
}

Edit::Scene& RenderFixture::makeScene(int32_t id, Pixel background) {
  Edit::Scene& scene = *project.findOrCreateScene(id);
  scene.width = 16;
  scene.height = 8;
  scene.background = background;
  return scene;
}

namespace {

std::shared_ptr<Edit::Object> newObject(int32_t layer, std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                        int32_t start, int32_t end) {
  auto object = std::make_shared<Edit::Object>(nullptr);
  object->start = start;
  object->end = end;
  object->layer = layer;
  object->effects = std::move(effects);
  return object;
}

}  // namespace

std::shared_ptr<Edit::Object> RenderFixture::addObject(Edit::Scene& scene, int32_t layer,
                                                       std::vector<std::shared_ptr<Effect::EffectBase>> effects,
                                                       int32_t start, int32_t end) {
  std::shared_ptr<Edit::Object> object = newObject(layer, std::move(effects), start, end);
  const Effect::EffectBase& first = *object->effects.front();
  object->layerRange = first.kind == Effect::EffectKind::Control || first.name == Effect::EffectName::ObjectComposite;
  return placeObject(scene, object);
}

std::shared_ptr<Edit::Object> RenderFixture::addFrameControl(Edit::Scene& scene, int32_t layer,
                                                             std::vector<std::shared_ptr<Effect::EffectBase>> effects) {
  return placeObject(scene, newObject(layer, std::move(effects), 0, 99));
}

std::shared_ptr<Edit::Object> RenderFixture::placeObject(Edit::Scene& scene,
                                                         const std::shared_ptr<Edit::Object>& object) {
  const int32_t layer = object->layer;
  scene.ensureLayer(layer);
  Edit::LayerEntry& entry = *scene.layers[layer];
  entry.objects.push_back(object);
  entry.orderDirty = true;
  entry.rangesDirty = true;
  scene.relayoutObjects();
  return object;
}

std::shared_ptr<Edit::Object> RenderFixture::addSolid(Edit::Scene& scene, int32_t layer, Pixel color, uint32_t w,
                                                      uint32_t h, int32_t dx, int32_t dy, const std::string& tag) {
  return addObject(
      scene, layer,
      {std::make_shared<SolidInput>(color, w, h, tag, &log), std::make_shared<OffsetOutput>(dx, dy, tag, &log)});
}

void RenderFixture::request(Render::RenderTaskType type, int32_t sceneId, int32_t frame, FrameResult& result) {
  worker->requestRenderingFrame(type, sceneId, frame,
                                [this, &result](int32_t, Media::RenderBuffer& buffer, Anchor::AnchorList& anchors) {
                                  std::vector<Pixel> pixels = readPixels(buffer.texture.get());
                                  std::lock_guard lock(resultMutex);
                                  result.completed = true;
                                  result.pixels = std::move(pixels);
                                  result.width = buffer.width;
                                  result.height = buffer.height;
                                  result.anchors = anchors.items.size();
                                  result.thread = std::this_thread::get_id();
                                });
}

std::thread::id RenderFixture::threadOf(Worker::WorkerThread& thread) {
  std::thread::id id;
  thread.pushTask(-2, [&id] { id = std::this_thread::get_id(); });
  thread.waitTasks();
  return id;
}

void RenderFixture::waitIdle() {
  worker->renderThread().waitTasks();
  worker->objectThread().waitTasks();
}

FrameResult RenderFixture::render(Render::RenderTaskType type, int32_t sceneId, int32_t frame) {
  FrameResult result;
  request(type, sceneId, frame, result);
  waitIdle();
  std::lock_guard guard(resultMutex);
  return result;
}

void RenderFixture::expectPixel(const Pixel& actual, const Pixel& expected, const std::string& where) {
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(actual[c], expected[c], kTolerance) << where << " channel " << c;
  }
}

}  // namespace RenderTest
