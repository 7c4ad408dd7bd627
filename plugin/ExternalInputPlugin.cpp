/*
 * Reads media files through the functions of an input plug-in's table, whether the table comes
 * from a loaded module or straight from a caller. Construction copies the table and its texts
 * first, then hands them to the base reader and the members. Opening makes a file object that
 * obtains a handle, picks tracks and takes over the stream descriptions; the reads and the time
 * conversion depend on the flags set there. Each call to a table function runs under
 * callPluginGuarded inside serialised, which holds the reader's mutex unless the plug-in accepts
 * concurrent calls.
 */
#include "plugin/ExternalInputPlugin.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/AudioBuffer.h"
#include "graphics/ImageBuffer.h"
#include "platform/media/MediaFormats.h"
#include "plugin/PluginGuard.h"
#include "plugin/PluginModule.h"
#include "plugin/PluginTableText.h"
#include "plugin/ReaderSupport.h"

namespace Plugin {

namespace {

using Platform::Media::makeFourcc;

constexpr const char* kConstructPlace = "Plugin::ExternalInputPlugin::ExternalInputPlugin";
constexpr const char* kDestructPlace = "Plugin::ExternalInputPlugin::~ExternalInputPlugin";
constexpr const char* kInitializePlace = "Plugin::ExternalInputPlugin::initializeExternalInputPlugin";
constexpr const char* kOpenPlace = "Plugin::ExternalInputPlugin::ExternalInputFile::open";

// Sides past this cannot become GPU images.
constexpr int64_t kMaxSide = 16384;

uint32_t readerFlags(const INPUT_PLUGIN_TABLE& table) {
  uint32_t flags = 0;
  if (table.flag & INPUT_PLUGIN_FLAG_VIDEO) flags |= InputPlugin::Video;
  if (table.flag & INPUT_PLUGIN_FLAG_AUDIO) flags |= InputPlugin::Audio;
  // Whether there is a setting is told by the presence of func_config, not by a bit of the table's
  // flag.
  if (table.func_config) flags |= InputPlugin::HasSetting;
  return flags;
}

// The image format of the frames a plug-in describes; 0 for a layout no image holds.
int32_t formatOfFrames(const BITMAPINFOHEADER& header) {
  switch (header.biCompression) {
    // The bit count matters only when biCompression is 0; a depth of 16 there gives 0, and
    // takeVideo then refuses the file.
    case 0: return header.biBitCount == 24 ? 88 : header.biBitCount == 32 ? 87 : 0;
    case makeFourcc('Y', 'U', 'Y', '2'): return 107;
    case makeFourcc('P', 'A', '6', '4'): return 11;
    case makeFourcc('H', 'F', '6', '4'): return 10;
    case makeFourcc('Y', 'C', '4', '8'): return 13;
    default: return 0;
  }
}

}  // namespace

ExternalInputPlugin::TableCopy ExternalInputPlugin::initializeExternalInputPlugin(const INPUT_PLUGIN_TABLE* table) {
  if (!table) throw System::makeException(kInitializePlace, "invalid plugin table.", "INPUT_PLUGIN_TABLE is null");
  TableCopy copy;
  // The name is not known before the copy; until then the error names no plug-in.
  const std::wstring unnamed;
  // The record is plug-in memory, so even the plain copy runs under the guard. The copied text
  // pointers still lead into the plug-in; name, information and fileFilter below become the host's
  // own strings.
  callPluginGuarded([&copy, table] { std::memcpy(&copy.table, table, sizeof(INPUT_PLUGIN_TABLE)); }, "memcpy",
                    kInitializePlace, unnamed);
  copy.name = copyPluginText(copy.table.name, "INPUT_PLUGIN_TABLE.name", kInitializePlace, unnamed);
  copy.information =
      copyPluginText(copy.table.information, "INPUT_PLUGIN_TABLE.information", kInitializePlace, copy.name);
  copy.fileFilter =
      copyPluginFilter(copy.table.file_filter, "INPUT_PLUGIN_TABLE.file_filter", kInitializePlace, copy.name);
  System::Log::verbose(kInitializePlace, L"[%ls] INPUT_PLUGIN_TABLE.flag=%d video=%d audio=%d", copy.name.c_str(),
                       copy.table.flag, (copy.table.flag & INPUT_PLUGIN_FLAG_VIDEO) ? 1 : 0,
                       (copy.table.flag & INPUT_PLUGIN_FLAG_AUDIO) ? 1 : 0);
  return copy;
}

// The module is moved into the result before the table is read, as braces evaluate left to right;
// if the reading throws, the half-built Loaded releases the module.
ExternalInputPlugin::Loaded ExternalInputPlugin::loadPlugin(const std::wstring& path) {
  auto module = std::make_unique<PluginModule>(path, kConstructPlace, kDestructPlace);
  auto* table = static_cast<INPUT_PLUGIN_TABLE*>(
      module->callTableExport("GetInputPluginTable", "(INPUT_PLUGIN_TABLE*(*)())proc"));
  // A failure from here on unloads the module again.
  return {std::move(module), initializeExternalInputPlugin(table)};
}

ExternalInputPlugin::ExternalInputPlugin(const std::wstring& path) : ExternalInputPlugin(loadPlugin(path)) {}

ExternalInputPlugin::ExternalInputPlugin(const INPUT_PLUGIN_TABLE* table)
    : ExternalInputPlugin(Loaded{nullptr, initializeExternalInputPlugin(table)}) {}

ExternalInputPlugin::ExternalInputPlugin(Loaded loaded)
    : InputPlugin(std::move(loaded.copy.name), std::move(loaded.copy.fileFilter), readerFlags(loaded.copy.table),
                  std::move(loaded.copy.information)),
      module_(std::move(loaded.module)),
      table_(loaded.copy.table) {}

// The module's destructor uninitialises and unloads the plug-in, logging a failure; the base then
// writes the reader's settings back.
ExternalInputPlugin::~ExternalInputPlugin() = default;

void* ExternalInputPlugin::moduleHandle() const { return module_ ? module_->handle() : nullptr; }

std::shared_ptr<InputFile> ExternalInputPlugin::open(const std::wstring& path, uint32_t track) {
  // weak_from_this().lock() gives null when no shared_ptr owns the reader, where
  // shared_from_this() would throw. The file then holds just a reference, and the reader must
  // outlive it.
  auto file = std::make_shared<ExternalInputFile>(*this, weak_from_this().lock());
  // A refused file is dropped here, after the mutex has been released, so its destructor can take
  // the mutex again to close a handle already obtained.
  if (!file->open(path, track)) return nullptr;
  return file;
}

void ExternalInputPlugin::showSetting(void* parentWindow) {
  if (!table_.func_config) return;
  const auto config = table_.func_config;
  void* module = moduleHandle();
  // config runs with the mutex held: on a plug-in without INPUT_PLUGIN_FLAG_CONCURRENT, reads on
  // other threads wait until it returns.
  serialised([&] {
    return callPluginGuarded([=] { return config(parentWindow, module); }, "table.func_config",
                             "Plugin::ExternalInputPlugin::showSetting", information);
  });
}

ExternalInputPlugin::ExternalInputFile::ExternalInputFile(ExternalInputPlugin& plugin,
                                                          std::shared_ptr<ExternalInputPlugin> owner)
    : plugin_(plugin), owner_(std::move(owner)), table_(plugin.table_) {}

ExternalInputPlugin::ExternalInputFile::~ExternalInputFile() {
  // Null when func_open was not reached or refused the file, so func_close is not given a handle
  // that does not exist.
  if (!handle_) return;
  const auto close = table_.func_close;
  INPUT_HANDLE handle = handle_;
  // An exception leaving a destructor would end the program. owner_ is released after this body,
  // so the reader it holds is still there while func_close runs.
  try {
    plugin_.serialised([&] {
      return callPluginGuarded([=] { return close(handle); }, "table.func_close",
                               "Plugin::ExternalInputPlugin::ExternalInputFile::~ExternalInputFile",
                               plugin_.information);
    });
  } catch (const std::exception&) {
    // The error builder has logged it; the handle is given up.
  }
}

bool ExternalInputPlugin::ExternalInputFile::open(const std::wstring& path, uint32_t track) {
  const std::u16string text = System::toUtf16(path);
  // Unless the plug-in is concurrent, one lock spans the whole opening, so no call for another
  // file can come between choosing tracks and asking for their description.
  return plugin_.serialised([&] { return openLocked(text, track); });
}

// Runs inside serialised: std::mutex is not recursive, so nothing here may call serialised again.
bool ExternalInputPlugin::ExternalInputFile::openLocked(const std::u16string& path, uint32_t track) {
  const INPUT_PLUGIN_TABLE& t = table_;
  const std::wstring& label = plugin_.information;
  const KCHAR* file = path.c_str();
  // Stored in the member at once: whichever later step returns false or throws, the destructor
  // closes the handle.
  handle_ = callPluginGuarded([&t, file] { return t.func_open(file); }, "table.func_open", kOpenPlace, label);
  if (!handle_) return false;
  INPUT_HANDLE handle = handle_;

  if (t.flag & INPUT_PLUGIN_FLAG_MULTI_TRACK) {
    flags |= MultiTrack;
    auto setTrack = [&](int32_t type, int32_t index) {
      return callPluginGuarded([&t, handle, type, index] { return t.func_set_track(handle, type, index); },
                               "table.func_set_track", kOpenPlace, label);
    };
    // Index -1 asks for the number of tracks, type 0 being video and type 1 audio; an index from 0
    // selects one.
    videoTrackCount = setTrack(0, -1);
    audioTrackCount = setTrack(1, -1);
    const int32_t counts[2] = {videoTrackCount, audioTrackCount};
    for (int32_t type = 0; type < 2; ++type) {
      // Without this, 0 - 1 would wrap to the largest unsigned value and a track would be chosen
      // where there is none.
      if (counts[type] == 0) continue;
      const uint32_t last = static_cast<uint32_t>(counts[type]) - 1;
      // A track past the end becomes the last: with 3 tracks, track 5 selects index 2 and track 1
      // stays 1.
      const auto index = static_cast<int32_t>(last < track ? last : track);
      // The plug-in confirms a choice by answering the same index.
      if (setTrack(type, index) != index) return false;
    }
  }

  // The descriptions need to stay valid only during func_info_get: they are copied in the same call.
  INPUT_INFO info{};
  BITMAPINFOHEADER video{};
  WAVEFORMATEX audio{};
  bool videoGiven = false;
  bool audioGiven = false;
  const bool answered = callPluginGuarded(
      [&] {
        if (!t.func_info_get(handle, &info)) return false;
        if ((info.flag & INPUT_INFO_FLAG_VIDEO) && info.video_format) {
          std::memcpy(&video, info.video_format, sizeof(video));
          videoGiven = true;
        }
        if ((info.flag & INPUT_INFO_FLAG_AUDIO) && info.audio_format) {
          std::memcpy(&audio, info.audio_format, sizeof(audio));
          audioGiven = true;
        }
        return true;
      },
      "table.func_info_get", kOpenPlace, label);
  if (!answered) return false;
  // One unusable stream refuses the whole file, even if the other is fine. A stream that is not
  // flagged is passed over, and its read later returns null.
  if ((info.flag & INPUT_INFO_FLAG_VIDEO) && !(videoGiven && takeVideo(info, video))) return false;
  if ((info.flag & INPUT_INFO_FLAG_AUDIO) && !(audioGiven && takeAudio(info, audio))) return false;
  if (info.flag & INPUT_INFO_FLAG_TIME_TO_FRAME) flags |= ConvertsTime;

  const bool multi = flags & MultiTrack;
  const int32_t videoValue = (flags & HasVideo) ? (multi ? videoTrackCount : 1) : 0;
  const int32_t audioValue = (flags & HasAudio) ? (multi ? audioTrackCount : 1) : 0;
  System::Log::verbose(kOpenPlace, L"[%ls] INPUT_INFO.flag=%d video=%d audio=%d multitrack=%d time2frame=%d",
                       plugin_.name.c_str(), info.flag, videoValue, audioValue, multi ? 1 : 0,
                       (flags & ConvertsTime) ? 1 : 0);
  return true;
}

bool ExternalInputPlugin::ExternalInputFile::takeVideo(const INPUT_INFO& info, const BITMAPINFOHEADER& header) {
  // Sizes are taken as positive; a picture the GPU cannot hold, a rate of no frames or a negative
  // count does not open.
  const int64_t w = std::llabs(static_cast<int64_t>(header.biWidth));
  // The widening comes before llabs because -2147483648 has no positive 32-bit counterpart; in 64
  // bits it becomes 2147483648 and fails the limit. A height of -1080 becomes 1080.
  const int64_t h = std::llabs(static_cast<int64_t>(header.biHeight));
  const int32_t pixelFormat = formatOfFrames(header);
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide || info.rate <= 0 || info.scale <= 0 || info.frame_count < 0 ||
      pixelFormat == 0) {
    return false;
  }
  flags |= HasVideo;
  frameCount = info.frame_count;
  rate = static_cast<uint32_t>(info.rate);
  scale = static_cast<uint32_t>(info.scale);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  format = pixelFormat;
  return true;
}

