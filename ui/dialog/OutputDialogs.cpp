#include "ui/dialog/OutputDialogs.h"

#include <array>

#include "project/Scene.h"
#include "ui/dialog/FileDialog.h"
#include "ui/dialog/SceneDialog.h"
#include "ui/dialog/SettingPages.h"

namespace Dialog {

namespace {

// The pages open from the picker's panel: owner is the picker's toolkit window (none in tests that
// call the writers directly, where the main window owns them).
template <class Page>
Page& ownedBy(Page& page, void* owner) {
  page.toolkitOwner = owner;
  return page;
}

}  // namespace

void installOutputDialogs(Plugin::OutputService::Hooks& hooks) {
  hooks.selectSaveFile = [](std::wstring& path, Plugin::OutputPlugin& writer, bool defaults) {
    // A writer of numbered files asks about existing ones itself, once, for the whole sequence.
    return selectSaveFile(path, writer.fileFilter.c_str(), writer.name.c_str(), &writer, defaults, defaults);
  };
  hooks.showSceneOutputSetting = [](void* owner, const Edit::Scene& scene, int32_t& outputWidth, int32_t& outputHeight,
                                    bool& audio) {
    // The scene's own settings show for reference only; the dialog writes back the output ones.
    int32_t width = scene.width, height = scene.height, sampleRate = scene.audioRate;
    Edit::RateScale rate{scene.videoRate, scene.videoScale};
    std::array<float, 4> background = scene.background;
    SceneDialog dialog(L"シーンの設定");
    return ownedBy(dialog, owner)
        .show(nullptr, &width, &height, &rate, &sampleRate, &background, &outputWidth, &outputHeight, &audio, true,
              nullptr);
  };
  hooks.showAviSetting = [](void* owner, const std::wstring& title, std::wstring& videoType, std::wstring& audioType) {
    AviFileSaveDialog dialog(title.c_str());
    return ownedBy(dialog, owner).show(nullptr, videoType, audioType);
  };
  hooks.showJpegSetting = [](void* owner, const std::wstring& title, int32_t& quality) {
    JpgFileSaveDialog dialog(title.c_str());
    return ownedBy(dialog, owner).show(nullptr, quality);
  };
  hooks.showSequenceSetting = [](void* owner, const std::wstring& title, int32_t& transparent, int32_t& quality) {
    SequentialFileSaveDialog dialog(title.c_str());
    return ownedBy(dialog, owner).show(nullptr, transparent, quality);
  };
}

void removeOutputDialogs(Plugin::OutputService::Hooks& hooks) {
  hooks.selectSaveFile = nullptr;
  hooks.showSceneOutputSetting = nullptr;
  hooks.showAviSetting = nullptr;
  hooks.showJpegSetting = nullptr;
  hooks.showSequenceSetting = nullptr;
}

}  // namespace Dialog
