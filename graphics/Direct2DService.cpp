#include "graphics/Direct2DService.h"

#include "foundation/Exception.h"
#include "foundation/Singleton.h"

namespace Media {

Direct2DService::Direct2DService() : Direct2DService(std::make_unique<Platform::Draw::TextFactory>()) {}

Direct2DService::Direct2DService(std::unique_ptr<Platform::Draw::TextFactory> textFactory)
    : factory(std::make_unique<Platform::Draw::GraphicsFactory>()), writeFactory(std::move(textFactory)) {
  fontManager.registerFont(*writeFactory);
}

// The members go in reverse order: the text factory, the drawing factory, then the font map.
Direct2DService::~Direct2DService() = default;

Direct2DService& Direct2DService::Get() {
  Direct2DService* service = System::Singleton<Direct2DService>::instance();
  if (!service) throw System::makeException("Media::Direct2DService::Get", "Direct2D service not created.");
  return *service;
}

}  // namespace Media
