// The object area's reactions that are no press: the object and part under the mouse, the wheel,
// the object's hint, and files dragged over and dropped onto the rows.
#include <algorithm>
#include <cmath>

#include "effect/EffectBase.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/InputPlugin.h"
#include "plugin/InputService.h"
#include "project/EditCommandAlias.h"
#include "project/EditCommandDrop.h"
#include "project/EditCommandMedia.h"
#include "project/EditCommandSections.h"
#include "project/EffectLookup.h"
#include "project/Object.h"
#include "project/Scene.h"
#include "ui/timeline/EditComponent.h"
#include "ui/timeline/EditLayerObjectControl.h"
#include "ui/window/ToolTips.h"
#include "ui/window/WindowMouseService.h"

namespace Component {

namespace {

// The media object definition for a file, empty when none takes it.
std::wstring mediaObjectFor(const std::wstring& path) {
  // A missing registry gives the same answer as an unknown file type, so callers need only test
  // for an empty name.
  Edit::EffectLookup* registry = Edit::EffectLookup::current();
  if (!registry) return {};
  return registry->getEffectNameForFile(path).value_or(std::wstring());
}

}  // namespace

// The sign is written separately and the digits come from the absolute value, so -3.25 gives
// -00:03.25. Hundredths are cut off, not rounded, and minutes do not roll over into hours: 3600
// seconds read 60:00.00.
std::wstring formatObjectLength(double seconds) {
  const double a = std::fabs(seconds);
  const auto whole = static_cast<int64_t>(a);
  return System::formatString(L"%ls%02lld:%02lld.%02lld", seconds < 0 ? L"-" : L"", static_cast<long long>(whole / 60),
                              static_cast<long long>(whole % 60),
                              static_cast<long long>(static_cast<int64_t>(a * 100) % 100));
}

void EditLayerObjectControl::releaseHover() {
  // Also an object that left the scene: an undo may put it back, and it must not come back marked.
  hover_.release();
  Window::ToolTips::hideHoverOf(this);
}

// Remembers the mouse position even when nothing is hit, then marks the object and the part of it
// under the mouse. The mark changes only if object, part or index differ from the last call.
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
    // The callback below is given only the new object's layer, so an old object on another row
    // must be released first.
    if (hover_.object && hover_.object->layer != object->layer) releaseHover();
    hover_.object = object;
    hover_.part = hit.part;
    hover_.index = hit.index;
    if (hover_.callback) hover_.callback(object->layer);
    trackMouseLeave();
  }
  // Stands outside the change test because the cursor is requested again on every move. The resize
  // shape appears on any part but the body, unless Control is held.
  if (hit.part != Body && service && !service->system().isKeyDown(Platform::VirtualKey::Control)) {
    service->requestedCursor = &Window::WindowMouseService::CursorSizeWE;
  }
}

void EditLayerObjectControl::onMouseMove(int32_t x, int32_t y) { updateHover(x, y); }

void EditLayerObjectControl::onMouseLeave() { releaseHover(); }

// ---- wheel ----

void EditLayerObjectControl::onWheel(int32_t x, int32_t, int32_t delta) {
  Edit::Scene* s = currentScene();
  if (!s) return;
  // At least 1, as the frame step below divides by it.
  const int32_t zoom = std::max(s->zoom.value, 1);
  if (keyDown(Platform::VirtualKey::Control)) {
    // The frame the zoom is centred on: the scene's cursor or the one under the mouse, depending
    // on the setting.
    const int32_t frame = owner_.ZoomFrameByCursorFrame
                              ? s->cursorFrame
                              : static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), INT32_MIN, INT32_MAX));
    owner_.setZoomAtFrame(Edit::FrameZoom(Edit::FrameZoom::stepZoom(zoom, delta > 0 ? 1 : -1)), frame, false);
    return;
  }
  const bool alt = keyDown(Platform::VirtualKey::Menu);
  // Alt swaps the two directions. With LayerWheelMode 0 the plain wheel scrolls frames and Alt
  // scrolls layers; any other value reverses this.
  if (alt == (owner_.LayerWheelMode != 0)) {
    // The step shrinks as the zoom grows, from 10000 frames at 100 to 1000 at 1000. A delta of
    // zero or less goes towards later frames.
    const int64_t step = 1000000 / zoom;
    const int64_t frame = static_cast<int64_t>(s->displayFrame) + (delta <= 0 ? step : -step);
    // Leaves the last page filling the view. When everything fits the difference is negative, and
    // 0 pins the view to the beginning.
    const int64_t largest = std::max(owner_.frameScrollMaximum() - owner_.visibleFrames(), 0);
    owner_.setScrollPosition(s->displayLayer, static_cast<int32_t>(std::clamp<int64_t>(frame, 0, largest)));
  } else {
    // Rows scroll one at a time, whatever the size of delta.
    const int32_t largest = std::max(owner_.layerScrollMaximum() - owner_.visibleLayers(), 0);
    owner_.setScrollPosition(std::clamp(s->displayLayer + (delta <= 0 ? 1 : -1), 0, largest), s->displayFrame);
  }
}

// ---- the object's hint ----