bool ExternalInputPlugin::ExternalInputFile::takeAudio(const INPUT_INFO& info, const WAVEFORMATEX& wave) {
  // The blocks are sized from the shape: one that cannot be converted or is absurdly large does
  // not open.
  if ((wave.wFormatTag != 1 && wave.wFormatTag != 3) ||
      !isSaneAudio(wave.nSamplesPerSec, wave.nChannels, wave.wBitsPerSample)) {
    return false;
  }
  flags |= HasAudio;
  sampleCount = info.audio_sample_count;
  formatTag = wave.wFormatTag;
  channels = wave.nChannels;
  sampleRate = wave.nSamplesPerSec;
  bitsPerSample = wave.wBitsPerSample;
  return true;
}

std::shared_ptr<Media::ImageBuffer> ExternalInputPlugin::ExternalInputFile::readVideo(int32_t frame) {
  if (!(flags & HasVideo)) return nullptr;
  Cache::SharedBuffer& shared = readBuffer(Cache::SharedBufferKind::VideoRead);
  // The buffer's mutex is taken before the plug-in's, the order the class requires; it stays held
  // until the frame has been converted, as the next read overwrites the same memory.
  std::lock_guard lock(shared.mutex);
  Platform::Media::BitmapInfoHeader header{};
  Media::ImageBuffer::getBitmapInfoHeader(header, format, static_cast<uint32_t>(width), height);
  shared.buffer.allocMemory(header.biSizeImage);
  void* bits = shared.buffer.data();
  const INPUT_PLUGIN_TABLE& t = table_;
  INPUT_HANDLE handle = handle_;
  plugin_.serialised([&] {
    return callPluginGuarded([&t, handle, frame, bits] { return t.func_read_video(handle, frame, bits); },
                             "table.func_read_video", "Plugin::ExternalInputPlugin::ExternalInputFile::readVideo",
                             plugin_.information);
  });
  auto image = Media::ImageBuffer::create(format, static_cast<uint32_t>(width), height, 0);
  image->convertFrom(header, bits, header.biSizeImage);
  return image;
}

