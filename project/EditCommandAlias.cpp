// The alias commands: saving objects and effects as alias files and placing or applying them.
#include "project/EditCommandAlias.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/EffectService.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "foundation/TranslateService.h"
#include "project/CommandHooks.h"
#include "project/EditCommand.h"
#include "project/EditService.h"
#include "project/Group.h"
#include "project/GroupNumbering.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/ObjectList.h"
#include "project/Scene.h"
#include "project/SectionLines.h"
#include "project/UndoService.h"

namespace Edit::EditCommand {

namespace {

namespace Lines = SectionLines;

constexpr const wchar_t* kLoadFailed = L"エイリアスの読み込みに失敗しました";
constexpr const wchar_t* kPartlyFailed = L"一部のオブジェクトの読み込みに失敗しました";
// The default object of an alias without frames spans 80 pixels of the timeline.
constexpr int64_t kDefaultSpan = 800000;

std::wstring translated(const wchar_t* text) {
  using Translate::TranslateService;
  const TranslateService* service = TranslateService::instance();
  if (!service || !TranslateService::isActive()) return text;
  return service->translateText(TranslateService::Table::Dialog, text);
}

// The extension argument must be lower case and without its dot, since only the path's side is
// folded, and only A to Z. A dot before the last slash belongs to a folder: "a.b/effect" has no
// extension, while "x/Blur.EFFECT" matches "effect".
bool lowerExtensionIs(const std::wstring& path, std::wstring_view extension) {
  const size_t dot = path.rfind(L'.');
  const size_t slash = path.find_last_of(L"/\\");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  std::wstring found = path.substr(dot + 1);
  for (wchar_t& c : found) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return found == extension;
}

void writeSectionLine(System::File& file, std::string_view name) {
  std::string line;
  Lines::addSection(line, name);
  file.write(line);
}

// The alias menu entries are rebuilt from the files, and the saved alias gets its label.
void refreshAliasMenus(const std::wstring& name, const std::wstring& label) {
  Effect::EffectService* registry = Effect::EffectService::instance();
  if (!registry) return;
  registry->registerAliases();
  registry->updateAliasLabel(name, label);
}

// The save dialog loop and the write: the name dialog (Cancel ends without a change), the path in
// "%Alias%", the overwrite question (declining asks for the name again), then the file.
void saveAlias(const std::wstring& subject, const wchar_t* extension, const std::function<void(System::File&)>& write) {
  const auto& dialog = CommandHooks::instance().aliasDialog;
  if (!dialog) return;
  const std::wstring title = translated(L"エイリアスを作成") + L" - " + subject;
  // Declared outside the loop, so the dialog reopens with the last name and label after a refused
  // name or a declined overwrite.
  std::wstring name;
  std::wstring label;
  std::wstring path;
  for (;;) {
    if (!dialog(title, name, label)) return;
    if (!isValidAliasName(name)) {
      // A name that would leave the alias folder is never used for a file.
      System::Log::warn("Edit::EditCommand::saveAlias", L"alias name refused [%ls]", name.c_str());
      continue;
    }
    path = L"%Alias%/" + name + L"." + extension;
    System::FileName::expandVariable(path);
    if (!System::File::exists(path)) break;
    if (Dialog::showConfirm(L"同名のエイリアスが存在しています\n上書きしますか？")) break;
  }
  try {
    System::Log::verbose("System::IniFile::Save::Save", L"saveFile : %ls", path.c_str());
    System::File file;
    file.open(path, 1);
    write(file);
    file.close();
  } catch (const std::exception& e) {
    System::Log::warn("Edit::EditCommand::saveAlias", "%s", e.what());
    Dialog::showError(L"エイリアスの保存に失敗しました");
  }
  refreshAliasMenus(name, label);
}

// Writes the section "Object", the name by which loadObjectAlias tells a single object from a
// numbered list. With withFrames false the frame list is left out, so the file fixes no length.
void writeSingleObject(System::File& file, const Object& object, bool withFrames) {
  writeSectionLine(file, "Object");
  if (withFrames) Object::writeFrameList(object, file);
  Object::writeObjectFlags(object, file);
  Object::writeEffectSection(object, file, "Object");
}

// Sections are named "0", "1" and so on in list order, never "Object", which sends the file
// through placeMultiObjectAlias on loading. The layer is stored because the objects must keep
// their places relative to each other.
void writeObjects(System::File& file, const std::vector<std::shared_ptr<Object>>& objects) {
  // One numbering serves the whole file; a new one per object would lose which objects share a
  // group.
  GroupNumbering numbering;
  std::string out;
  for (size_t k = 0; k < objects.size(); ++k) {
    const Object& object = *objects[k];
    const std::string name = std::to_string(k);
    out.clear();
    Lines::addSection(out, name);
    Lines::addInt(out, "layer", object.layer);
    file.write(out);
    Object::writeFrameList(object, file);
    Object::writeObjectFlags(object, file);
    if (object.group) {
      out.clear();
      Lines::addInt(out, "group", numbering.numberOf(*object.group));
      file.write(out);
    }
    Object::writeEffectSection(object, file, name);
  }
}

// Moves all objects by one layer offset and one frame offset, which keeps their layout. With
// layers 2 and 4 and an earliest start of 100, a drop on layer 5, frame 30 starts from offsets 3
// and -70, so the layers become 5 and 7. Exceptions thrown here are reported by loadObjectAlias.
void placeMultiObjectAlias(const System::IniFile& ini, Scene& scene, int32_t layer, int32_t frame) {
  ObjectList list = ObjectList::buildFromAlias(ini);
  if (list.objects.empty()) throw System::makeException("Edit::EditCommand::loadObjectAlias", "no object section.");
  const bool dropped = list.dropOverlappingCopies("Edit::EditCommand::loadObjectAlias");
  // Taken after the drop, so the bounds describe the objects that are left.
  list.getBounds();
  const int32_t layerOffset = layer - list.minLayer;
  int64_t frameOffset = static_cast<int64_t>(frame) - list.minStart;
  while (!list.canPlaceAt(scene, layerOffset, frameOffset)) {
    if (!list.fitsFrames(frameOffset)) {
      throw System::makeException("Edit::EditCommand::loadObjectAlias", "invalid frame number list.");
    }
  }
  // The loop tests the range only after a refused position, so the accepted one is tested here,
  // before frameOffset is narrowed to 32 bits.
  if (!list.fitsFrames(frameOffset)) {
    throw System::makeException("Edit::EditCommand::loadObjectAlias", "invalid frame number list.");
  }
  list.place(layerOffset, static_cast<int32_t>(frameOffset), true);
  if (dropped) Dialog::postNotice(kPartlyFailed);
}

}  // namespace

// Refuses an empty name, either slash, and ".." anywhere, so "a..b" is refused too while "a.b"
// passes.
bool isValidAliasName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"/\\") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

void loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame) {
  System::Log::info("Edit::EditCommand::loadObjectAlias", L"load object [%ls] layer=%d frame=%d", path.c_str(), layer,
                    frame);
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  try {
    System::IniFile ini;
    ini.loadFile(path);
    // An effect alias is known by its extension alone: saveEffectAlias opens the section
    // "Effect.0", not "Object", so without this test the file would be taken for a numbered list.
    const bool effectAlias = lowerExtensionIs(path, L"effect");
    if (!effectAlias && !ini.sections().find("Object")) {
      placeMultiObjectAlias(ini, *service.currentScene, layer, frame);
      return;
    }
    // Opened only after the file has been read, so a failed read starts no edit. If a later step
    // throws, the scope is destroyed before the handler below runs.
    UpdateSection scope = service.beginEdit();
    scope.relayout = true;
    scope.updateTimeSetting = true;
    scope.notifyObjectChanged = true;
    scope.beginUndo();
    Scene& scene = *scope.scene;
    // The span shrinks as the zoom value grows: at 10000 it is 80 frames, so a start at 100 ends
    // at 180. A zoom below 1 counts as 1, which avoids a division by zero, and the 64-bit sum is
    // capped on the next line.
    const int64_t end = frame + kDefaultSpan / std::max<int32_t>(1, scene.zoom.value);
    const int32_t defaultEnd = static_cast<int32_t>(std::min<int64_t>(end, std::numeric_limits<int32_t>::max()));
    const std::shared_ptr<Object> object =
        effectAlias ? LayerObjectManager::loadObjectAliasFileEffect(scene, ini, layer, frame, defaultEnd)
                    : LayerObjectManager::loadObjectAliasFile(scene, ini, layer, frame, defaultEnd, true);
    Undo::UndoService::get().pushObjectCreate(object);
    if (scene.focusObject() != object) {
      scene.setFocusObject(object);
      scope.notifyFocusObject = true;
    }
  } catch (const std::exception& e) {
    System::Log::warn("Edit::EditCommand::loadObjectAlias", "%s", e.what());
    Dialog::postNotice(kLoadFailed);
  }
}