std::wstring EditLayerObjectControl::hoverText() const {
  // Builds the hint from the first effect's name, the object's own text, its start time and its
  // length. It is empty when there is nothing to describe, which onHover takes as no hint; a rate
  // of 0 is refused because the times divide by it.
  const Edit::Scene* s = currentScene();
  const Edit::Object* o = hover_.object.get();
  if (!s || !o || o->layer < 0 || o->effects.empty() || s->videoRate <= 0) return {};
  const std::wstring definition = o->effects.front()->getDisplayName();
  const std::wstring name = objectDisplayText(*o);
  const double rate = s->videoRate, scale = s->videoScale;
  wchar_t start[16];
  System::formatTime(start, static_cast<double>(o->start) * scale / rate);
  // The end frame is inclusive, hence the 1: frames 0..29 at rate 30 and scale 1 last exactly one
  // second.
  const std::wstring length = formatObjectLength((static_cast<double>(o->end) - o->start + 1) * scale / rate);
  // An object whose text equals its definition's name shows that name once.
  if (name == definition) return definition + System::formatString(L"\n%ls ( %ls )", start, length.c_str());
  return definition + System::formatString(L" : %ls\n%ls ( %ls )", name.c_str(), start, length.c_str());
}

void EditLayerObjectControl::onHover() {
  const std::wstring text = hoverText();
  if (!text.empty()) Window::ToolTips::showAtCursor(text, 0);
}

// ---- files dragged over and dropped ----

int32_t EditLayerObjectControl::dropFrame(int32_t x) const {
  // Never before frame 0, even if the mouse is left of it. onDragOver and onDrop both use this, so
  // the guide line and the new object get the same frame.
  auto frame = static_cast<int32_t>(std::clamp<int64_t>(frameAt(x), 0, INT32_MAX));
  if (editService->LayerObjectMoveSnap) {
    int32_t d = snapRadius();
    // Selected objects count as targets here, unlike in a drag of the selection, since none of
    // them is moving.
    if (snapFrame(frame, d, false, true, true) && std::abs(d) < snapRadius()) frame = std::max(frame + d, 0);
  }
  return frame;
}

// Judges by the first file alone, with the same order of tests as onDrop: object files, media,
// then a plugin's drop handler. The guide line is drawn only for the first two.
bool EditLayerObjectControl::onDragOver(int32_t x, int32_t, Window::DropRequest& request) {
  if (!currentScene() || request.files.empty()) return false;
  const std::wstring& path = request.files.front();
  const std::wstring extension = System::FileName::getExtension(path);
  if (extension == L"object" || !mediaObjectFor(path).empty()) {
    dropGuide_ = dropFrame(x);
    drawGuideLine(*dropGuide_);
    Window::ToolTips::showAtCursor(L"レイヤーに追加", 0);
    request.accepted = true;
    return true;
  }
  if (const std::shared_ptr<Plugin::InputPlugin> handler = Plugin::InputService::fileDropHandler(extension)) {
    std::wstring label = handler->name;
    if (Translate::TranslateService::isActive()) {
      label = Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu, label.c_str());
    }
    Window::ToolTips::showAtCursor(label, 0);
    request.accepted = true;
    return true;
  }
  return false;
}

// The guide is cleared before the overlay is restored; onDrop begins with the same steps.
void EditLayerObjectControl::onDragLeave() {
  dropGuide_.reset();
  restoreOverlay();
  Window::ToolTips::hide();
}

// Places the files one after another and stops at the first one nothing can take. That returns
// false, yet the files before it stay in the scene and those after it are not tried.
bool EditLayerObjectControl::onDrop(int32_t x, int32_t y, Window::DropRequest& request) {
  Edit::Scene* s = currentScene();
  dropGuide_.reset();
  restoreOverlay();
  Window::ToolTips::hide();
  if (!s || request.files.empty()) return false;
  // Copied: a command's dialog may run the loop while the request is still being delivered.
  const std::vector<std::wstring> files = request.files;
  // Comes before the frame is worked out, so that dropFrame sees the scene as it is after any
  // change of settings.
  if (editService->shouldAdjustSceneByDropFile(files.size())) editService->updateSceneSetting(files.front());
  const int32_t frame = dropFrame(x);
  const int32_t first = std::max(layerAt(std::max(y, 0)), 0);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::wstring& path = files[i];
    // The files go on successive rows at the same frame: three files dropped on layer 2 land on 2,
    // 3 and 4.
    const int32_t layer = first + static_cast<int32_t>(i);
    const std::wstring extension = System::FileName::getExtension(path);
    if (extension == L"object") {
      Edit::EditCommand::loadObjectAlias(path, layer, frame);
      continue;
    }
    if (const std::wstring media = mediaObjectFor(path); !media.empty()) {
      Edit::EditCommand::createObject(media, layer, frame, Edit::EditCommand::makeFileDropCallback(path));
      // Must directly follow createObject: the call names no object, so it depends on the state
      // the creation leaves behind.
      if (owner_.SeparateVideoAudio && Edit::EditCommand::canSeparateAudioObject()) {
        Edit::EditCommand::separateAudioObject();
      }
      continue;
    }
    if (const std::shared_ptr<Plugin::InputPlugin> handler = Plugin::InputService::fileDropHandler(extension)) {
      handler->fileDrop(path, layer, frame);
      continue;
    }
    Dialog::postNotice(L"このファイルには対応していません");
    return false;
  }
  return true;
}

}  // namespace Component
