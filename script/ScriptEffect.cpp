/*
 * Runs scripts as effects and manages the parameters they declare. While a script header is read,
 * items enter the key table of one effect and are noted in a resource; shareResource then gives
 * another effect the same resource with its own copies of those items. At render time the derived
 * kinds pass their script text to runEffectScript, which needs a resource with a Lua plugin and
 * runs the text in a temporary LuaInstance. Input and filter kinds return the resulting image,
 * while camera and scene change kinds discard it and rely on what the script does to the render
 * object.
 */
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

ScriptEffect::CommonResource::CommonResource() = default;
ScriptEffect::CommonResource::~CommonResource() = default;

ScriptEffect::ScriptEffect(const wchar_t* name, EffectKind kind, EffectMedia media, EffectMenuClass flag)
    : EffectBase(name, kind, media, flag) {}

ScriptEffect::~ScriptEffect() {
  // The key table owns the items; the list only points at them.
  items.clear();
}

// The name is copied into the new resource before the old one is released, because it may point
// into the old one's string. Afterwards it points into the new resource and is valid only as long
// as that string is neither changed nor freed.
void ScriptEffect::createResource() {
  auto fresh = std::make_shared<CommonResource>();
  // The registry key stays readable until setScript stores the script's own name.
  if (name) fresh->info.name = name;
  resource_ = std::move(fresh);
  name = resource_->info.name.c_str();
}

const Plugin::ScriptRecord& ScriptEffect::scriptRecord() const {
  // Without a resource callers get a reference to this lasting empty record, so reading its text
  // is possible before createResource has run.
  static const Plugin::ScriptRecord empty;
  return resource_ ? resource_->info : empty;
}

// The pointer is borrowed from the key table, and an unknown key gives null.
EffectItem* ScriptEffect::findItem(const std::string& key) const {
  const auto found = keyTable_.find(key);
  return found == keyTable_.end() ? nullptr : found->second.get();
}

EffectItem& ScriptEffect::adoptItem(const std::string& key, std::unique_ptr<EffectItem> item) {
  // A repeated key keeps the item stored first, and the new one is destroyed on return. Callers
  // must therefore go on with the returned reference, not with the item they passed in.
  const auto [position, inserted] = keyTable_.try_emplace(key, std::move(item));
  EffectItem& stored = *position->second;
  // The address of the key inside the table is stored, so the table must not move or erase entries
  // while params_ refers to them.
  params_.emplace_back(&position->first, &stored);
  // Only items new to the table during header reading join the shared list. That list holds
  // addresses into this effect's key table, so the table has to live for as long as shareResource
  // may walk the list.
  if (readingHeader_ && resource_ && inserted) resource_->params.push_back(&*position);
  return stored;
}

// Lists an item again without storing it. The key must already be in the table, since its entry
// supplies the address kept in params_. In the shared list this can repeat an entry, which
// shareResource handles by reusing the copy it has made.
EffectItem& ScriptEffect::appendParameter(const std::string& key, EffectItem& item) {
  const auto position = keyTable_.find(key);
  params_.emplace_back(&position->first, &item);
  if (readingHeader_ && resource_) resource_->params.push_back(&*position);
  return item;
}

namespace {

// The copies of the parameter kinds that need more than their label and value.
std::unique_ptr<EffectItem> copyNumber(EffectItemList& items, const EffectItemNumber& number) {
  // The item holds its numbers multiplied by scale, while the constructor is given them divided:
  // with scale 100, a stored default of 250 is passed as 2.5 and the step as 0.01. The copy starts
  // from the default, not from the current value.
  const double scale = number.scale;
  return std::make_unique<EffectItemNumber>(items, number.label, number.defaultValue / scale, number.minValue / scale,
                                            number.maxValue / scale, 1 / scale, 1);
}

std::unique_ptr<EffectItem> copyFile(EffectItemList& items, const EffectItemFile& file) {
  // Variables are expanded in a local string, so the source item keeps its path as written.
  std::wstring path = file.path;
  System::FileName::expandVariable(path);
  return std::make_unique<EffectItemFile>(items, file.label, std::move(path), kAllFilesFilter);
}

// The channels are widened before the shift and packed with red on top: red 0x12, green 0x34 and
// blue 0x56 give 0x123456.
std::unique_ptr<EffectItem> copyColor(EffectItemList& items, const EffectItemColor& color) {
  auto copy = std::make_unique<EffectItemColor>(
      items, color.label, (uint32_t{color.red} << 16) | (uint32_t{color.green} << 8) | color.blue, color.type);
  // Black is the colour items' none value.
  copy->none = color.type == 16 && color.red == 0 && color.green == 0 && color.blue == 0;
  return copy;
}

std::unique_ptr<EffectItem> copyFigure(EffectItemList& items, const EffectItemFigureSelect& figure) {
  // A listed figure is copied by its name. A negative index means there is no list entry, so the
  // index and the path are carried over by hand after construction.
  if (figure.index >= 0) {
    return std::make_unique<EffectItemFigureSelect>(items, figure.label, figure.list->getName(figure.index).c_str(),
                                                    EffectItemFigureSelect::kScript);
  }
  auto copy = std::make_unique<EffectItemFigureSelect>(items, figure.label, nullptr, EffectItemFigureSelect::kScript);
  copy->index = -1;
  copy->path = figure.path;
  return copy;
}

std::unique_ptr<EffectItem> copySections(EffectItemList& items, const EffectItemCheckSection& sections) {
  auto copy = std::make_unique<EffectItemCheckSection>(items, sections.label);
  // The copy always has exactly one value: the first of the source, or false when the source has
  // none.
  copy->values.assign(1, !sections.values.empty() && sections.values.front());
  return copy;
}

}  // namespace

