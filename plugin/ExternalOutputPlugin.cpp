/*
 * Writes an output file by handing a plug-in's func_output a record of the output's shape and a
 * set of callbacks. Saving fills the record and publishes the output in gCurrent, since the
 * callbacks are static functions without a context argument; while func_output runs, the plug-in
 * pulls frames and samples through them. The two data callbacks take a mutex, fill memory that is
 * kept between calls and return a pointer into it, so the next request of the same kind overwrites
 * the last answer. An error while preparing data marks the output as failed instead of stopping
 * the plug-in.
 */
#include "plugin/ExternalOutputPlugin.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/SharedBuffer.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "platform/media/MediaFormats.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "plugin/PluginTableText.h"

namespace Plugin {

namespace {

using Platform::Media::makeFourcc;

constexpr const char* kConstructPlace = "Plugin::ExternalOutputPlugin::ExternalOutputPlugin";
constexpr const char* kDestructPlace = "Plugin::ExternalOutputPlugin::~ExternalOutputPlugin";
constexpr const char* kInitializePlace = "Plugin::ExternalOutputPlugin::initializeExternalOutputPlugin";
constexpr const char* kVideoPlace = "Plugin::ExternalOutputFile::getVideo";
constexpr const char* kAudioPlace = "Plugin::ExternalOutputFile::getAudio";

// The table must already have passed initializeExternalOutputPlugin, which replaces a flag of 0;
// read raw, such a table would give neither Video nor Audio.
int32_t writerFlags(const OUTPUT_PLUGIN_TABLE& table) {
  int32_t flags = 0;
  if (table.flag & OUTPUT_PLUGIN_FLAG_VIDEO) flags |= OutputPlugin::Video;
  if (table.flag & OUTPUT_PLUGIN_FLAG_AUDIO) flags |= OutputPlugin::Audio;
  if (table.flag & OUTPUT_PLUGIN_FLAG_IMAGE) flags |= OutputPlugin::SingleImage;
  if (table.func_config) flags |= OutputPlugin::HasSetting;
  return flags;
}

// The image format a frame is asked for in; 0 for a code no image format has.
int32_t formatOfCode(DWORD code) {
  switch (code) {
    // Code 0 is a format of its own; an unknown code is what gives 0, and getVideoFrameForPlugin
    // turns that into an error.
    case 0: return 88;
    case makeFourcc('Y', 'U', 'Y', '2'): return 107;
    case makeFourcc('P', 'A', '6', '4'): return 11;
    case makeFourcc('H', 'F', '6', '4'): return 10;
    case makeFourcc('Y', 'C', '4', '8'): return 13;
    default: return 0;
  }
}

// The output the callbacks act on while func_output runs.
std::atomic<ExternalOutputFile*> gCurrent{nullptr};

// The shared buffers of the output path; while no cache holder publishes them (tools, tests), the
// callbacks' own.
Cache::SharedBuffer& dibBuffer() {
  // Looked up at each call, so a buffer published later takes over from the local one.
  if (Cache::SharedBuffer* shared = Cache::sharedBuffer(Cache::SharedBufferKind::OutputVideo)) return *shared;
  static Cache::SharedBuffer own;
  return own;
}
Cache::SharedBuffer& soundBuffer() {
  if (Cache::SharedBuffer* shared = Cache::sharedBuffer(Cache::SharedBufferKind::OutputAudio)) return *shared;
  static Cache::SharedBuffer own;
  return own;
}
// The samples handed to the plug-in, guarded by the sound buffer's mutex.
Media::RawAudioBuffer& soundSamples() {
  // Static because the plug-in goes on reading the samples after getAudio has returned; a local
  // buffer would be gone by then.
  static Media::RawAudioBuffer samples;
  return samples;
}

// A callback's error: the plug-in goes on with what it got, and the output counts as failed.
void noteCallbackFailure(OutputFile& output, const char* place, int32_t frame, const std::exception& error) {
  output.failed.store(true, std::memory_order_relaxed);
  System::Log::warn(place, "frame %d: %s", frame, error.what());
}

}  // namespace

ExternalOutputPlugin::TableCopy ExternalOutputPlugin::initializeExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table) {
  if (!table) throw System::makeException(kInitializePlace, "invalid plugin table.", "OUTPUT_PLUGIN_TABLE is null");
  TableCopy copy;
  // The name is not known before the copy; until then the error names no plug-in.
  const std::wstring unnamed;
  callPluginGuarded([&copy, table] { std::memcpy(&copy.table, table, sizeof(OUTPUT_PLUGIN_TABLE)); }, "memcpy",
                    kInitializePlace, unnamed);
  // A table that names no kind counts as video and audio. This is done on the copy, so the
  // plug-in's own record stays unchanged, and before writerFlags reads it.
  if (copy.table.flag == 0) copy.table.flag = OUTPUT_PLUGIN_FLAG_VIDEO | OUTPUT_PLUGIN_FLAG_AUDIO;
  copy.name = copyPluginText(copy.table.name, "OUTPUT_PLUGIN_TABLE.name", kInitializePlace, unnamed);
  copy.information =
      copyPluginText(copy.table.information, "OUTPUT_PLUGIN_TABLE.information", kInitializePlace, copy.name);
  copy.fileFilter =
      copyPluginFilter(copy.table.filefilter, "OUTPUT_PLUGIN_TABLE.filefilter", kInitializePlace, copy.name);
  return copy;
}