std::shared_ptr<Media::AudioBlockBuffer> ExternalInputPlugin::ExternalInputFile::readAudio(int32_t block) {
  if (!(flags & HasAudio)) return nullptr;
  AudioBlockFill fill(*this);
  // The plug-in counts samples in 32 bits: what lies past them is silence.
  const int64_t first = static_cast<int64_t>(block) * sampleRate;
  // At 48000 Hz block 44739 starts at sample 2147472000 and is read; block 44740 would start at
  // 2147520000, past the signed 32-bit limit, and gets no call. The product is taken in 64 bits so
  // that it can be compared at all.
  if (block < 0 || first > std::numeric_limits<int32_t>::max()) return fill.finish();
  const INPUT_PLUGIN_TABLE& t = table_;
  INPUT_HANDLE handle = handle_;
  const auto start = static_cast<int32_t>(first);
  // A block holds one second, so its sample count equals the rate.
  const auto count = static_cast<int32_t>(sampleRate);
  uint8_t* bytes = fill.next();
  plugin_.serialised([&] {
    return callPluginGuarded(
        [&t, handle, start, count, bytes] { return t.func_read_audio(handle, start, count, bytes); },
        "table.func_read_audio", "Plugin::ExternalInputPlugin::ExternalInputFile::readAudio", plugin_.information);
  });
  return fill.finish();
}

int32_t ExternalInputPlugin::ExternalInputFile::timeToFrame(double time) {
  // The qualified name calls the base's conversion directly; a plain call would come back to this
  // method.
  if (!(flags & ConvertsTime)) return InputFile::timeToFrame(time);
  const INPUT_PLUGIN_TABLE& t = table_;
  INPUT_HANDLE handle = handle_;
  return plugin_.serialised([&] {
    return callPluginGuarded([&t, handle, time] { return t.func_time_to_frame(handle, time); },
                             "table.func_time_to_frame", "Plugin::ExternalInputPlugin::ExternalInputFile::timeToFrame",
                             plugin_.information);
  });
}

}  // namespace Plugin
