/*
 * Offers four export choices (AVI, PNG, JPEG and a numbered image sequence) and does the writing
 * for each. Each writer class holds the user's settings and hands out an output object for a
 * chosen path; that object's save pulls frames through makeFrameSource and encodes them. The
 * output refers back to its writer, so the writer has to outlive it. Setting dialogs are reached
 * through hooks on OutputService, and with no service or no hook set the call ends with nothing
 * changed. Writers store their settings from their destructors.
 */
#include "plugin/OutputWriters.h"

#include <algorithm>

#include "foundation/TranslateService.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "plugin/ImageFileSave.h"
#include "plugin/InputPlugin.h"
#include "plugin/OutputFile.h"
#include "plugin/OutputService.h"

namespace Plugin {

namespace {

// The literal passed in is both the lookup key and the fallback: with no translation active it
// comes back unchanged. isActive is asked first, so get is reached only when there is something to
// look up.
std::wstring dialogText(const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Dialog, text);
}

// Looks in the Menu table instead of Dialog. The two PNG texts are used in a menu and as setting
// text, so a translation has to supply them in both tables.
std::wstring menuText(const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(Translate::TranslateService::Table::Menu, text);
}

// Null when there is no service. The pointer leads into the service object, so fetch it for each
// use instead of storing it.
const OutputService::Hooks* serviceHooks() {
  const OutputService* service = OutputService::instance();
  return service ? &service->hooks : nullptr;
}

class AviOutput final : public OutputFile {
 public:
  AviOutput(std::wstring path, const AviFileSave& writer) : OutputFile(std::move(path), writer), writer_(writer) {
    setVideoReadAhead(writer.readAhead);
    setAudioReadAhead(writer.readAhead);
  }
  bool save() override {
    // The layouts and the RIFF limit are read from the writer when saving starts, not when the
    // output was created.
    AviFileSaveFile file(fileName, writer_.videoType, writer_.audioType,
                         makeFrameSource({.straightAlpha = true, .standIns = true}), writer_.riffLimit);
    return file.save();
  }

 private:
  const AviFileSave& writer_;
};

class PngOutput final : public OutputFile {
 public:
  PngOutput(std::wstring path, const PngFileSave& writer) : OutputFile(std::move(path), writer), writer_(writer) {}
  bool save() override { return savePngFrame(makeFrameSource({}), fileName, writer_.transparent != 0); }

 private:
  const PngFileSave& writer_;
};

class JpgOutput final : public OutputFile {
 public:
  JpgOutput(std::wstring path, const JpgFileSave& writer) : OutputFile(std::move(path), writer), writer_(writer) {}
  // Clamped here as well as in showSetting, because quality is a public field bound to a stored
  // setting and can hold a value that never went through the dialog.
  bool save() override { return saveJpegFrame(makeFrameSource({}), fileName, std::clamp(writer_.quality, 1, 100)); }

 private:
  const JpgFileSave& writer_;
};

class SequentialOutput final : public OutputFile {
 public:
  // Unlike the other outputs, this one takes transparency and quality at construction, so later
  // changes to the writer do not reach it. The base is built first, which is why file_ can use
  // fileName and makeFrameSource here; path itself has already been moved from.
  SequentialOutput(std::wstring path, const SequentialFileSave& writer)
      : OutputFile(std::move(path), writer),
        file_(fileName, makeFrameSource({}), writer.transparent != 0, std::clamp(writer.quality, 1, 100)) {}
  // Runs before the output is handed out, so that a refused name never becomes an output.
  bool prepareFileNames() { return file_.prepareFileNames(); }
  bool save() override { return file_.save(); }

 private:
  SequentialFileSaveFile file_;
};

}  // namespace

// ---- AVI ----

AviFileSave::AviFileSave()
    : OutputPlugin(L"AVIファイル出力", makeFileFilter({L"AVI File (*.avi)", L"*.avi"}), Video | Audio | HasSetting),
      videoParameter_(ownSettings, "VideoType", &videoType, L"RGB24bit"),
      audioParameter_(ownSettings, "AudioType", &audioType, L"PCM16bit") {}

// Saving belongs in this destructor and not in the base's: the parameters point at videoType and
// audioType, which are already gone by the time the base destructor runs.
AviFileSave::~AviFileSave() { saveOwnSettings(); }

std::shared_ptr<OutputFile> AviFileSave::createOutputFile(const std::wstring& path) {
  return std::make_shared<AviOutput>(path, *this);
}

void AviFileSave::showSetting(void* owner) {
  const OutputService::Hooks* hooks = serviceHooks();
  if (!hooks || !hooks->showAviSetting) return;
  // The dialog edits copies, so when it returns false both fields keep their values, even if it
  // changed one of the strings.
  std::wstring video = videoType;
  std::wstring audio = audioType;
  if (!hooks->showAviSetting(owner, name, video, audio)) return;
  videoType = video;
  audioType = audio;
}

// With the default layouts this gives "Video: RGB24bit / Audio: PCM16bit".
std::wstring AviFileSave::getSettingText() const { return L"Video: " + videoType + L" / Audio: " + audioType; }

// ---- PNG ----

PngFileSave::PngFileSave()
    : OutputPlugin(L"PNGファイル出力", makeFileFilter({L"PNG File (*.png)", L"*.png"}),
                   Video | HasSetting | SingleImage),
      transparentParameter_(ownSettings, "transparent", &transparent, 1) {}

