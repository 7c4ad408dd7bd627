// The processing calls of a filter plug-in's effect and the host functions the plug-in calls
// during them. The host functions take no handle: they act on the running call of their thread.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "graphics/AudioBuffer.h"
#include "graphics/Direct3DService.h"
#include "graphics/GpuCall.h"
#include "graphics/RenderBuffer.h"
#include "graphics/ResourceBuffer.h"
#include "plugin/FilterPlugin.h"
#include "plugin/FilterPluginEffect.h"
#include "plugin/FilterPluginImage.h"
#include "plugin/PluginGuard.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "render/RenderAudioWorker.h"

namespace Plugin {

namespace {

namespace Gpu = Platform::Gpu;

constexpr const char* kTexturePlace = "Plugin::FilterPluginEffect::getImageTexture2D";

// One running video call: the records handed to the plug-in and the current image.
struct VideoCall {
  VideoCall() = default;
  // A copy would carry the external flag along, and both destructors would end the same access.
  VideoCall(const VideoCall&) = delete;
  VideoCall& operator=(const VideoCall&) = delete;
  // An image still handed out is given back to the host.
  ~VideoCall() { endExternal(); }

  // Takes a handed-out texture back for the host. The flag turns a repeated call into a no-op, so
  // the host functions, runVideo and the destructor call it without knowing whether anything is
  // out.
  void endExternal() {
    if (!external) return;
    Media::Direct3DService& direct3D = Media::Direct3DService::Get();
    direct3D.context->endExternalAccess();
    direct3D.clearBoundStates();
    external = false;
  }

  FILTER_PROC_VIDEO proc{};
  SCENE_INFO scene{};
  OBJECT_INFO object{};
  // Null for an input effect until setImageData makes one. For a filter it starts as the caller's
  // picture itself, not a copy.
  std::shared_ptr<Media::ResourceBuffer> image;
  Effect::EffectContext* context = nullptr;
  // Stored in the call because handOut returns its address to the plug-in; a second hand-out
  // overwrites it.
  GPU_IMAGE_INFO gpu{};
  bool external = false;    // the device's lock is held for the plug-in
  bool emptyImage = false;  // set_image_data was given a size without pixels
  int32_t emptyWidth = 0;
  int32_t emptyHeight = 0;
};

// Runs one processing call of the plug-in. A plug-in that faults (or throws, or whose host call
// failed) must not end the program from the render thread: the guard has logged the error, the
// first one of each plug-in is shown to the user, and the call counts as failed, as when the
// plug-in returns false.
template <typename Call>
bool runProcessing(FilterPlugin& plugin, Call&& call, const char* callText, const char* place) {
  try {
    return callPluginGuarded(std::forward<Call>(call), callText, place, plugin.information);
  } catch (const std::exception& e) {
    // exchange returns the old value, so even when calls fail at the same time exactly one of them
    // sees false and shows its error.
    if (!plugin.faultShown.exchange(true)) Dialog::postException(e);
    return false;
  }
}

// One running audio call.
struct AudioCall {
  FILTER_PROC_AUDIO proc{};
  SCENE_INFO scene{};
  OBJECT_INFO object{};
  std::shared_ptr<Media::AudioBuffer> sound;
  // Length of the sound that currentSound makes when none was passed in; stays 0 when the context
  // is not an audio render.
  int32_t contextSamples = 0;
};

// Null outside a processing call, which makes the host functions return without effect. Being per
// thread, they are also null on a thread the plug-in starts itself, so host functions work only on
// the thread that entered the call.
thread_local VideoCall* tVideo = nullptr;
thread_local AudioCall* tAudio = nullptr;

template <typename Call>
class CurrentCall {
 public:
  // Puts call into the slot and remembers what was there, so the destructor restores an outer call
  // on the same thread, also when an exception passes through.
  CurrentCall(Call*& slot, Call& call) : slot_(slot), previous_(slot) { slot = &call; }
  ~CurrentCall() { slot_ = previous_; }
  CurrentCall(const CurrentCall&) = delete;
  CurrentCall& operator=(const CurrentCall&) = delete;

