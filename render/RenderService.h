#pragma once

#include <memory>

#include "foundation/Singleton.h"
#include "render/RenderVideoWorker.h"

namespace Render {

// The render workers of the program: the video worker (the audio worker and the player join it),
// built at start-up right after the edit service. Shutdown stops the render threads before the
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

  // Stops the video threads ("RenderVideoWorker", then "RenderObjectWorkerVideo").
  void stopThreads();

  RenderVideoWorker videoWorker;
};

}  // namespace Render
