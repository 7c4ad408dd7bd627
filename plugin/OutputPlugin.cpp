/*
 * Gives every file writer its shared behaviour: keeping settings, proposing a path and describing
 * the scene's output in the save picker's panel. The constructor names the settings section,
 * initializeSetting binds it to the user file, and destroying the bindings writes it back. An
 * output begins in createOutputFile(), which proposes a path, lets the picker hook change it and
 * hands the result to the writer's own overload. The panel's buttons go through onCommand, which
 * opens a dialog and returns the refreshed summary.
 */
#include "plugin/OutputPlugin.h"

#include <algorithm>
#include <cstdio>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "plugin/OutputService.h"
#include "project/EditService.h"
#include "project/Scene.h"

namespace Plugin {

namespace {

std::wstring translated(Translate::TranslateService::Table table, const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(table, text);
}

// "%f" without its trailing zeros and point: 29.970030 -> "29.97", 30.000000 -> "30".
std::wstring trimmedNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  std::string trimmed = text;
  // Zeros are cut only behind a point; without this test a text such as "100" would shrink to "1".
  if (trimmed.find('.') != std::string::npos) {
    trimmed.erase(trimmed.find_last_not_of('0') + 1);
    if (!trimmed.empty() && trimmed.back() == '.') trimmed.pop_back();
  }
  return System::toWide(trimmed);
}

}  // namespace

OutputRange getOutputRange(const Edit::Scene& scene) {
  OutputRange range{0, scene.lastFrame + 1, false};
  if (scene.rangeStart >= 0 && scene.rangeEnd >= 0) {
    // Both ends belong to the selection, hence the + 1: with lastFrame 99, a selection of 10 to 19
    // gives start 10 and count 10. One of 10 to 5 gives 5 - 10 + 1 = -4, which is passed on as it
    // is.
    range.start = std::clamp(scene.rangeStart, 0, scene.lastFrame);
    range.count = std::clamp(scene.rangeEnd, 0, scene.lastFrame) - range.start + 1;
    range.selected = true;
  }
  return range;
}

// Members are built in declaration order, so ownSettings comes before section_ and can't take its
// name yet; the body sets it. The section is made from this->name because the parameter of the
// same name has already been moved from. config_ and ownSettings keep a pointer into section_,
// which must therefore not change afterwards.
OutputPlugin::OutputPlugin(std::wstring name, std::wstring fileFilter, int32_t flags, std::wstring information)
    : name(std::move(name)),
      fileFilter(std::move(fileFilter)),
      information(std::move(information)),
      flags(flags),
      ownSettings(nullptr),
      section_("Output." + System::toNarrow(this->name)),
      config_(section_.c_str()) {
  ownSettings.section = section_.c_str();
}

OutputPlugin::~OutputPlugin() {
  // The bindings write the groups back before the parameters they refer to go; a writer's own
  // parameters are its members, gone by now, so the writer saves them in its own destructor.
  binding_.reset();
}

void OutputPlugin::saveOwnSettings() { ownBinding_.reset(); }

// A writer that sets HasSetting has to override this. For the others onInitDialog hides the row
// whose button leads here.
void OutputPlugin::showSetting(void*) {
  throw System::makeException("Plugin::OutputPlugin::showSetting", "not implement.");
}

std::wstring OutputPlugin::getSettingText() const { return name; }

void OutputPlugin::initializeSetting(int32_t index) {
  // An existing binding means the settings are loaded; a second call changes neither the order nor
  // the values.
  if (binding_) return;
  order = index;
  // The parameter has to be in config_ before the binding is made, since the binding loads what
  // the section holds at that moment.
  orderParameter_ = std::make_unique<System::Config::Int>(config_, "order", &order, index);
  binding_ = std::make_unique<System::Config::Binding>(config_, *userSettingFile_);
  if (!ownSettings.parameters().empty()) {
    ownBinding_ = std::make_unique<System::Config::Binding>(ownSettings, *userSettingFile_);
  }
}

// Without a service or a picker hook the result is the same as a cancelled picker. The hook may
// rewrite path, and the writer receives the rewritten one.
std::shared_ptr<OutputFile> OutputPlugin::createOutputFile() {
  const OutputService* service = OutputService::instance();
  if (!service || !service->hooks.selectSaveFile) return nullptr;
  std::wstring path = getDefaultFileName();
  return service->hooks.selectSaveFile(path, *this, true) ? createOutputFile(path) : nullptr;
}

std::wstring OutputPlugin::getDefaultFileName(const std::wstring& lastOutputPath, const std::wstring& projectPath,
                                              const wchar_t* filter) {
  if (lastOutputPath.empty()) {
    // A project never saved has no folder: the picker then opens where it likes.
    const std::wstring folder = System::FileName::getDirectoryName(projectPath);
    return folder.empty() ? std::wstring() : folder + L"/";
  }
  const std::vector<std::wstring> extensions = System::FileName::getFilterExtensions(filter);
  const std::wstring extension = System::FileName::getExtension(lastOutputPath);
  // A path whose extension the writer accepts is kept, as is any path when the filter names no
  // extension to replace it with.
  if (extensions.empty() || std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
    return lastOutputPath;
  }
  std::wstring path = lastOutputPath;
  const size_t separator = path.find_last_of(L"/\\");
  const size_t dot = path.rfind(L'.');
  // Only a dot behind the last separator starts an extension. For a writer of png,
  // "/out/movie.avi" becomes "/out/movie.png", while "/out.d/movie" keeps its folder name and
  // becomes "/out.d/movie.png".
  if (dot != std::wstring::npos && dot != 0 && (separator == std::wstring::npos || dot > separator)) {
    path.erase(dot);
  }
  return path + L"." + extensions.front();
}

