/*
 * Turns the edited scene and the project path into ready strings and passes them to the main
 * window's footer and title. Event listeners refresh the scene and time strings, then
 * updateFooterTexts() expands the two templates from them. The expansion reads those stored
 * strings, not the scene, so they must be updated before it. The title is built separately from
 * the path and the modified flag.
 */
#include "ui/tools/StatusComponent.h"

#include "foundation/FileName.h"
#include "foundation/FrameRate.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "project/Scene.h"
#include "ui/window/WindowService.h"

namespace Component {

namespace {

// Read at construction, so an existing instance does not notice a later change of the template.
std::wstring styleTemplate(const char* key) {
  return Setting::SettingService::get().styleConf.getOrAddValue("Format", key).toString(std::wstring());
}

std::wstring timeText(double seconds) {
  wchar_t buffer[16];
  System::formatTime(buffer, seconds);
  return buffer;
}

}  // namespace

StatusComponent::StatusComponent()
    : windowService_(Window::WindowService::get()),
      leftTemplate_(styleTemplate("FooterLeft")),
      rightTemplate_(styleTemplate("FooterRight")) {
  // No text is made by the constructor itself; the strings stay empty until an event arrives.
  eventService->sceneListeners.add(this, [this](int32_t) {
    updateSceneTexts();
    updateTimeTexts();
    updateFooterTexts();
    updateWindowTitle();
  });
  eventService->cursorFrameListeners.add(this, [this](int32_t) { followFrames(); });
  eventService->objectListeners.add(this, [this](const std::shared_ptr<Edit::Object>&) { followFrames(); });
  eventService->modifiedListeners.add(this, [this](bool modified) {
    // Kept as a member because scene events rebuild the title too and do not carry the flag.
    modified_ = modified;
    updateWindowTitle();
  });
}

StatusComponent::~StatusComponent() = default;

void StatusComponent::followFrames() {
  const Edit::Scene* scene = editService->currentScene.get();
  // Object events often leave both frames as they were; comparing with the stored pair spares the
  // expansion and the footer update.
  if (!scene || (scene->cursorFrame == cursorFrame_ && scene->lastFrame == lastFrame_)) return;
  updateTimeTexts();
  updateFooterTexts();
}

std::wstring StatusComponent::expandStatusVariable(const std::wstring& name) const {
  // The table points at the members, so building it copies no text. A new variable needs its
  // member and an entry here.
  const std::pair<const wchar_t*, const std::wstring*> values[] = {
      {L"ProjectName", &projectName_}, {L"SceneName", &sceneName_},       {L"Resolution", &resolution_},
      {L"FrameRate", &frameRate_},     {L"SamplingRate", &samplingRate_}, {L"CurrentTime", &currentTime_},
      {L"TotalTime", &totalTime_},     {L"CurrentFrame", &currentFrame_}, {L"TotalFrame", &totalFrame_}};
  for (const auto& [key, value] : values) {
    if (name == key) return *value;
  }
  // The placeholder expands to nothing and the rest of the template survives. The warning comes
  // again with each expansion.
  System::Log::warn("Component::StatusComponent::expandStatusVariable", L"invalid footer text variable. {%ls}",
                    name.c_str());
  return {};
}

void StatusComponent::updateSceneTexts() {
  // A copy, because the variables are expanded in place and the project's own path must stay as
  // stored.
  std::wstring path = editService->project.path;
  if (path.empty()) {
    projectName_.clear();
  } else {
    System::FileName::expandVariable(path);
    projectName_ = System::FileName::getNameWithoutExtension(path);
  }
  const Edit::Scene* scene = editService->currentScene.get();
  // The project name is already updated by now; without a scene the other texts keep their last
  // values.
  if (!scene) return;
  sceneName_ = scene->name;
  resolution_ = System::formatString(L"%dx%d", scene->width, scene->height);
  frameRate_ = System::formatNumberShort(Edit::toFrameRate(scene->videoRate, scene->videoScale)) + L"fps";
  // The divisor is a double to keep the fraction: 44100 becomes 44.1, not 44.
  samplingRate_ = System::formatNumberShort(scene->audioRate / 1000.0) + L"khz";
}

void StatusComponent::updateTimeTexts() {
  const Edit::Scene* scene = editService->currentScene.get();
  if (!scene) return;
  cursorFrame_ = scene->cursorFrame;
  lastFrame_ = scene->lastFrame;
  // A scene of no rate would divide by zero; its times read as 0.
  const double secondsPerFrame = scene->videoRate > 0 ? static_cast<double>(scene->videoScale) / scene->videoRate : 0.0;
  currentTime_ = timeText(cursorFrame_ * secondsPerFrame);
  // Frames count from 0, so the length is one more than the last: lastFrame 299 at rate 30 and
  // scale 1 is 300 frames, or 10 seconds. The shown frame numbers are raised by 1 in the same way.
  totalTime_ = timeText((lastFrame_ + 1.0) * secondsPerFrame);
  currentFrame_ = std::to_wstring(cursorFrame_ + 1);
  totalFrame_ = std::to_wstring(lastFrame_ + 1);
}

void StatusComponent::updateFooterTexts() {
  const auto expand = [this](const std::wstring& pattern) {
    std::wstring text = pattern;
    System::expandBracedVariables(text, [this](const std::wstring& name) { return expandStatusVariable(name); });
    return text;
  };
  left_ = expand(leftTemplate_);
  right_ = expand(rightTemplate_);
  // The footer gets addresses, so the texts are members that outlive this call.
  windowService_.footer().setStatusText(&left_, &right_);
}

void StatusComponent::updateWindowTitle() {
  const std::wstring& path = editService->project.path;
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // The extension stays: a modified "work/movie.abc" shows as "movie.abc*". A project without a
  // path gets an empty title and no asterisk.
  if (!name.empty() && modified_) name += L"*";
  windowService_.setTitleText(name);
}

}  // namespace Component