// Applies the alias to the given object first, then to its matches in the selection, all under one
// beginUndo. With a position the matches are effects of the same definition; without one they are
// objects with the same input. replace acts only on targets that come with an effect.
void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                     const std::shared_ptr<Effect::EffectBase>& position, bool replace) {
  if (!object) return;
  System::Log::info("Edit::EditCommand::loadEffectAlias", L"load effect [%ls] layer=%d frame=%d", path.c_str(),
                    object->layer, object->start);
  EditService& service = EditService::get();
  if (!service.currentScene) return;
  try {
    System::IniFile ini;
    ini.loadFile(path);
    UpdateSection scope = service.beginEdit();
    setEffectFlags(scope, object);
    scope.beginUndo();
    const Selection& selection = scope.scene->selection;
    Selection::SharedEffects targets = position ? selection.findEffectsWithSameDefine(*object, *position)
                                                : selection.findObjectsWithSameInput(*object);
    targets.insert(targets.begin(), {object, position});
    Undo::UndoService& undo = Undo::UndoService::get();
    for (const auto& [target, at] : targets) {
      // Recorded before the effects change, so the undo record holds the earlier state.
      undo.pushObjectEffect(target);
      Object::loadEffectAliasFile(*target, ini, at.get());
      // The old effect goes last because the load above takes it as its position. targets still
      // holds a reference, so it stays alive through the removal.
      if (replace && at) target->removeEffect(at.get());
      target->setDefaultOutputEffect();
    }
  } catch (const std::exception& e) {
    System::Log::warn("Edit::EditCommand::loadEffectAlias", "%s", e.what());
    Dialog::postNotice(kLoadFailed);
  }
}

void saveObjectAliasOfSelection() {
  const EditService& service = EditService::get();
  if (!service.currentScene) return;
  const Scene& scene = *service.currentScene;
  // A copy, so a selection that changes while the name dialog is open does not alter what is
  // written.
  std::vector<std::shared_ptr<Object>> objects = scene.selection.objects;
  if (objects.empty() && scene.focusObject() && scene.focusObject()->layer != -1)
    objects.push_back(scene.focusObject());
  if (objects.empty()) return;
  saveAlias(translated(L"オブジェクト"), L"object", [&](System::File& file) {
    if (objects.size() == 1) {
      writeSingleObject(file, *objects.front(), true);
    } else {
      writeObjects(file, objects);
    }
  });
}

// Saves the object without its frames, so its length is chosen when the alias is loaded, from the
// zoom at that time.
void saveObjectAlias(const std::shared_ptr<Object>& object) {
  if (!object) return;
  saveAlias(translated(L"全体"), L"object", [&](System::File& file) { writeSingleObject(file, *object, false); });
}

// The file's extension must stay "effect", since loadObjectAlias picks the effect loader by it.
void saveEffectAlias(Effect::EffectBase& effect) {
  saveAlias(effect.getDisplayName(), L"effect", [&](System::File& file) {
    writeSectionLine(file, "Effect.0");
    effect.writeEffectSection(file);
  });
}

}  // namespace Edit::EditCommand