void ScriptEffect::shareResource(const EffectBase& prototype) {
  // The cast to a reference throws std::bad_cast if the prototype is not a script effect.
  const auto& source = dynamic_cast<const ScriptEffect&>(prototype);
  resource_ = source.resource_;
  if (!resource_) return;
  // The name points into the shared resource, which this effect now helps keep alive.
  name = resource_->info.name.c_str();
  // The walk keeps the order of the header, so params_ lists the copies in the order the script
  // declared them.
  for (const ItemEntry* entry : resource_->params) {
    const std::string& key = entry->first;
    // The key already has an item here, from an earlier repeat in the list or from before the
    // call. It is listed again rather than copied, so both places refer to one item.
    if (EffectItem* taken = findItem(key)) {
      params_.emplace_back(&keyTable_.find(key)->first, taken);
      continue;
    }
    const EffectItem& from = *entry->second;
    if (from.type == 201) {
      // A group gathers this instance's copies of its members.
      from.to<EffectItemNumberGroup>();
      // If no members are found, the group is left out instead of being created empty.
      const std::vector<EffectItemNumber*> members = findVariableItems(key);
      if (!members.empty()) createTrackGroupItem(key, from.label, members);
      continue;
    }
    const auto position = keyTable_.try_emplace(key, copyParameter(from)).first;
    params_.emplace_back(&position->first, position->second.get());
  }
}

// Makes an independent item of the same type for shareResource. Groups of type 201 are handled
// there and would end in the exception below, as does any type without a case.
std::unique_ptr<EffectItem> ScriptEffect::copyParameter(const EffectItem& from) {
  const std::wstring& label = from.label;
  switch (from.type) {
    case 1: return copyNumber(items, from.to<EffectItemNumber>());
    case 5: return std::make_unique<EffectItemCheck>(items, label, from.to<EffectItemCheck>().value);
    case 7: return std::make_unique<EffectItemText>(items, label, from.to<EffectItemText>().text);
    case 8:
    case 100:
    case 101:
    // These four types share one class, so the type number is passed along to keep them apart.
    case 102: return std::make_unique<EffectItemString>(items, label, from.to<EffectItemString>().text, from.type);
    case 9: return copyFile(items, from.to<EffectItemFile>());
    case 10:
    case 16: return copyColor(items, from.to<EffectItemColor>());
    case 11: {
      const auto& select = from.to<EffectItemSelect>();
      return std::make_unique<EffectItemSelect>(items, label, select.value, select.list);
    }
    case 18: {
      const auto& font = from.to<EffectItemFontSelect>();
      // The font is passed by the name found at the source's index, not by the index itself.
      return std::make_unique<EffectItemFontSelect>(items, label, font.list->getName(font.value).c_str());
    }
    case 19: return copyFigure(items, from.to<EffectItemFigureSelect>());
    // Only the size is taken over; the source's bytes are not passed on.
    case 21: return std::make_unique<EffectItemData>(items, label, from.to<EffectItemData>().bytes.size(), nullptr);
    case 23: return std::make_unique<EffectItemFolder>(items, label, from.to<EffectItemFolder>().path);
    case 24: return copySections(items, from.to<EffectItemCheckSection>());
    case 103: return std::make_unique<EffectItemCheckInteger>(items, label, from.to<EffectItemCheckInteger>().value);
    case 203: return std::make_unique<EffectItemGroupLabel>(items, label, from.to<EffectItemGroupLabel>().folded);
    default: throw System::makeException("Effect::ScriptEffect::shareResource", "not implement.");
  }
}

