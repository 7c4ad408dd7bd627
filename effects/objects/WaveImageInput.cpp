/*
 * Turns the sound at a frame into a picture of its waveform or spectrum. The sound is a file read
 * through the audio cache or, when the path is empty, the current scene's own sound, which
 * preInputVideo starts rendering and inputVideo waits for. draw packs samples or bands into a
 * one-row float texture that a pixel shader plots. The shaders and their constant buffer are
 * shared from the prototype, and without them draw gives no picture. Presets write their items
 * directly, with an undo step when the effect belongs to the focused object.
 */
#include "effects/objects/WaveImageInput.h"

#include <algorithm>
#include <cmath>

#include "effect/EffectContext.h"
#include "effects/filters/FilterPass.h"
#include "effects/objects/AudioLoad.h"
#include "effects/objects/MediaObjectHooks.h"
#include "effects/objects/ObjectShaders.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ConstantBufferCommon.h"
#include "graphics/ResourceBuffer.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "project/UndoService.h"
#include "project/UpdateSection.h"
#include "render/CacheService.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderObject.h"
#include "render/RenderService.h"
#include "render/RenderVideoWorker.h"
#include "render/cache/MediaFileHooks.h"

namespace Effect {

namespace {

// The span of the file the frame shows; none when the file does not play there.
std::optional<AudioSourceSpan> fileSpan(InputMovieEffect& input, Render::RenderObject& context) {
  const Render::AudioSampleRange range = context.getAudioSampleRange(context.frame);
  return sourceSpanAt(input, context, {range.relativeFirst, range.rate}, range.count);
}

// A row of n floats as a one-pixel-high texture (at least one texel: an empty row reads 0).
std::shared_ptr<Media::ResourceBuffer> valueTexture(const float* values, uint32_t n) {
  const float zero = 0;
  // The zero is a local, which is enough because the texture is filled before the function
  // returns.
  if (n == 0) values = &zero;
  auto texture = std::make_shared<Media::ResourceBuffer>(0, 0, Media::Gpu::Format::R32_FLOAT);
  texture->width = std::max(n, 1u);
  texture->height = 1;
  const uint32_t bytes = texture->width * static_cast<uint32_t>(sizeof(float));
  // With a single row, row pitch and total size are equal: 1024 floats give 4096 for both.
  const Media::Gpu::SubresourceData row{values, bytes, bytes};
  texture->createTexture2D(&row);
  return texture;
}

}  // namespace

WaveImageInput::CommonResource::CommonResource() {
  // The order is fixed by the index draw picks: 0 waveform, 1 spectrum, 2 mirrored spectrum.
  ObjectShaders::load(shaders[0], "waveImageWave");
  ObjectShaders::load(shaders[1], "waveImageSpectrum");
  ObjectShaders::load(shaders[2], "waveImageMirror");
  // The values draw sets end at byte 44; constant buffers need a size that is a multiple of 16,
  // hence 48.
  Media::ConstantBufferCommon::create(constant.buffer, nullptr, 48);
}

// A column or row count of 0 means one cell per pixel in draw. The table is static because menu
// entries keep references to its rows.
const std::array<WaveImageInput::Preset, 5>& WaveImageInput::presets() {
  static const std::array<Preset, 5> table{{
      {L"Type1", 0, 0, 0, 0, false, false},
      {L"Type2", 200, 100, 50, 50, false, false},
      {L"Type3", 32, 40, 25, 25, true, false},
      {L"Type4", 0, 0, 0, 0, true, false},
      {L"Type5", 40, 40, 80, 0, true, true},
  }};
  return table;
}

WaveImageInput::WaveImageInput()
    : EffectBase(L"音声波形表示", EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video),
      filter_(mediaFileFilter(Cache::MediaFileFilter::Audio)) {
  initialize(InputMediaKind::Audio, position, speed, &file, nullptr);
  file.reportsEvents = true;
  file.emptyText = L"現在のシーンの音声";
  speed.reportsEvents = true;
  for (EffectItemInteger* grid : {&columns, &rows, &horizontalSpace, &verticalSpace}) grid->zeroText = L"---";
}

std::shared_ptr<EffectBase> WaveImageInput::create() const { return std::make_shared<WaveImageInput>(); }

void WaveImageInput::createResource() { resource_ = std::make_shared<CommonResource>(); }

void WaveImageInput::shareResource(const EffectBase& prototype) {
  // A prototype of another type is ignored and leaves the present resource in place.
  if (const auto* source = dynamic_cast<const WaveImageInput*>(&prototype)) resource_ = source->resource_;
}

// ---- the sound ----

void WaveImageInput::preInputVideo(EffectContext& context) {
  Render::RenderObject& c = context.video();
  if (!file.path.empty()) {
    if (!cacheService) return;
    if (const auto span = fileSpan(*this, c)) {
      // These arguments must stay the same as those of getAudio in inputVideo, or the preloaded
      // sound is not the one read.
      cacheService->audio.preLoad(file.path, 0, span->position, span->count, span->start, span->speed);
    }
    return;
  }
  // Drops the earlier render first, so that the returns below cannot leave old sound for
  // inputVideo to draw.
  c.preInput.reset();
  Render::RenderService* render = Render::RenderService::instance();
  if (!render || !c.worker || !context.scene) return;
  const std::shared_ptr<Edit::Scene> scene = c.worker->findScene(context.scene->id);
  if (scene) c.preInput = render->audioWorker.renderSceneAudio(scene, c.frame);
}

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::inputVideo(EffectContext& context) {
  Render::RenderObject& c = context.video();
  if (!file.path.empty()) {
    if (!cacheService) return nullptr;
    const auto span = fileSpan(*this, c);
    if (!span) return nullptr;
    const std::unique_ptr<Media::AudioBuffer> sound =
        cacheService->audio.getAudio(file.path, 0, span->position, span->count, span->start, span->speed);
    if (!sound) return nullptr;
    return draw(context, *sound);
  }
  // The cast of an empty preInput gives null, so a frame for which no scene render was started
  // ends here without a picture.
  auto* rendering = dynamic_cast<Render::RenderAudioWorker::RenderingBuffer*>(c.preInput.get());
  if (!rendering) return nullptr;
  // The frame's read scope stays held: the scene sound is walked under it and takes no lock, so
  // no edit can change the model under that walk, and the lock is never released for another
  // thread's scope.
  rendering->wait();
  if (rendering->buffer.samples == 0) return nullptr;
  return draw(context, rendering->buffer);
}

// ---- the picture ----

std::shared_ptr<Media::ResourceBuffer> WaveImageInput::draw(EffectContext& context, const Media::AudioBuffer& sound) {
  if (!resource_) return nullptr;
  const int32_t w = Filter::roundedValue(width, context);
  const int32_t h = Filter::roundedValue(height, context);
  if (w <= 0 || h <= 0) return nullptr;
  std::shared_ptr<Media::ResourceBuffer> values;
  int32_t resX = 0;
  int32_t resY = 0;
  float gain = static_cast<float>(volume.getValue(context) * 0.01);
  size_t shader = 0;
  if (!spectrum.value) {
    Media::RawAudioBuffer mono;
    // Asks for mono 32-bit IEEE float, format tag 3 in the WAVE convention. One channel of 4 bytes
    // makes the block 4 bytes, and valueTexture can take the data as a plain float array.
    mono.formatTag = 3;
    mono.bitsPerSample = 32;
    mono.channels = 1;
    mono.blockAlign = 4;
    sound.convertTo(mono);
    // A negative count becomes 0 before the unsigned conversion, which would otherwise make it
    // huge; kMaxValues limits the texture's width.
    const uint32_t n = std::min(static_cast<uint32_t>(std::max(mono.sampleCount, 0)), kMaxValues);
    values = valueTexture(reinterpret_cast<const float*>(mono.data.data()), n);
    // A set column count cannot exceed the samples at hand: 500 columns with 300 samples give 300.
    // Unset, it is the picture's width.
    resX = columns.value <= 0 ? w : std::min(columns.value, static_cast<int32_t>(n));
    resY = rows.value < 1 || rows.value > h ? h : rows.value;
    gain *= 0.25f;
  } else {
    // The band count is at most one per pixel column: at width 640, 32 columns ask for 32 bands,
    // but 1000 ask for 640.
    const int32_t d = columns.value < 1 || columns.value > w ? w : columns.value;
    const std::vector<float> bands = sound.getSpectrum(d);
    const uint32_t n = std::min(static_cast<uint32_t>(bands.size()), kMaxValues);
    values = valueTexture(bands.data(), n);
    // Uses the number of bands returned, which need not equal the number asked for.
    resX = static_cast<int32_t>(n);
    resY = rows.value < 1 || rows.value > h ? h : rows.value;
    // The factor is exactly 1/8192, so at volume 100 that is the gain for bands, against 0.25 for
    // samples.
    gain *= 0.0001220703125f;
    // mirror counts only in spectrum mode; the waveform keeps shader 0.
    shader = mirror.value ? 2 : 1;
  }
  CommonResource& r = *resource_;
  // The byte offsets are a layout shared with all three shaders: colour at 0, picture size at 16,
  // grid at 24, cell fill at 32, gain at 40. Moving one here means changing the shaders too.
  r.constant.set(0, color.toFloat4(context));
  r.constant.set(16, std::array<int32_t, 2>{w, h});
  r.constant.set(24, std::array<int32_t, 2>{resX, resY});
  // Turns a gap percentage into half the filled share of a cell: 0 gives 0.5, 50 gives 0.25 and
  // 100 gives 0.
  r.constant.set(32,
                 std::array<float, 2>{(100 - horizontalSpace.value) * 0.005f, (100 - verticalSpace.value) * 0.005f});
  r.constant.set(40, gain);
  // Has to come after the last set and before the draw, which reads the uploaded buffer.
  r.constant.upload();
  auto picture = std::make_shared<Media::ResourceBuffer>(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  Filter::bindSampler(1);
  r.shaders[shader].drawResourceFromResource(*picture, *values, r.constant.buffer.get(), nullptr);
  return picture;
}

// ---- editing ----

std::wstring WaveImageInput::getDisplayName() { return mediaDisplayName(*this); }

void WaveImageInput::setupItemControl(ItemControlSetup& setup) { attachFileHover(*this, file, setup); }

bool WaveImageInput::acceptDropFile(const std::wstring& path) {
  return openMediaInformation(path, InputMediaKind::Audio).has_value();
}

bool WaveImageInput::onItemEvent(EffectItemEvent& event) {
  if (event.kind == ItemEventKind::Changed) {
    // Speed has its own handler; a change to another item is treated as a change of the file.
    if (event.item == &speed) return onSpeedChanged(event);
    return onFileItemChanged(event);
  }
  return dispatchItemEvent(event);
}

void WaveImageInput::showPresetMenu() {
  const auto& show = MediaObjectHooks::instance().showPopupMenu;
  if (!show) return;
  std::vector<MediaMenuEntry> menu;
  for (const Preset& preset : presets()) {
    MediaMenuEntry entry;
    entry.text = preset.name;
    // Captures the row by reference, which stays valid after this function returns, but also a
    // bare this, so the entry must not be chosen once the effect is gone.
    entry.choose = [this, &preset] { applyPreset(preset); };
    menu.push_back(std::move(entry));
  }
  show(menu);
}

void WaveImageInput::applyPreset(const Preset& preset) {
  const auto set = [this, &preset] {
    columns.value = preset.columns;
    rows.value = preset.rows;
    horizontalSpace.value = preset.horizontalSpace;
    verticalSpace.value = preset.verticalSpace;
    spectrum.value = preset.spectrum;
    mirror.value = preset.mirror;
  };
  Edit::EditService* edit = Edit::EditService::instance();
  // With no edit service focus is null and so is self, which is why edit can be used unchecked
  // after the early return below.
  const std::shared_ptr<Edit::Object> focus = edit && edit->currentScene ? edit->currentScene->focusObject() : nullptr;
  std::shared_ptr<EffectBase> self;
  if (focus) {
    // Finds the shared pointer that owns this effect, since the undo service takes that and not a
    // bare this.
    for (const auto& effect : focus->effects) {
      if (effect.get() == this) self = effect;
    }
  }
  // An effect outside the focused object, such as one not yet placed, just takes the values, with
  // no edit scope or undo step.
  if (!self) {
    set();
    return;
  }
  Edit::UpdateSection scope = edit->beginEdit();
  Edit::EditCommand::setEffectFlags(scope, focus);
  scope.beginUndo();
  // The effect is pushed before set runs, while it still holds the old values that undo has to
  // bring back.
  if (Undo::UndoService* undo = Undo::UndoService::instance()) undo->pushEffectUpdate(self);
  set();
}

}  // namespace Effect
