// The object area's reactions that are no press: the object and part under the mouse.
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

void EditLayerObjectControl::releaseHover() {
  // An object that left the scene keeps the target until something else is hovered.
  if (hover_.object && hover_.object->layer < 0) return;
  hover_.release();
}

void EditLayerObjectControl::updateHover(int32_t x, int32_t y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  const std::shared_ptr<Edit::Object> object = hitObject(x, y);
  if (!object) {
    releaseHover();
    return;
  }
  const Hit hit = hitPart(*object, x);
  if (object != hover_.object || hit.part != hover_.part || hit.index != hover_.index) {
    if (hover_.object && hover_.object->layer != object->layer) releaseHover();
    hover_.object = object;
    hover_.part = hit.part;
    hover_.index = hit.index;
    if (hover_.callback) hover_.callback(object->layer);
    trackMouseLeave();
  }
  if (hit.part != Body && service && !service->system().isKeyDown(Platform::VirtualKey::Control)) {
    service->requestedCursor = &Window::WindowMouseService::CursorSizeWE;
  }
}

void EditLayerObjectControl::onMouseMove(int32_t x, int32_t y) { updateHover(x, y); }

void EditLayerObjectControl::onMouseLeave() { releaseHover(); }

void EditLayerObjectControl::onLeftDown(int32_t, int32_t) { pressed = true; }

void EditLayerObjectControl::onRightDown(int32_t, int32_t) { pressed = true; }

}  // namespace Component