ExternalOutputPlugin::Loaded ExternalOutputPlugin::loadPlugin(const std::wstring& path) {
  // The table's functions belong to the loaded module, so the module must be held before the
  // export is called and for as long as those functions are used.
  auto module = std::make_unique<PluginModule>(path, kConstructPlace, kDestructPlace);
  auto* table = static_cast<OUTPUT_PLUGIN_TABLE*>(
      module->callTableExport("GetOutputPluginTable", "(OUTPUT_PLUGIN_TABLE * (*)())proc"));
  // A failure from here on unloads the module again.
  return {std::move(module), initializeExternalOutputPlugin(table)};
}

ExternalOutputPlugin::ExternalOutputPlugin(const std::wstring& path) : ExternalOutputPlugin(loadPlugin(path)) {}

ExternalOutputPlugin::ExternalOutputPlugin(const OUTPUT_PLUGIN_TABLE* table)
    : ExternalOutputPlugin(Loaded{nullptr, initializeExternalOutputPlugin(table)}) {}

ExternalOutputPlugin::ExternalOutputPlugin(Loaded loaded)
    : OutputPlugin(std::move(loaded.copy.name), std::move(loaded.copy.fileFilter), writerFlags(loaded.copy.table),
                   std::move(loaded.copy.information)),
      module_(std::move(loaded.module)),
      table_(loaded.copy.table) {}

// The module's destructor uninitialises and unloads the plug-in, logging a failure; the base then
// writes the writer's settings back.
ExternalOutputPlugin::~ExternalOutputPlugin() = default;

// Null for a table handed over without a file; func_config then receives a null module.
void* ExternalOutputPlugin::moduleHandle() const { return module_ ? module_->handle() : nullptr; }

std::shared_ptr<OutputFile> ExternalOutputPlugin::createOutputFile(const std::wstring& path) {
  return std::make_shared<ExternalOutputFile>(path, *this);
}

void ExternalOutputPlugin::showSetting(void* owner) {
  const auto config = table_.func_config;
  if (!config) return;
  void* module = moduleHandle();
  callPluginGuarded([=] { return config(owner, module); }, "table.func_config",
                    "Plugin::ExternalOutputPlugin::showSetting", information);
}

std::wstring ExternalOutputPlugin::getSettingText() const {
  const auto text = table_.func_get_config_text;
  // A plug-in without this function yields an empty text.
  if (!text) return {};
  constexpr const char* place = "Plugin::ExternalOutputPlugin::getSettingText";
  const KCHAR* answer = callPluginGuarded([text] { return text(); }, "table.func_get_config_text", place, information);
  return copyOptionalPluginText(answer, place, information);
}

