#pragma once

#include <memory>

#include "foundation/Singleton.h"
#include "render/RenderAudioWorker.h"
#include "render/RenderVideoWorker.h"
#include "render/player/MoviePlayer.h"

namespace Render {

// The render workers of the program: the video worker, then the audio worker, then the player,
// built at start-up right after the edit service; every edit stops playback first (the scope
// hook); the audio cache renders scene sound
// through the audio worker while the service exists. Shutdown stops the render threads before the
// windows go; the service itself goes later.
// Threads: built, stopped and destroyed on the UI thread; the workers say what runs where.
class RenderService {
 public:
  RenderService();
  explicit RenderService(const RenderVideoWorker::Model& model);
  ~RenderService();
  RenderService(const RenderService&) = delete;
  RenderService& operator=(const RenderService&) = delete;

  static RenderService* instance() { return System::Singleton<RenderService>::instance(); }

  // Stops the video threads ("RenderVideoWorker", then "RenderObjectWorkerVideo"), then the audio
  // threads.
  void stopThreads();

  RenderVideoWorker videoWorker;
  RenderAudioWorker audioWorker;
  // Declared after the workers: it goes first, stopping playback while they still run.
  MoviePlayer player{videoWorker, audioWorker};

 private:
  // The scope hook that stops playback and the caches' slots for scene frames and sound.
  void connectSlots();
};

}  // namespace Render