ScriptEffect::RunResult ScriptEffect::runEffectScript(Render::RenderObject& context,
                                                      std::shared_ptr<Media::ResourceBuffer> image,
                                                      const std::string& text, float sceneChangeRatio,
                                                      Plugin::LuaBase::Lease* shared) const {
  Plugin::ScriptPlugin* plugin = resource_ ? resource_->info.plugin.get() : nullptr;
  // Casting a null plugin gives null, so a missing resource, a missing plugin and a plugin of
  // another kind all end in the same exception.
  auto* engine = dynamic_cast<Plugin::LuaBase*>(plugin);
  if (!engine) throw System::makeException("Effect::ScriptEffect::runEffectScript", "not found script plugin.");
  Plugin::LuaInstance instance(*engine, *this, context, shared);
  // The image must be in place before the script runs, and it is taken back afterwards because the
  // script may have replaced it. The instance ends with this call, so the results are moved out of
  // it. An exception passes to the caller and no result is returned.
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
  // The picture has been moved into the run, so on failure there is nothing left to hand back and
  // the result is null.
  try {
    return runEffectScript(context.video(), std::move(image), text).image;
  } catch (const System::RepeatedError&) {
    return nullptr;
  } catch (const std::exception& e) {
    System::Log::warn(place, "script exception: %s", e.what());
    return nullptr;
  }
}

void ScriptEffect::createResourceWithDefaultEngine() {
  // The qualified call avoids virtual dispatch. ScriptEdit::createResource calls this method, so
  // an unqualified call would come back here without end.
  ScriptEffect::createResource();
  // Without a script service the record has no plugin, and a later run fails in runEffectScript.
  if (Plugin::ScriptService* scripts = Plugin::ScriptService::instance()) {
    resource_->info.plugin = scripts->findScriptPlugin(nullptr);
  }
}

// ---- the file-drop kinds ----

namespace {

// Returns the first match in list order, or null. The callers still check the class with a cast,
// since the type number alone does not prove it.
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
      // The path goes to the first file item, whichever item the event names; hovering, in
      // contrast, looks at the event's own item.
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

// The path itself is not examined: having a file item to receive it is enough.
bool ScriptEffectDropFile::acceptDropFile(const std::wstring&) {
  EffectItem* file = firstOfType(items, 9);
  return file && dynamic_cast<EffectItemFile*>(file);
}

// Reports at most one file item and one folder item, the first of each.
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

// The new effect has no script parameters yet; they come with createResource and header reading,
// or with shareResource.
std::shared_ptr<EffectBase> ScriptInput::create() const { return std::make_shared<ScriptInput>(name); }

std::shared_ptr<Media::ResourceBuffer> ScriptInput::inputVideo(EffectContext& context) {
  // The script starts without an image, so the result is whatever image it leaves in the run,
  // possibly none.
  return runOnImage(context, nullptr, scriptRecord().text, "Effect::ScriptInput::inputVideo");
}

ScriptFilter::ScriptFilter(const wchar_t* name)
    : ScriptEffectDropFile(name, EffectKind::Filter, EffectMedia::Video, EffectMenuClass::Video) {
  label = L"アニメーション効果";
}

std::shared_ptr<EffectBase> ScriptFilter::create() const {
  auto effect = std::make_shared<ScriptFilter>(name);
  // The constructor does not take this flag, so it is carried over here.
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

// The script comes from a text item rather than a script record, so the engine has to be set here
// for filterVideo to work.
void ScriptEdit::createResource() { createResourceWithDefaultEngine(); }

std::shared_ptr<Media::ResourceBuffer> ScriptEdit::filterVideo(EffectContext& context,
                                                               std::shared_ptr<Media::ResourceBuffer> picture) {
  // The item's current text is converted on each call, so an edit takes effect at the next
  // rendering.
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

// Runs without an image and ignores the result, so only the script's changes to the render object
// count. The handlers keep a failing script from stopping the rendering.
void CameraScript::preInputVideo(EffectContext& context) {
  try {
    runEffectScript(context.video(), nullptr, scriptRecord().text);
  } catch (const System::RepeatedError&) {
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

// Asks for the picture that controlVideo later takes, so this step has to come first.
void SceneChangeScript::preInputVideo(EffectContext& context) { Render::requestTransitionPicture(context.video()); }

void SceneChangeScript::controlVideo(EffectContext& effectContext) {
  constexpr const char* kPlace = "Effect::SceneChangeScript::controlVideo";
  Render::RenderObject& context = effectContext.video();
  // Camera and group control are cleared before the picture is fetched, so they are gone even when
  // there is none and the script does not run.
  context.view.camera.reset();
  context.view.groupControl.reset();
  std::shared_ptr<Media::ResourceBuffer> before = Render::takeTransitionPicture(context, kPlace);
  if (!before) return;
  try {
    // The returned image is dropped, so the transition shows only through what the script draws.
    // When this effect comes first on the object, drawIntoFrame sends those draws straight to the
    // frame.
    runEffectScript(context, std::move(before), scriptRecord().text, Render::transitionProgress(context));
  } catch (const System::RepeatedError&) {
  } catch (const std::exception& e) {
    System::Log::warn(kPlace, "script exception: %s", e.what());
  }
}

}  // namespace Effect