ExternalOutputFile::ExternalOutputFile(std::wstring fileName, ExternalOutputPlugin& plugin)
    : OutputFile(std::move(fileName), plugin), plugin_(plugin), table_(plugin.table()) {}

// Unlike the constructor above, this one gives the base the scene, caches and renderer directly
// and passes it just the plug-in's flags.
ExternalOutputFile::ExternalOutputFile(std::wstring fileName, ExternalOutputPlugin& plugin, const Edit::Scene& scene,
                                       Caches caches, Renderer renderer)
    : OutputFile(std::move(fileName), plugin.flags, scene, caches, std::move(renderer)),
      plugin_(plugin),
      table_(plugin.table()) {}

bool ExternalOutputFile::save() {
  // Clears gCurrent on every way out, an exception included, so a late callback finds null instead
  // of a dead output. There is one such pointer, so two saves must not overlap.
  struct Current {
    explicit Current(ExternalOutputFile* output) { gCurrent.store(output); }
    ~Current() { gCurrent.store(nullptr); }
  } current(this);
  // These are starting values: the plug-in can change both through func_set_read_ahead. A single
  // frame has nothing to read ahead.
  if (frameCount > 1) setVideoReadAhead(4);
  if (sampleCount > 0) setAudioReadAhead(4);

  // Must live until func_output returns, because info.save_file points into it.
  const std::u16string saveFile = System::toUtf16(fileName);
  OUTPUT_INFO info{};
  // The audio flag depends on there being samples: with a sampleCount of 0 the plug-in is told of
  // video alone.
  info.flag = sampleCount > 0 ? OUTPUT_INFO_FLAG_VIDEO | OUTPUT_INFO_FLAG_AUDIO : OUTPUT_INFO_FLAG_VIDEO;
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  info.rate = rate;
  info.scale = scale;
  info.frame_count = frameCount;
  info.audio_rate = sampleRate;
  info.audio_channels = 2;
  // Sample positions are 32-bit for the plug-in: a longer output is cut at the last one it can
  // name rather than wrapped.
  info.audio_sample_count =
      static_cast<int32_t>(std::clamp<int64_t>(sampleCount, 0, std::numeric_limits<int32_t>::max()));
  info.save_file = saveFile.c_str();
  info.func_get_video = &ExternalOutputFile::getVideo;
  info.func_get_audio = &ExternalOutputFile::getAudio;
  info.func_is_aborted = &ExternalOutputFile::isAborted;
  info.func_set_progress = &ExternalOutputFile::setProgress;
  info.func_set_read_ahead = &ExternalOutputFile::setReadAhead;

  const auto output = table_.func_output;
  OUTPUT_INFO* record = &info;
  const bool written = callPluginGuarded([output, record] { return output(record); }, "table.func_output",
                                         "Plugin::ExternalOutputFile::save", plugin_.information);
  if (!written) {
    // A plain false does not raise: it is recorded in failed, logged and returned to the caller.
    failed.store(true, std::memory_order_relaxed);
    System::Log::warn("Plugin::ExternalOutputFile::save", L"[%ls] func_output returned false", plugin_.name.c_str());
  }
  return written;
}

// The callbacks never throw into the plug-in: what their own handling does not take is raised by the
// guard of func_output once the plug-in has returned.
void* ExternalOutputFile::getVideo(int32_t frame, DWORD format) {
  return hostCall<void*>(nullptr, [frame, format]() -> void* { return getVideoFrameForPlugin(frame, format); });
}

