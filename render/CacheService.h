#pragma once

#include "foundation/SharedBuffer.h"
#include "foundation/Singleton.h"

namespace Cache {

// The holder of the shared media buffers and of the caches. Each buffer is published for the
// readers and the output path unless a buffer of its kind is published already; the holder's
// destruction withdraws them (output audio, output video, audio read, video read).
// Threads: built and destroyed on the UI thread; the buffers are used under their own mutexes.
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
  // rendered again. The image cache is not built yet: nothing to drop.
  void removeSceneSourcedImages() {}
  // The start of a video frame render: the VRAM cache's per-frame byte count becomes its last-frame
  // count. The VRAM cache is not built yet: nothing to count.
  void beginVideoFrame() {}

 private:
  SharedBuffer videoRead_;
  SharedBuffer audioRead_;
  SharedBuffer outputVideo_;
  SharedBuffer outputAudio_;
  // The image, audio, model, waveform and VRAM caches follow the buffers, in this order (the VRAM
  // cache is given the image cache); each reads its size from section "Cache" when built.
};

}  // namespace Cache