std::wstring OutputPlugin::getDefaultFileName() const {
  const Edit::EditService& edit = Edit::EditService::get();
  return getDefaultFileName(edit.currentScene ? edit.currentScene->outputFile : std::wstring(), edit.project.path,
                            fileFilter.c_str());
}

std::wstring OutputPlugin::getOutputFormatText(const Edit::Scene& scene, int32_t flags) {
  if (!(flags & (Video | Audio))) return {};
  std::wstring text;
  if (flags & Video) {
    // An output size of 0 stands for the scene's own size, separately for width and height.
    const int32_t w = scene.outputWidth ? scene.outputWidth : scene.width;
    const int32_t h = scene.outputHeight ? scene.outputHeight : scene.height;
    text = std::to_wstring(w) + L"x" + std::to_wstring(h);
  }
  if (flags & SingleImage) return text;
  text += L" / ";
  if ((flags & Video) && scene.videoScale) {
    text += trimmedNumber(static_cast<double>(scene.videoRate) / scene.videoScale) + L"fps / ";
  }
  if ((flags & Audio) && scene.outputAudio) text += trimmedNumber(scene.audioRate / 1000.0) + L"khz / ";
  const OutputRange range = getOutputRange(scene);
  // The product is formed in 64 bits and divided last to keep the fraction: 1875 frames at
  // 30000/1001 are 1875 * 1001 * 100 / 30000 = 6256 hundredths, shown as 01:02.56. A rate of 0
  // gives length 0 instead of a division by zero.
  const int64_t hundredths = scene.videoRate ? int64_t{range.count} * scene.videoScale * 100 / scene.videoRate : 0;
  // A reversed selection has a negative length. Splitting the magnitude puts one sign in front;
  // the remainder of a negative number would bring a sign into each field.
  const int64_t magnitude = hundredths < 0 ? -hundredths : hundredths;
  wchar_t length[48];
  std::swprintf(length, 48, L"%ls%02d:%02d.%02d", hundredths < 0 ? L"-" : L"", static_cast<int32_t>(magnitude / 6000),
                static_cast<int32_t>(magnitude / 100 % 60), static_cast<int32_t>(magnitude % 100));
  text += length;
  if (range.selected) {
    text += L"(" + translated(Translate::TranslateService::Table::Dialog, L"選択範囲") + L")";
  }
  return text;
}

std::wstring OutputPlugin::getOutputFormatText() const {
  const Edit::EditService& edit = Edit::EditService::get();
  return edit.currentScene ? getOutputFormatText(*edit.currentScene, flags) : std::wstring();
}

// The text is read again after the dialog closes, whether it was confirmed or cancelled, so the
// panel shows what is now stored.
std::wstring OutputPlugin::onCommand(int32_t controlId, void* owner) {
  if (controlId == 1001) {
    showOutputFormatSetting(owner);
    return getOutputFormatText();
  }
  if (controlId == 1002) {
    showSetting(owner);
    return getSettingText();
  }
  return {};
}

void OutputPlugin::onInitDialog(Platform::FileChooser::Panel& panel) {
  const auto dialogText = [](const wchar_t* text) {
    return Translate::TranslateService::isActive() ? std::wstring(Translate::TranslateService::get().translateText(
                                                         Translate::TranslateService::Table::Dialog, text))
                                                   : std::wstring(text);
  };
  panel.setText(kFirstButton, dialogText(L"シーンの設定"));
  panel.setText(kSecondButton, dialogText(L"設定"));
  panel.setText(kFirstText, getOutputFormatText());
  panel.setText(kSecondText, getSettingText());
  panel.setRowVisible(1, (flags & HasSetting) != 0);
}

void OutputPlugin::onCommand(int32_t id) {
  if (!dialog || (id != kFirstButton && id != kSecondButton)) return;
  // The id is passed on unchanged, so the panel's two button constants must equal the 1001 and
  // 1002 tested there; another value would return an empty text and blank the label.
  const std::wstring text = onCommand(id, dialog->toolkitWindow());
  dialog->setText(id == kFirstButton ? kFirstText : kSecondText, text);
}

void OutputPlugin::showOutputFormatSetting(void* owner) {
  Edit::EditService& edit = Edit::EditService::get();
  if (edit.currentScene) showOutputFormatSetting(owner, *edit.currentScene);
}

void OutputPlugin::showOutputFormatSetting(void* owner, Edit::Scene& scene) {
  const OutputService* service = OutputService::instance();
  if (!service || !service->hooks.showSceneOutputSetting) return;
  // The dialog edits copies, so Cancel leaves the scene as it was.
  int32_t width = scene.outputWidth;
  int32_t height = scene.outputHeight;
  bool audio = scene.outputAudio;
  if (!service->hooks.showSceneOutputSetting(owner, scene, width, height, audio)) return;
  scene.outputWidth = width;
  scene.outputHeight = height;
  scene.outputAudio = audio;
  System::Log::info("Plugin::OutputPlugin::showOutputFormatSetting", "update scnene output setting");
}

}  // namespace Plugin