void* ExternalOutputFile::getVideoFrameForPlugin(int32_t frame, DWORD format) {
  Cache::SharedBuffer& dib = dibBuffer();
  // gCurrent is read after the lock, and the lock covers both the rendering and the copy, so two
  // requests cannot fill the buffer at once.
  std::lock_guard lock(dib.mutex);
  ExternalOutputFile* output = gCurrent.load();
  if (!output) return nullptr;
  try {
    const int32_t imageFormat = formatOfCode(format);
    if (imageFormat == 0) throw System::makeException(kVideoPlace, "invalid video format.");
    Platform::Media::BitmapInfoHeader header{};
    Media::ImageBuffer::getBitmapInfoHeader(header, imageFormat, output->width, static_cast<int32_t>(output->height));
    dib.buffer.allocMemory(header.biSizeImage);
    // The rows' padding is not written by the conversion: the plug-in gets zeros there, not what
    // the buffer held before.
    std::memset(dib.buffer.data(), 0, dib.buffer.size());
    // The plug-in's frame counts from the range's start; the sum is clamped to the scene there.
    const auto scene = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{output->start} + frame, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // With a range starting at scene frame 100, the plug-in's frame 5 is scene frame 105. Adding
    // in 64 bits keeps a large frame number from overflowing before the clamp.
    const auto image = output->getVideoFrame(scene, imageFormat, false);
    if (!image) throw System::makeException(kVideoPlace, "getVideo() failed.");
    if (!image->copyToDIB(header, dib.buffer.data(), dib.buffer.size())) {
      throw System::makeException(kVideoPlace, "getVideo() failed.");
    }
  } catch (const std::exception& e) {
    // The copy may have stopped halfway, so the buffer is blanked and still returned; getAudio
    // answers a failure with null instead.
    std::memset(dib.buffer.data(), 0, dib.buffer.size());
    noteCallbackFailure(*output, kVideoPlace, frame, e);
  }
  return dib.buffer.data();
}

void* ExternalOutputFile::getAudio(int32_t start, int32_t length, int32_t* read, DWORD format) {
  // Set before hostCall so that a path which ends with the null fallback also reports zero
  // samples.
  if (read) *read = 0;
  return hostCall<void*>(nullptr, [=]() -> void* { return getAudioForPlugin(start, length, read, format); });
}

void* ExternalOutputFile::getAudioForPlugin(int32_t start, int32_t length, int32_t* read, DWORD format) {
  Cache::SharedBuffer& shared = soundBuffer();
  std::lock_guard lock(shared.mutex);
  Media::RawAudioBuffer& samples = soundSamples();
  ExternalOutputFile* output = gCurrent.load();
  int32_t count = 0;
  if (output) {
    try {
      if (format != 1 && format != 3) throw System::makeException(kAudioPlace, "invalid video format.");
      // start counts from the beginning of the output range: with startSample 48000, start 1000
      // reads from sample 49000.
      output->readAudioSamples(samples, output->startSample + start, length, static_cast<int32_t>(format));
      // The plug-in is told what the read yielded, not the length it asked for.
      count = samples.sampleCount;
    } catch (const std::exception& e) {
      // Both are reset so that no samples of an earlier request remain behind a failed one.
      samples.sampleCount = 0;
      samples.data.setSize(0);
      noteCallbackFailure(*output, kAudioPlace, start, e);
      if (read) *read = 0;
      return nullptr;
    }
  }
  if (read) *read = count;
  return samples.data.data();
}

bool ExternalOutputFile::isAborted() {
  // Takes no buffer mutex, so it can answer even while a frame is being prepared on another
  // thread; with no output running the answer is false.
  const ExternalOutputFile* output = gCurrent.load();
  return output && output->abortFlag.load(std::memory_order_relaxed);
}

void ExternalOutputFile::setProgress(int32_t done, int32_t total) {
  // The qualified name reaches the base's method; a plain output->setProgress would find this
  // static callback and recurse without end.
  if (ExternalOutputFile* output = gCurrent.load()) output->OutputFile::setProgress(done, total);
}

void ExternalOutputFile::setReadAhead(int32_t video, int32_t audio) {
  ExternalOutputFile* output = gCurrent.load();
  if (!output) return;
  // Values below 1 are raised to 1, so 0 or -5 from the plug-in is passed on as 1. These calls
  // replace the 4 that save starts with.
  output->setVideoReadAhead(std::max(video, 1));
  output->setAudioReadAhead(std::max(audio, 1));
}

}  // namespace Plugin
