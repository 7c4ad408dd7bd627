/*
 * Connects a table of callback slots to the input service, so that its users can ask for frames,
 * sound blocks and file facts by source name alone. Each file slot looks the service up when
 * called, fetches a handle through the local open helper and turns a missing file into an empty
 * optional, a null pointer or 0. The slots capture nothing, so the state they share is the
 * service's open-file cache and extension table. The scene slot goes to the edit service instead.
 */
#include "plugin/InputMediaHooks.h"

#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Project.h"
#include "render/cache/MediaFileHooks.h"

namespace Plugin {

namespace {

std::shared_ptr<InputFile> open(const std::wstring& source, MediaKind kind) {
  return InputService::get().getFileHandle(source, kind);
}

// The mask drops ConvertsTime, which stays internal to the readers: flags 0xB (video, audio,
// ConvertsTime) are reported as 0x3.
Cache::MediaFileInformation toInformation(const InputFile& file) {
  Cache::MediaFileInformation info;
  info.flags = file.flags & (InputFile::HasVideo | InputFile::HasAudio | InputFile::MultiTrack);
  info.frameCount = file.frameCount;
  info.pixelFormat = file.format;
  info.width = file.width;
  info.height = file.height;
  info.rate = file.rate;
  info.scale = file.scale;
  info.videoTrackCount = file.videoTrackCount;
  info.sampleCount = file.sampleCount;
  info.audioFormatTag = file.formatTag;
  info.bitsPerSample = file.bitsPerSample;
  info.channels = file.channels;
  info.sampleRate = file.sampleRate;
  info.audioTrackCount = file.audioTrackCount;
  // reader starts as null and is set by the service once a reader has taken the file.
  if (file.reader) info.readerName = file.reader->name;
  return info;
}

}  // namespace

void fillMediaFileHooks(Cache::MediaFileHooks& hooks) {
  // The result is a name the other slots accept as their source. A track above 50 raises an
  // exception here.
  hooks.trackName = [](const std::wstring& path, uint32_t track) {
    return InputService::MakeMultiTrackFileName(path, track).name;
  };
  // The empty optional keeps a file that does not open apart from a valid frame 0.
  hooks.videoFrameAt = [](const std::wstring& source, double time) -> std::optional<int32_t> {
    const auto file = open(source, MediaKind::Video);
    if (!file) return std::nullopt;
    return file->timeToFrame(time);
  };
  hooks.readVideo = [](const std::wstring& source, int32_t frame) -> std::shared_ptr<Media::ImageBuffer> {
    const auto file = open(source, MediaKind::Video);
    return file ? file->readVideo(frame) : nullptr;
  };
  hooks.audioSampleRate = [](const std::wstring& source) -> int32_t {
    const auto file = open(source, MediaKind::Audio);
    return file ? static_cast<int32_t>(file->sampleRate) : 0;
  };
  hooks.audioSampleCount = [](const std::wstring& source) -> int64_t {
    const auto file = open(source, MediaKind::Audio);
    return file ? file->sampleCount : 0;
  };
  hooks.readAudio = [](const std::wstring& source, int32_t block) -> std::shared_ptr<Media::AudioBlockBuffer> {
    const auto file = open(source, MediaKind::Audio);
    return file ? file->readAudio(block) : nullptr;
  };
  hooks.clearOpenFiles = [] { InputService::get().clearFileHandleCache(); };
  hooks.openInformation = [](const std::wstring& path,
                             Cache::MediaFileKind kind) -> std::optional<Cache::MediaFileInformation> {
    if (path.empty()) return std::nullopt;
    // Any kind other than Audio is opened as video.
    const auto file = open(path, kind == Cache::MediaFileKind::Audio ? MediaKind::Audio : MediaKind::Video);
    if (!file) return std::nullopt;
    return toInformation(*file);
  };
  hooks.fileFilter = [](Cache::MediaFileFilter filter) -> std::wstring {
    // Holding the shared pointer keeps this table alive while a rebuild publishes another.
    const auto table = InputService::get().extTypeTable();
    if (!table) return {};
    switch (filter) {
      case Cache::MediaFileFilter::Video: return table->videoFilter;
      case Cache::MediaFileFilter::Audio: return table->audioFilter;
      case Cache::MediaFileFilter::Image: return table->imageFilter;
    }
    return {};
  };
  // Uses instance() rather than get(), so a missing edit service gives no scene instead of an
  // exception.
  hooks.findScene = [](int32_t sceneId) -> std::shared_ptr<Edit::Scene> {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit ? edit->project.findScene(sceneId) : nullptr;
  };
}

}  // namespace Plugin