 private:
  Call*& slot_;
  Call* previous_;
};

void fillScene(SCENE_INFO& info, const Edit::Scene* scene) {
  // Without a scene the record keeps its zeros.
  if (!scene) return;
  info.width = scene->width;
  info.height = scene->height;
  info.rate = scene->videoRate;
  info.scale = scene->videoScale;
  info.sample_rate = scene->audioRate;
}

// Fills the timing as the plug-in sees it, relative to the object's first frame. With an object
// from frame 10 to 39, the context at frame and time 15 and a scene of 30/1, frame is 5,
// frame_total is 30 because the end frame counts, time is 5/30 s and time_total is 1 s.
void fillObject(OBJECT_INFO& info, const Effect::EffectContext& context, int64_t effectId) {
  info.effect_id = effectId;
  info.flag = context.singleObject ? 1 : 0;
  const Effect::TimelineObject* object = context.object.get();
  const Edit::Scene* scene = context.scene;
  // The effect id and flag above are given in any case; the rest needs an object and a scene, and
  // a rate of 0 would divide by zero below.
  if (!object || !scene || scene->videoRate == 0) return;
  if (const auto* model = dynamic_cast<const Edit::Object*>(object)) info.id = static_cast<int64_t>(model->serial);
  const double secondsPerFrame = static_cast<double>(scene->videoScale) / scene->videoRate;
  info.frame = context.frame - object->start;
  info.frame_total = object->end - object->start + 1;
  info.time = (context.time - object->start) * secondsPerFrame;
  info.time_total = info.frame_total * secondsPerFrame;
}

// The first sample of a scene frame at the audio rate, halves away from zero.
int64_t sampleOfFrame(int64_t frame, const Edit::Scene& scene) {
  // The product is formed in double, so a late frame cannot overflow an integer. At 44100 Hz and
  // 30000/1001, frame 1 starts at 1471.47, rounded to 1471, and frame 2 at 2942.94, rounded to
  // 2943, so neighbouring frames can differ by one sample in length.
  return std::llround(static_cast<double>(scene.audioRate) * static_cast<double>(frame) * scene.videoScale /
                      scene.videoRate);
}

// ---- video host functions ----

void getImageData(void* rows) {
  hostCall([rows] {
    VideoCall* call = tVideo;
    if (!call || !call->image || !rows) return;
    // The host must own the texture again before it reads it. This ends the access behind a
    // GPU_IMAGE_INFO the plug-in got earlier in the call.
    call->endExternal();
    readStraightRows(*call->image, rows);
  });
}

void setImageData(const void* rows, int32_t width, int32_t height) {
  hostCall([rows, width, height] {
    VideoCall* call = tVideo;
    if (!call) return;
    call->endExternal();
    if (width <= 0 || height <= 0) {
      // No texture can hold such an image: the call fails once the plug-in returns.
      call->emptyImage = true;
      call->emptyWidth = width;
      call->emptyHeight = height;
      return;
    }
    const auto w = static_cast<uint32_t>(std::min<int32_t>(width, Media::ResourceBuffer::kMaxSize));
    const auto h = static_cast<uint32_t>(std::min<int32_t>(height, Media::ResourceBuffer::kMaxSize));
    // An image of the same size is overwritten in place, which for a filter is the caller's own
    // picture. Another size gets a new buffer, and the object record follows so that the plug-in
    // reads the new size.
    if (!call->image || call->image->width != w || call->image->height != h) {
      call->image = std::make_shared<Media::ResourceBuffer>(w, h);
      if (w && h) {
        const float transparent[4] = {0, 0, 0, 0};
        call->image->clear(transparent);
      }
      call->object.width = static_cast<int32_t>(w);
      call->object.height = static_cast<int32_t>(h);
    }
    // Null rows are allowed: after a change of size they leave a transparent image, at an
    // unchanged size they leave the pixels as they were.
    if (rows) writeStraightRows(*call->image, rows);
  });
}

// Gives the plug-in the device's handles of a texture until its call returns.
GPU_IMAGE_INFO* handOut(VideoCall& call, Gpu::ShaderResourceView* view) {
  Media::Direct3DService& direct3D = Media::Direct3DService::Get();
  // Only one texture is out at a time, so asking for the framebuffer ends the access to the
  // object's image and the other way round.
  call.endExternal();
  // The plug-in binds what it likes on the device: the host binds everything again afterwards.
  direct3D.clearBoundStates();
  // With no texture to give, the plug-in gets null and nothing is left to take back.
  if (!view) return nullptr;
  Gpu::ExternalImage image;
  Media::checkGpuCall(direct3D.context->beginExternalAccess(view, image), "beginExternalAccess", kTexturePlace);
  // Set only after beginExternalAccess succeeded, so that endExternal never ends an access that
  // did not begin.
  call.external = true;
  call.gpu = {image.instance,
              image.physicalDevice,
              image.device,
              image.queue,
              image.queueFamily,
              image.image,
              image.view,
              image.format,
              image.layout,
              static_cast<int32_t>(image.width),
              static_cast<int32_t>(image.height)};
  return &call.gpu;
}

GPU_IMAGE_INFO* getImageTexture2D() {
  return hostCall<GPU_IMAGE_INFO*>(nullptr, []() -> GPU_IMAGE_INFO* {
    VideoCall* call = tVideo;
    if (!call) return nullptr;
    // An input effect has no image before its first setImageData, so asking for the texture
    // earlier gives null.
    Gpu::ShaderResourceView* view =
        call->image && call->image->texture ? call->image->getShaderResourceView() : nullptr;
    return handOut(*call, view);
  });
}

GPU_IMAGE_INFO* getFramebufferTexture2D() {
  return hostCall<GPU_IMAGE_INFO*>(nullptr, []() -> GPU_IMAGE_INFO* {
    VideoCall* call = tVideo;
    if (!call || !call->context) return nullptr;
    Media::RenderBuffer* frame = call->context->view.target;
    // Null when the context has no render target or the target has no texture; handOut then
    // answers null.
    Gpu::ShaderResourceView* view = frame && frame->texture ? frame->createShaderResourceView() : nullptr;
    return handOut(*call, view);
  });
}

// ---- audio host functions ----

// The current sound, made silent at the context's sample count and two channels when there is none.
Media::AudioBuffer& currentSound(AudioCall& call) {
  // Made on first use only. An input effect whose plug-in neither reads nor writes samples
  // therefore returns no sound at all, not a silent one.
  if (!call.sound) {
    call.sound = std::make_shared<Media::AudioBuffer>();
    call.sound->resize(static_cast<uint32_t>(std::max(call.contextSamples, 0)), 2);
    call.sound->clear();
  }
  return *call.sound;
}

uint32_t samplesToCopy(const AudioCall& call, const Media::AudioBuffer& sound) {
  // Bounded by the buffer as well as by the record: with sample_num 1000 and a buffer of 800
  // samples, 800 are copied, and a negative sample_num copies none.
  return std::min(static_cast<uint32_t>(std::max(call.object.sample_num, 0)), sound.samples);
}

void getSampleData(float* samples, int32_t channel) {
  hostCall([samples, channel] {
    AudioCall* call = tAudio;
    if (!call || !samples) return;
    const Media::AudioBuffer& sound = currentSound(*call);
    // Channel 0 is the first channel and every other number means the second. The plug-in's array
    // needs room for sample_num floats.
    std::memcpy(samples, sound.getChannel(channel == 0 ? 0 : 1), samplesToCopy(*call, sound) * sizeof(float));
  });
}

void setSampleData(const float* samples, int32_t channel) {
  hostCall([samples, channel] {
    AudioCall* call = tAudio;
    if (!call || !samples) return;
    Media::AudioBuffer& sound = currentSound(*call);
    // Writes into the current buffer in place, which for a filter is the sound the caller passed
    // in.
    std::memcpy(sound.getChannel(channel == 0 ? 0 : 1), samples, samplesToCopy(*call, sound) * sizeof(float));
  });
}

}  // namespace

std::shared_ptr<Media::ResourceBuffer> FilterPluginEffect::inputVideo(Effect::EffectContext& context) {
  // Null means that this effect contributes no picture.
  if (!Effect::hasVideo(media) || !plugin_->table.func_proc_video) return nullptr;
  return runVideo(context, nullptr, "Plugin::FilterPluginEffect::inputVideo");
}

std::shared_ptr<Media::ResourceBuffer> FilterPluginEffect::filterVideo(Effect::EffectContext& context,
                                                                       std::shared_ptr<Media::ResourceBuffer> picture) {
  // An effect without a video part hands the picture on unchanged, unlike a failed call, for which
  // runVideo returns null.
  if (!Effect::hasVideo(media) || !plugin_->table.func_proc_video) return picture;
  return runVideo(context, std::move(picture), "Plugin::FilterPluginEffect::filterVideo");
}

std::shared_ptr<Media::AudioBuffer> FilterPluginEffect::inputAudio(Effect::EffectContext& context) {
  if (!Effect::hasAudio(media) || !plugin_->table.func_proc_audio) return nullptr;
  return runAudio(context, nullptr, "Plugin::FilterPluginEffect::inputAudio");
}

std::shared_ptr<Media::AudioBuffer> FilterPluginEffect::filterAudio(Effect::EffectContext& context,
                                                                    std::shared_ptr<Media::AudioBuffer> sound) {
  // As in filterVideo, the sound passes through when the effect has no audio part.
  if (!Effect::hasAudio(media) || !plugin_->table.func_proc_audio) return sound;
  return runAudio(context, std::move(sound), "Plugin::FilterPluginEffect::filterAudio");
}

std::shared_ptr<Media::ResourceBuffer> FilterPluginEffect::runVideo(Effect::EffectContext& context,
                                                                    std::shared_ptr<Media::ResourceBuffer> picture,
                                                                    const char* place) {
  // Held until the return, because the records, plugin_->texts and plugin_->bytes are shared by
  // the effects of this plug-in. call is declared later and so destroyed first: a texture still
  // out is taken back before the next call can start.
  std::lock_guard lock(plugin_->callMutex);
  updateTableItems(context);
  VideoCall call;
  call.context = &context;
  fillScene(call.scene, context.scene);
  fillObject(call.object, context, id);
  if (picture) {
    call.object.width = static_cast<int32_t>(picture->width);
    call.object.height = static_cast<int32_t>(picture->height);
  }
  // The size was read above because this move empties picture.
  call.image = std::move(picture);
  call.proc = {&call.scene, &call.object, getImageData, setImageData, getImageTexture2D, getFramebufferTexture2D};
  const auto proc = plugin_->table.func_proc_video;
  FILTER_PROC_VIDEO* record = &call.proc;
  bool done = false;
  {
    // The inner block clears the thread's slot as soon as the plug-in returns, before the results
    // are collected.
    CurrentCall current(tVideo, call);
    done = runProcessing(
        *plugin_, [proc, record] { return proc(record); }, "table.func_proc_video", place);
  }
  // The image goes back to the renderer below, so the plug-in's access has to end first.
  call.endExternal();
  // Must run under the lock, before another effect's updateTableItems replaces the bytes. It comes
  // before the check of done, so data written by a call that returned false is stored too.
  postDataChanges(context);
  if (!done) return nullptr;
  if (call.emptyImage) {
    countPluginError();
    System::Log::warn(place, L"[%ls] set_image_data(%d, %d): an image without pixels, the object is not drawn",
                      plugin_->name.c_str(), call.emptyWidth, call.emptyHeight);
    return nullptr;
  }
  // A member is not moved implicitly on return; without std::move the shared pointer would be
  // copied.
  return std::move(call.image);
}

std::shared_ptr<Media::AudioBuffer> FilterPluginEffect::runAudio(Effect::EffectContext& context,
                                                                 std::shared_ptr<Media::AudioBuffer> sound,
                                                                 const char* place) {
  std::lock_guard lock(plugin_->callMutex);
  updateTableItems(context);
  AudioCall call;
  fillScene(call.scene, context.scene);
  fillObject(call.object, context, id);
  // The sample position and count are taken from an audio render only; for another kind of context
  // both keep their initial values.
  if (context.renderKind == Effect::EffectContext::RenderKind::Audio) {
    const Render::RenderObjectAudio& audio = context.audio();
    call.object.sample_index = audio.objectSample;
    call.contextSamples = audio.sampleCount;
  }
  if (context.scene && context.object && context.scene->videoRate != 0) {
    // end is inclusive, hence the + 1: frames 0 to 29 at 30/1 and 48000 Hz give 48000 samples.
    // Subtracting two rounded positions, not rounding the length, makes adjoining objects add up
    // without a lost or doubled sample.
    call.object.sample_total =
        sampleOfFrame(context.object->end + 1, *context.scene) - sampleOfFrame(context.object->start, *context.scene);
  }
  if (sound) {
    call.object.sample_num = static_cast<int32_t>(sound->samples);
    call.object.channel_num = sound->channels;
  } else {
    // Announces the shape that currentSound creates on first use, so both places have to keep two
    // channels.
    call.object.sample_num = call.contextSamples;
    call.object.channel_num = 2;
  }
  call.sound = std::move(sound);
  call.proc = {&call.scene, &call.object, getSampleData, setSampleData};
  const auto proc = plugin_->table.func_proc_audio;
  FILTER_PROC_AUDIO* record = &call.proc;
  bool done = false;
  {
    CurrentCall current(tAudio, call);
    done = runProcessing(
        *plugin_, [proc, record] { return proc(record); }, "table.func_proc_audio", place);
  }
  postDataChanges(context);
  // null stands for a failed call here as well, also for a filter that was given a sound.
  if (!done) return nullptr;
  return std::move(call.sound);
}

}  // namespace Plugin
