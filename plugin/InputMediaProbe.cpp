/*
 * Answers questions about media files by trying them: SVG and model files go to their own loaders,
 * extensions are looked up in the input service's table, and video or audio files are opened
 * through its file cache. Without an input service, the last two report no reader and no file.
 */
#include "plugin/InputMediaProbe.h"

#include "graphics/ModelLoaderObj.h"
#include "graphics/SvgDocument.h"
#include "plugin/InputService.h"

namespace Plugin {

namespace {

// Reports both kinds whichever was asked for: a film opened as video also tells whether it has
// sound.
std::optional<Effect::MediaFileProbe::MediaInfo> open(const std::wstring& path, MediaKind kind) {
  InputService* service = InputService::instance();
  const auto file = service ? service->getFileHandle(path, kind) : nullptr;
  if (!file) return std::nullopt;
  return Effect::MediaFileProbe::MediaInfo{(file->flags & InputFile::HasVideo) != 0, file->frameCount,
                                           (file->flags & InputFile::HasAudio) != 0};
}

// The extension must match a table key exactly, including its case.
bool hasReader(const std::wstring& extension, bool video) {
  InputService* service = InputService::instance();
  if (!service) return false;
  const auto table = service->extTypeTable();
  return (video ? table->video : table->audio).count(extension) != 0;
}

}  // namespace

bool InputMediaProbe::opensAsSvg(const std::wstring& path) { return Media::SvgDocument::canLoadFile(path); }

// The model is loaded just to see whether that succeeds, then dropped.
bool InputMediaProbe::loadsAsModel(const std::wstring& path) { return Media::loadModelFile(path, false) != nullptr; }

bool InputMediaProbe::hasVideoReader(const std::wstring& extension) { return hasReader(extension, true); }

bool InputMediaProbe::hasAudioReader(const std::wstring& extension) { return hasReader(extension, false); }

std::optional<Effect::MediaFileProbe::MediaInfo> InputMediaProbe::openVideo(const std::wstring& path) {
  return open(path, MediaKind::Video);
}

std::optional<Effect::MediaFileProbe::MediaInfo> InputMediaProbe::openAudio(const std::wstring& path) {
  return open(path, MediaKind::Audio);
}

}  // namespace Plugin
