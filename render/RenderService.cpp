#include "render/RenderService.h"

namespace Render {

RenderService::RenderService() = default;

RenderService::RenderService(const RenderVideoWorker::Model& model) : videoWorker(model) {}

RenderService::~RenderService() { stopThreads(); }

void RenderService::stopThreads() { videoWorker.stop(); }

}  // namespace Render
