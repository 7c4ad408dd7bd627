#include "script/ScriptEffect.h"

#include "effect/EffectItemButton.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemCheckSection.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemData.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemText.h"
#include "effect/MessageHost.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "graphics/ResourceBuffer.h"
#include "graphics/ShaderBase.h"
#include "render/RenderObject.h"
#include "render/TransitionPicture.h"
#include "script/LuaInstance.h"
#include "script/ScriptService.h"

namespace Effect {

namespace {

constexpr wchar_t kAllFiles[] = L"AllFile (*.*)\0*.*\0";

}  // namespace

ScriptEffect::CommonResource::CommonResource() = default;
ScriptEffect::CommonResource::~CommonResource() = default;

ScriptEffect::ScriptEffect(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag)
    : EffectBase(name, kind, media, flag) {}

ScriptEffect::~ScriptEffect() {
  // The key table owns the items; the list only points at them.
  items.clear();
}

void ScriptEffect::createResource() {
  auto fresh = std::make_shared<CommonResource>();
  // The registry key stays readable until setScript stores the script's own name.
  if (name) fresh->info.name = name;
  resource_ = std::move(fresh);
  name = resource_->info.name.c_str();
}

const Plugin::ScriptRecord& ScriptEffect::scriptRecord() const {
  static const Plugin::ScriptRecord empty;
  return resource_ ? resource_->info : empty;
}

EffectItem* ScriptEffect::findItem(const std::string& key) const {
  const auto found = keyTable_.find(key);
  return found == keyTable_.end() ? nullptr : found->second.get();
}

EffectItem& ScriptEffect::adoptItem(const std::string& key, std::unique_ptr<EffectItem> item) {
  const auto [position, inserted] = keyTable_.try_emplace(key, std::move(item));
  EffectItem& stored = *position->second;
  params_.emplace_back(&position->first, &stored);
  if (readingHeader_ && resource_ && inserted) resource_->params.push_back(&*position);
  return stored;
}

EffectItem& ScriptEffect::appendParameter(const std::string& key, EffectItem& item) {
  const auto position = keyTable_.find(key);
  params_.emplace_back(&position->first, &item);
  if (readingHeader_ && resource_) resource_->params.push_back(&*position);
  return item;
}

void ScriptEffect::shareResource(const EffectBase& prototype) {
  const auto& source = dynamic_cast<const ScriptEffect&>(prototype);
  resource_ = source.resource_;
  if (!resource_) return;
  name = resource_->info.name.c_str();
  for (const ItemEntry* entry : resource_->params) {
    const std::string& key = entry->first;
    if (EffectItem* taken = findItem(key)) {
      params_.emplace_back(&keyTable_.find(key)->first, taken);
      continue;
    }
    const EffectItem& from = *entry->second;
    const std::wstring& label = from.label;
    std::unique_ptr<EffectItem> made;
    switch (from.type) {
      case 1: {
        const auto& number = from.to<EffectItemNumber>();
        const double scale = number.scale;
        made = std::make_unique<EffectItemNumber>(items, label, number.defaultValue / scale, number.minValue / scale,
                                                  number.maxValue / scale, 1 / scale, 1);
        break;
      }
      case 5: made = std::make_unique<EffectItemCheck>(items, label, from.to<EffectItemCheck>().value); break;
      case 7: made = std::make_unique<EffectItemText>(items, label, from.to<EffectItemText>().text); break;
      case 8:
      case 100:
      case 101:
      case 102:
        made = std::make_unique<EffectItemString>(items, label, from.to<EffectItemString>().text, from.type);
        break;
      case 9: {
        std::wstring path = from.to<EffectItemFile>().path;
        System::FileName::expandVariable(path);
        made = std::make_unique<EffectItemFile>(items, label, std::move(path), kAllFiles);
        break;
      }
      case 10:
      case 16: {
        const auto& color = from.to<EffectItemColor>();
        auto copy = std::make_unique<EffectItemColor>(
            items, label, (uint32_t{color.red} << 16) | (uint32_t{color.green} << 8) | color.blue, from.type);
        // Black is the colour items' none value.
        copy->none = from.type == 16 && color.red == 0 && color.green == 0 && color.blue == 0;
        made = std::move(copy);
        break;
      }
      case 11: {
        const auto& select = from.to<EffectItemSelect>();
        made = std::make_unique<EffectItemSelect>(items, label, select.value, select.list);
        break;
      }
      case 18: {
        const auto& font = from.to<EffectItemFontSelect>();
        made = std::make_unique<EffectItemFontSelect>(items, label, font.list->getName(font.value).c_str());
        break;
      }
      case 19: {
        const auto& figure = from.to<EffectItemFigureSelect>();
        if (figure.index < 0) {
          auto copy = std::make_unique<EffectItemFigureSelect>(items, label, nullptr, EffectItemFigureSelect::kScript);
          copy->index = -1;
          copy->path = figure.path;
          made = std::move(copy);
        } else {
          made = std::make_unique<EffectItemFigureSelect>(items, label, figure.list->getName(figure.index).c_str(),
                                                          EffectItemFigureSelect::kScript);
        }
        break;
      }
      case 21:
        made = std::make_unique<EffectItemData>(items, label, from.to<EffectItemData>().bytes.size(), nullptr);
        break;
      case 23: made = std::make_unique<EffectItemFolder>(items, label, from.to<EffectItemFolder>().path); break;
      case 24: {
        const auto& sections = from.to<EffectItemCheckSection>();
        auto copy = std::make_unique<EffectItemCheckSection>(items, label);
        copy->values.assign(1, !sections.values.empty() && sections.values.front());
        made = std::move(copy);
        break;
      }
      case 103:
        made = std::make_unique<EffectItemCheckInteger>(items, label, from.to<EffectItemCheckInteger>().value);
        break;
      case 201: {
        from.to<EffectItemNumberGroup>();
        const std::vector<EffectItemNumber*> members = findVariableItems(key);
        if (!members.empty()) createTrackGroupItem(key, label, members);
        continue;
      }
      case 203:
        made = std::make_unique<EffectItemGroupLabel>(items, label, from.to<EffectItemGroupLabel>().folded);
        break;
      default: throw System::makeException("Effect::ScriptEffect::shareResource", "not implement.");
    }
    const auto position = keyTable_.try_emplace(key, std::move(made)).first;
    params_.emplace_back(&position->first, position->second.get());
  }
}

ScriptEffect::RunResult ScriptEffect::runEffectScript(Render::RenderObject& context,
                                                      std::shared_ptr<Media::ResourceBuffer> image,
                                                      const std::string& text, float sceneChangeRatio,
                                                      Plugin::LuaBase::Lease* shared) const {
  Plugin::ScriptPlugin* plugin = resource_ ? resource_->info.plugin.get() : nullptr;
  auto* engine = dynamic_cast<Plugin::LuaBase*>(plugin);
  if (!engine) throw System::makeException("Effect::ScriptEffect::runEffectScript", "not found script plugin.");
  Plugin::LuaInstance instance(*engine, *this, context, shared);
  instance.image = std::move(image);
  instance.sceneChangeRatio = sceneChangeRatio;
  instance.executeEffect(text);
  RunResult result;
  result.image = std::move(instance.image);
  result.message = std::move(instance.messageText);
  result.drawn = instance.drawn;
  return result;
}

std::shared_ptr<Media::ResourceBuffer> ScriptEffect::runOnImage(EffectContext& context,
                                                                std::shared_ptr<Media::ResourceBuffer> image,
                                                                const std::string& text, const char* place) const {
  try {
    return runEffectScript(context.video(), std::move(image), text).image;
  } catch (const std::exception& e) {
    System::Log::warn(place, "script exception: %s", e.what());
    return nullptr;
  }
}

void ScriptEffect::createResourceWithDefaultEngine() {
  ScriptEffect::createResource();
  if (Plugin::ScriptService* scripts = Plugin::ScriptService::instance()) {
    resource_->info.plugin = scripts->findScriptPlugin(nullptr);
  }
}

// ---- the file-drop kinds ----

namespace {

EffectItem* firstOfType(const EffectItemList& items, uint8_t type) {
  for (EffectItem* item : items) {
    if (item->type == type) return item;
  }
  return nullptr;
}

}  // namespace

bool ScriptEffectDropFile::onItemEvent(EffectItemEvent& event) {
  switch (event.kind) {
    case ItemEventKind::FileGiven: {
      EffectItem* file = firstOfType(items, 9);
      if (!file || !dynamic_cast<EffectItemFile*>(file)) return false;
      file->setFilePath(event.filePath);
      return true;
    }
    case ItemEventKind::FileHover: {
      if (!event.item) return false;
      if (event.item->type == 9) {
        showToolTip(event.item->to<EffectItemFile>().path);
        return true;
      }
      if (event.item->type == 23) {
        showToolTip(event.item->to<EffectItemFolder>().path);
        return true;
      }
      return false;
    }
    default: return false;
  }
}

bool ScriptEffectDropFile::acceptDropFile(const std::wstring&) {
  EffectItem* file = firstOfType(items, 9);
  return file && dynamic_cast<EffectItemFile*>(file);
}

void ScriptEffectDropFile::collectFiles(FileCollector& collector) {
  EffectItem* file = firstOfType(items, 9);
  if (file && dynamic_cast<EffectItemFile*>(file)) collector.addFileItem(*file);
  EffectItem* folder = firstOfType(items, 23);
  if (folder && dynamic_cast<EffectItemFolder*>(folder)) collector.addFileItem(*folder);
}

// ---- custom objects and animation effects ----

ScriptInput::ScriptInput(const wchar_t* name)
    : ScriptEffectDropFile(name, EffectKind::Input, EffectMedia::Video, EffectMenuClass::Video) {
  label = L"カスタムオブジェクト";
}

std::shared_ptr<EffectBase> ScriptInput::create() const { return std::make_shared<ScriptInput>(name); }

std::shared_ptr<Media::ResourceBuffer> ScriptInput::inputVideo(EffectContext& context) {
  return runOnImage(context, nullptr, scriptRecord().text, "Effect::ScriptInput::inputVideo");
}

ScriptFilter::ScriptFilter(const wchar_t* name)
    : ScriptEffectDropFile(name, EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {
  label = L"アニメーション効果";
}

std::shared_ptr<EffectBase> ScriptFilter::create() const {
  auto effect = std::make_shared<ScriptFilter>(name);
  effect->filterObject = filterObject;
  return effect;
}

std::shared_ptr<Media::ResourceBuffer> ScriptFilter::filterVideo(EffectContext& context,
                                                                 std::shared_ptr<Media::ResourceBuffer> picture) {
  return runOnImage(context, std::move(picture), scriptRecord().text, "Effect::ScriptFilter::filterVideo");
}

// ---- スクリプト制御 ----

ScriptEdit::ScriptEdit()
    : ScriptEffect(L"スクリプト制御", EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video),
      script(items, L"スクリプト", L"") {
  label = L"アニメーション効果";
}

std::shared_ptr<EffectBase> ScriptEdit::create() const { return std::make_shared<ScriptEdit>(); }

void ScriptEdit::createResource() { createResourceWithDefaultEngine(); }

std::shared_ptr<Media::ResourceBuffer> ScriptEdit::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  return runOnImage(context, std::move(picture), System::toNarrow(script.text), "Effect::ScriptEdit::filterVideo");
}

// ---- the other script-file kinds ----

CameraScript::CameraScript(const wchar_t* name)
    : ScriptEffectDropFile(name, EffectKind::Filter, EffectMedia::CameraLight, EffectMenuClass::CameraLight) {
  label = L"カメラ効果";
}

std::shared_ptr<EffectBase> CameraScript::create() const {
  auto effect = std::make_shared<CameraScript>(name);
  effect->filterObject = filterObject;
  return effect;
}

void CameraScript::preInputVideo(EffectContext& context) {
  try {
    runEffectScript(context.video(), nullptr, scriptRecord().text);
  } catch (const std::exception& e) {
    System::Log::warn("Effect::CameraScript::preInputVideo", "script exception: %s", e.what());
  }
}

SceneChangeScript::SceneChangeScript(const wchar_t* name)
    : ScriptEffectDropFile(name, EffectKind::Control, EffectMedia::Video, EffectMenuClass::SceneChange) {
  label = L"シーンチェンジ";
  flushCameraFirst = true;
  switchByLabel = true;
}

std::shared_ptr<EffectBase> SceneChangeScript::create() const { return std::make_shared<SceneChangeScript>(name); }

OutputView SceneChangeScript::getOutputView(EffectContext& context) { return context.view; }

void SceneChangeScript::preInputVideo(EffectContext& context) { Render::requestTransitionPicture(context.video()); }

void SceneChangeScript::controlVideo(EffectContext& effectContext) {
  constexpr const char* kPlace = "Effect::SceneChangeScript::controlVideo";
  Render::RenderObject& context = effectContext.video();
  context.view.camera.reset();
  context.view.groupControl.reset();
  std::shared_ptr<Media::ResourceBuffer> before = Render::takeTransitionPicture(context, kPlace);
  if (!before) return;
  try {
    runEffectScript(context, std::move(before), scriptRecord().text, Render::transitionProgress(context));
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "script exception: %s", e.what());
  }
}

}  // namespace Effect
