#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/SharedBuffer.h"
#include "foundation/Singleton.h"
#include "render/cache/AudioCache.h"
#include "render/cache/ImageCache.h"
#include "render/cache/KeptPictures.h"
#include "render/cache/ModelCache.h"
#include "render/cache/VramCache.h"
#include "render/cache/WaveformCache.h"

namespace Cache {

// The holder of the shared media buffers and of the caches. Each buffer is published for the
// readers and the output path unless a buffer of its kind is published already; the holder's
// destruction withdraws them (output audio, output video, audio read, video read). The caches
// follow the buffers: image, audio, model, waveform, VRAM (given the image cache), then the kept
// pictures; they go in the reverse order, each stopping its worker and writing its size setting back.
// Threads: built and destroyed on the UI thread; the buffers are used under their own mutexes,
// the caches from the threads each one names.
class CacheService {
 public:
  CacheService();
  ~CacheService();
  CacheService(const CacheService&) = delete;
  CacheService& operator=(const CacheService&) = delete;

  static CacheService* instance() { return System::Singleton<CacheService>::instance(); }
  // Throws when the service does not exist.
  static CacheService& get() { return System::Singleton<CacheService>::get(); }

  // Drops the image-cache entries of scene sources ("*" names), so that nested scene frames are
  // rendered again; the audio cache's likewise for the audio frames.
  void removeSceneSourcedImages() { image.removeSceneSources(); }
  void removeSceneSourcedAudio() { audio.removeSceneSources(); }
  // The start of a top-level video frame render of the request type (render thread, between
  // frames): the VRAM cache's frame accounting and its per-object images of that type.
  void beginVideoFrame(int32_t requestType = 0) { vram.beginFrame(requestType); }
  // The end of that render, once its object tasks have run: the scene frames held for it go.
  void endVideoFrame() { image.releaseHeldFrames(); }
  // The clear-cache command (inside an update scope): the kept pictures, the model cache, the VRAM
  // cache, the waveform cache, the image and audio caches, then the input service's open files;
  // the media generation goes up.
  void clearCaches();

 private:
  SharedBuffer videoRead_;
  SharedBuffer audioRead_;
  SharedBuffer outputVideo_;
  SharedBuffer outputAudio_;

 public:
  ImageCache image;
  AudioCache audio;
  ModelCache model;
  WaveformCache waveform{audio};
  VramCache vram{image};
  KeptPictures kept;
};

// Raised by every clear of the caches; media objects that keep decoded state compare it.
uint32_t mediaGeneration();
void raiseMediaGeneration();

}  // namespace Cache