PngFileSave::~PngFileSave() { saveOwnSettings(); }

std::shared_ptr<OutputFile> PngFileSave::createOutputFile(const std::wstring& path) {
  return std::make_shared<PngOutput>(path, *this);
}

// Offers the two choices as a radio pair at the cursor instead of opening a dialog, so no owner
// window is needed. With transparent = 1 the first item gets the check mark and the second only
// the radio style.
void PngFileSave::showSetting(void*) {
  constexpr uint32_t kWith = 1;
  constexpr uint32_t kWithout = 2;
  Platform::MenuHandle menu = Platform::createPopupMenu();
  if (!menu) return;
  Platform::appendMenuItem(menu, kWith, menuText(L"PNGファイル(透過付き)"),
                           Platform::MenuRadio | (transparent ? uint32_t{Platform::MenuChecked} : 0u));
  Platform::appendMenuItem(menu, kWithout, menuText(L"PNGファイル(透過無し)"),
                           Platform::MenuRadio | (transparent ? 0u : uint32_t{Platform::MenuChecked}));
  const OutputService* service = OutputService::instance();
  const Platform::Point cursor = Platform::getCursorPos();
  // The service's own tracking is preferred and the platform call is the fallback. The menu has to
  // exist until tracking returns, so it is destroyed only afterwards.
  const uint32_t chosen = service ? service->trackPopupMenu(menu, cursor) : Platform::trackPopupMenu(menu, cursor);
  Platform::destroyMenu(menu);
  // A result that is neither id, as when no item was picked, leaves the setting as it was.
  if (chosen == kWith) transparent = 1;
  if (chosen == kWithout) transparent = 0;
}

std::wstring PngFileSave::getSettingText() const {
  return dialogText(transparent ? L"PNGファイル(透過付き)" : L"PNGファイル(透過無し)");
}

// ---- JPEG ----

JpgFileSave::JpgFileSave()
    : OutputPlugin(L"JPEGファイル出力", makeFileFilter({L"JPEG File (*.jpg;*.jpeg)", L"*.jpg;*.jpeg"}),
                   Video | HasSetting | SingleImage),
      qualityParameter_(ownSettings, "quality", &quality, 90) {}

JpgFileSave::~JpgFileSave() { saveOwnSettings(); }

std::shared_ptr<OutputFile> JpgFileSave::createOutputFile(const std::wstring& path) {
  return std::make_shared<JpgOutput>(path, *this);
}

void JpgFileSave::showSetting(void* owner) {
  const OutputService::Hooks* hooks = serviceHooks();
  if (!hooks || !hooks->showJpegSetting) return;
  int32_t value = quality;
  // A dialog value of 0 is stored as 1 and 150 as 100; if the dialog returns false, quality stays
  // untouched.
  if (hooks->showJpegSetting(owner, name, value)) quality = std::clamp(value, 1, 100);
}

std::wstring JpgFileSave::getSettingText() const { return dialogText(L"JPEG品質") + L":" + std::to_wstring(quality); }

// ---- numbered sequence ----

SequentialFileSave::SequentialFileSave()
    : OutputPlugin(L"連番ファイル出力", makeFileFilter({L"Imaeg File (*.png;*.jpg)", L"*.png;*.jpg"}),
                   Video | HasSetting),
      transparentParameter_(ownSettings, "transparent", &transparent, 1),
      qualityParameter_(ownSettings, "quality", &quality, 90) {}

SequentialFileSave::~SequentialFileSave() { saveOwnSettings(); }

std::shared_ptr<OutputFile> SequentialFileSave::createOutputFile() {
  const OutputService::Hooks* hooks = serviceHooks();
  if (!hooks || !hooks->selectSaveFile) return nullptr;
  // lastName_ is handed to the dialog and kept between calls, so a refused or earlier name is
  // there when the dialog opens again. The loop ends with an accepted name or when the dialog
  // returns false, which yields null.
  while (hooks->selectSaveFile(lastName_, *this, false)) {
    if (auto output = createOutputFile(lastName_)) return output;
  }
  return nullptr;
}

std::shared_ptr<OutputFile> SequentialFileSave::createOutputFile(const std::wstring& path) {
  auto output = std::make_shared<SequentialOutput>(path, *this);
  return output->prepareFileNames() ? output : nullptr;
}

void SequentialFileSave::showSetting(void* owner) {
  const OutputService::Hooks* hooks = serviceHooks();
  if (!hooks || !hooks->showSequenceSetting) return;
  // The flag is reduced to 0 or 1 for the dialog, and both values are edited as copies so that a
  // false return changes neither.
  int32_t withTransparency = transparent ? 1 : 0;
  int32_t value = quality;
  if (!hooks->showSequenceSetting(owner, name, withTransparency, value)) return;
  transparent = withTransparency;
  quality = std::clamp(value, 1, 100);
}

std::wstring SequentialFileSave::getSettingText() const {
  // Untranslated, with transparency on and quality 90, this reads "PNG透明色あり / JPEG品質:90". Each
  // part is translated separately, and the number is appended as is.
  return dialogText(L"PNG透明色") + dialogText(transparent ? L"あり" : L"なし") + L" / " + dialogText(L"JPEG品質") +
         L":" + std::to_wstring(quality);
}

}  // namespace Plugin
