/*
 * Answers the effect framework's questions about scenes, media files and fonts, and hands it the
 * colour space names, layer positions and reference images, for the lifetime of one holder. The
 * scene, file and font answers look up their service on each call and fall back to an empty or
 * default result without it, which lets the holder be installed before the edit service exists and
 * remain after it has gone. The colour space names are instead copied once, at construction.
 */
#include "app/ReferenceHosts.h"

#include <vector>

#include "effect/EffectItemLayerObject.h"
#include "effect/EffectItemReference.h"
#include "effect/ReferenceHost.h"
#include "effect/ReferenceImageSource.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"
#include "graphics/Direct2DService.h"
#include "graphics/YUVformat.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/LayerObjectPosition.h"
#include "render/ReferenceImages.h"

namespace App {

namespace {

using Duration = Effect::ReferenceHost::Duration;

// Rate and scale stay two separate integers, so no rounding enters the frame rate here.
Duration lengthOf(const Edit::Scene& scene) { return {scene.lastFrame, scene.videoRate, scene.videoScale}; }

// Scenes come from the edit service while it exists (callers hold the model's lock), files from
// the input service's open-file cache.
class ServiceReferenceHost final : public Effect::ReferenceHost {
 public:
  // An id whose map entry holds a null pointer counts as missing, just like an unknown id.
  bool hasScene(int32_t id) override { return findScene(id) != nullptr; }
  std::wstring getSceneName(int32_t id) override {
    Edit::EditService* edit = Edit::EditService::instance();
    return edit ? edit->getSceneName(id) : std::wstring();
  }
  // Walks the scenes in the map's order and returns the first exact match, so with duplicate names
  // the later ones are not reachable by name.
  std::optional<int32_t> findSceneByName(const std::wstring& name) override {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit) return std::nullopt;
    for (const auto& [id, scene] : edit->project.scenes) {
      if (scene && scene->name == name) return id;
    }
    return std::nullopt;
  }
  std::optional<Duration> getSceneLastFrame(int32_t id) override {
    const Edit::Scene* scene = findScene(id);
    if (!scene) return std::nullopt;
    return lengthOf(*scene);
  }
  Duration getSceneLastFrame(const Edit::Scene& scene) override { return lengthOf(scene); }
  // A zero rate or scale is answered like a file that could not be opened, so the caller does not
  // get a duration without a usable frame rate.
  std::optional<Duration> getVideoLength(const std::wstring& path) override {
    Plugin::InputService* input = Plugin::InputService::instance();
    if (!input) return std::nullopt;
    const auto file = input->getFileHandle(path, Plugin::MediaKind::Video);
    if (!file || file->rate == 0 || file->scale == 0) return std::nullopt;
    return Duration{file->frameCount, static_cast<int32_t>(file->rate), static_cast<int32_t>(file->scale)};
  }
  std::wstring getMediaFileFilter() override {
    Plugin::InputService* input = Plugin::InputService::instance();
    if (!input) return {};
    const auto table = input->extTypeTable();
    // The image part comes first and nothing is put between the two, so each must be complete in
    // itself.
    return table ? table->imageFilter + table->videoFilter : std::wstring();
  }

 private:
  // The result is borrowed from the map's entry: use it only under the model's lock and do not
  // store it.
  static const Edit::Scene* findScene(int32_t id) {
    Edit::EditService* edit = Edit::EditService::instance();
    if (!edit) return nullptr;
    const auto it = edit->project.scenes.find(id);
    return it == edit->project.scenes.end() ? nullptr : it->second.get();
  }
};

// Installed as a function, so the family list is built anew on each call. The literal name serves
// as the fallback for the setting, and without the Direct2D service the list stays empty.
Effect::EffectItemFontSelect::FontSource fontSource() {
  Effect::EffectItemFontSelect::FontSource source;
  source.defaultFamily = L"Yu Gothic UI";
  if (Setting::SettingService* settings = Setting::SettingService::instance()) {
    source.defaultFamily = settings->fontSection.find("DefaultFamily").toString(source.defaultFamily);
  }
  if (Media::Direct2DService* d2d = System::Singleton<Media::Direct2DService>::instance()) {
    for (const Media::FontDefine* font : d2d->fontManager.getFontDefineList()) source.families.push_back(font->name);
  }
  return source;
}

struct ReferenceHosts final : HolderStack::Held {
  ReferenceHosts() {
    Effect::ReferenceHost::install(&host);
    Effect::EffectItemFontSelect::installFontSource(&fontSource);
    // The names keep the order of the table's entries. The list is filled before its address is
    // installed and is not changed afterwards.
    for (const Media::YUVformat::Entry& entry : Media::YUVformat::yuvToRgb().entries) colorSpaces.push_back(entry.name);
    Effect::EffectItemYUV::installColorSpaceNames(&colorSpaces);
    Effect::EffectItemLayerObject::installPositionSource(&Render::layerObjectView);
    Effect::ReferenceImageSource::install(&images);
  }
  // Uninstalls in reverse order while host, colorSpaces and images still exist, so no slot is left
  // pointing at a destroyed member.
  ~ReferenceHosts() override {
    Effect::ReferenceImageSource::install(nullptr);
    Effect::EffectItemLayerObject::installPositionSource(nullptr);
    Effect::EffectItemYUV::installColorSpaceNames(nullptr);
    Effect::EffectItemFontSelect::installFontSource(nullptr);
    Effect::ReferenceHost::install(nullptr);
  }
  ServiceReferenceHost host;
  std::vector<std::wstring> colorSpaces;
  Render::ReferenceImages images;
};

}  // namespace

std::unique_ptr<HolderStack::Held> makeReferenceHosts() { return std::make_unique<ReferenceHosts>(); }

}  // namespace App
