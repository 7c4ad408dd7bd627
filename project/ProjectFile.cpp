// Project files (*.knp2) and scene files (*.scene): the order and numbering of their sections, the
// readers and writers, the plug-in sections and the rebasing of effect-item file paths.
#include <algorithm>
#include <cwctype>
#include <exception>
#include <functional>
#include <limits>

#include "effect/EffectBase.h"
#include "foundation/Exception.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/IniFile.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/Text.h"
#include "project/GroupNumbering.h"
#include "project/Layer.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Project.h"
#include "project/Scene.h"
#include "project/SectionLines.h"

namespace Edit {

namespace {

using System::IniFile;
namespace Lines = SectionLines;

constexpr int32_t kFileVersion = 2003700;
constexpr const char* kSavePlace = "System::IniFile::Save::Save";
constexpr const char* kPluginNameKey = "plugin.name";
constexpr const wchar_t* kPartlyFailed = L"一部のオブジェクトの読み込みに失敗しました";

using System::FileName::expandedPath;

std::string indexedName(std::string_view base, int64_t index) {
  std::string name(base);
  name += '.';
  Lines::appendInt(name, index);
  return name;
}

// The largest layer index holding an object that is placed on it; 0 when there is none.
int32_t highestUsedLayer(const Scene& scene) {
  // Objects that moved away can still be in a list, hence the test of their own layer rather than
  // of an empty list. The loop stops above 0 because 0 is the answer either way.
  for (int32_t i = static_cast<int32_t>(scene.layers.size()) - 1; i > 0; --i) {
    const auto& objects = scene.layers[i]->objects;
    if (std::any_of(objects.begin(), objects.end(), [i](const std::shared_ptr<Object>& o) { return o->layer == i; })) {
      return i;
    }
  }
  return 0;
}

// Layer and object sections are numbered over the whole file.
struct SectionCounters {
  // Both run on from scene to scene: if the first scene writes objects 0 to 2, the next one starts
  // at 3.
  int64_t layers = 0;
  int64_t objects = 0;
};

// Writes one scene layer by layer, a layer's section ahead of its objects.
void writeLayersAndObjects(System::File& file, const Scene& scene, SectionCounters& counters,
                           GroupNumbering& numbering) {
  const int32_t last = highestUsedLayer(scene);
  const Object* focus = scene.focusObject().get();
  std::string line;
  std::string name;
  for (int32_t i = 0; i <= last; ++i) {
    const LayerEntry& entry = scene.layerEntry(i);
    // A default layer gets no section and uses up no number, so the N of "layer.N" is a running
    // count and not the layer's index.
    if (!entry.layer->isDefault()) {
      line.clear();
      Lines::addSection(line, indexedName("layer", counters.layers++));
      file.write(line);
      Layer::writeLayerSection(*entry.layer, file, scene.id, i);
    }
    for (const std::shared_ptr<Object>& object : entry.objects) {
      // An object moved to another layer can still be in its old list; without this test it would
      // be written twice, and a detached one would be written although it is gone.
      if (object->layer != i) continue;
      name.clear();
      Lines::appendInt(name, counters.objects++);
      LayerObjectManager::writeObjectSection(file, scene.id, name, *object, numbering, focus);
    }
  }
}

void writePluginSections(System::File& file, const Project::PluginData& data) {
  std::string out;
  int64_t written = 0;
  for (const auto& [pluginName, keys] : data) {
    // Skipped before a number is taken: the reader stops at the first missing number, so a gap
    // would hide the plug-ins after it.
    if (keys.empty()) continue;
    out.clear();
    Lines::addSection(out, indexedName("plugin", written++));
    Lines::add(out, kPluginNameKey, pluginName);
    for (const auto& [key, value] : keys) {
      // The plug-in's name is already written under this key, so an entry of its own with that key
      // is left out; the reader skips the key likewise.
      if (key == kPluginNameKey) continue;
      Lines::add(out, key, value);
    }
    file.write(out);
  }
}

// Loads a file that must exist: IniFile reads a missing file as an empty one.
void loadExisting(IniFile& ini, const std::wstring& path) {
  System::File probe;
  probe.open(expandedPath(path), 0);
  probe.close();
  ini.loadFile(path);
}

// Which scene a layer or object section goes to.
using SceneOfSection = std::function<Scene&(const IniFile::SectionRef& section)>;

// Reads "layer.0", "layer.1" and on until a section has no keys. A section with an invalid layer
// index is passed over; an error from finding the scene is not caught here and ends the load.
void readLayerSections(const IniFile& ini, const SceneOfSection& sceneOf, const char* place) {
  for (int64_t m = 0;; ++m) {
    const std::string name = indexedName("layer", m);
    const IniFile::SectionRef section = ini.getSection(name);
    if (section.keys().empty()) break;
    const int32_t index = section.getValue("layer").toInt();
    if (!Scene::isValidLayer(index)) {
      System::Log::warn(place, "layer section ignored: invalid layer number. section=%s layer=%d", name.c_str(), index);
      continue;
    }
    Scene& scene = sceneOf(section);
    scene.ensureLayer(index);
    Layer::readLayerSection(*scene.layers[index]->layer, section);
  }
}

// Every object section K from 0 on, each under its own guard; true when some object failed.
bool readObjectSections(const IniFile& ini, const SceneOfSection& sceneOf, const char* place) {
  GroupNumbering numbering;
  bool failed = false;
  std::string name;
  for (int64_t k = 0;; ++k) {
    name.clear();
    Lines::appendInt(name, k);
    const IniFile::SectionRef section = ini.getSection(name);
    if (section.keys().empty()) break;
    // The scene lookup is inside the guard too, so an object with a negative scene id costs just
    // that object.
    try {
      Scene& scene = sceneOf(section);
      std::shared_ptr<Object> object = LayerObjectManager::loadObjectIniFile(scene, ini, section, numbering);
      // When several sections carry the flag, the last one read keeps the focus.
      if (section.findValue("focus").toInt(0) != 0) scene.setFocusObject(std::move(object));
    } catch (const std::exception& e) {
      failed = true;
      System::Log::warn(place, "object section not loaded. section=%s\n%s", name.c_str(), e.what());
    }
  }
  return failed;
}

// Scene ids are not negative; a file that says otherwise shows the root scene.
int32_t sceneIdOf(const IniFile::SectionRef& header, const char* key, const char* place) {
  const int32_t id = header.findValue(key).toInt(0);
  if (id >= 0) return id;
  System::Log::warn(place, "invalid scene id. key=%s value=%d -> 0", key, id);
  return 0;
}

void reportPartlyFailed() { Dialog::postNotice(L"%ls", kPartlyFailed); }

// Takes '/' and '\' as the same and ignores case, so a path written with other separators or
// capitals still matches its folder.
bool samePathCharacter(wchar_t a, wchar_t b) {
  if (a == L'\\') a = L'/';
  if (b == L'\\') b = L'/';
  return a == b || std::towlower(a) == std::towlower(b);
}

// The prefix has to end in a separator for whole folder names to be compared: "C:/work/" matches
// "c:\Work\a.png" but not "C:/work2/a.png".
bool startsWithFolder(std::wstring_view path, std::wstring_view prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin(), samePathCharacter);
}

// The folder of a project path with its trailing '/'; empty when the path names no folder.
std::wstring folderPrefix(const std::wstring& path) {
  const std::wstring expanded = expandedPath(path);
  // Cutting "C:\work\a.knp2" here gives "C:\work/", whose mixed separators samePathCharacter
  // accepts.
  const size_t cut = expanded.find_last_of(L"/\\");
  if (cut == std::wstring::npos) return {};
  return expanded.substr(0, cut) + L"/";
}

}  // namespace

// Writes the project header, then the scenes by display order with their layers and objects, then
// the plug-in data.
void Project::writeProjectFile(const Project& project, const std::wstring& path) {
  System::Log::verbose(kSavePlace, L"saveFile : %ls", path.c_str());
  System::File file;
  file.open(expandedPath(path), 1);

  std::string out;
  Lines::addSection(out, "project");
  Lines::addInt(out, "version", kFileVersion);
  Lines::add(out, "file", System::toNarrow(project.path));
  Lines::addInt(out, "display.scene", project.displaySceneId);
  Lines::addInt(out, "preview.scene", project.previewSceneId);
  file.write(out);

  GroupNumbering numbering;
  SectionCounters counters;
  int64_t sceneNumber = 0;
  for (const std::shared_ptr<Scene>& scene : project.collectScenes()) {
    out.clear();
    Lines::addSection(out, indexedName("scene", sceneNumber++));
    file.write(out);
    scene->writeSceneSection(file, scene->id);
    writeLayersAndObjects(file, *scene, counters, numbering);
  }
  writePluginSections(file, project.pluginData);
  file.close();
}

// A scene file has one unnumbered "scene" section; layer and object numbers start at 0, since a
// single scene is written.
void Project::writeSceneFile(const std::wstring& path, const Scene& scene) {
  System::Log::verbose(kSavePlace, L"saveFile : %ls", path.c_str());
  System::File file;
  file.open(expandedPath(path), 1);
  GroupNumbering numbering;
  std::string out;
  Lines::addSection(out, "scene");
  Lines::addInt(out, "version", kFileVersion);
  Lines::add(out, "file", System::toNarrow(path));
  file.write(out);
  scene.writeSceneSection(file, scene.id);
  SectionCounters counters;
  writeLayersAndObjects(file, scene, counters, numbering);
  file.close();
}

// Reads the scene sections first, then layers, objects and plug-in data, and settles overlaps and
// display order once everything is in. An error outside the object sections reaches the caller
// with the project partly filled.
void Project::readProjectFile(Project& project, const std::wstring& path) {
  constexpr const char* kPlace = "Edit::Project::readProjectFile";
  IniFile ini;
  loadExisting(ini, path);

  const IniFile::SectionRef header = ini.getSection("project");
  // This is the path the file recorded, which differs from the one it is opened from after a move.
  project.path = System::toWide(header.findValue("file").text);
  System::FileName::expandVariable(project.path);
  project.displaySceneId = sceneIdOf(header, "display.scene", kPlace);
  project.previewSceneId = sceneIdOf(header, "preview.scene", kPlace);

  for (int64_t n = 0;; ++n) {
    const IniFile::SectionRef section = ini.getSection(indexedName("scene", n));
    if (section.keys().empty()) break;
    // The number in "scene.N" is a position in the file; the id comes from the key inside, and a
    // repeated id reads into the same scene again.
    project.findOrCreateScene(section.getValue("scene").toInt())->readSceneSection(section);
  }

  const SceneOfSection sceneOf = [&project](const IniFile::SectionRef& section) -> Scene& {
    // A section without the key goes to scene 0, and an id that had no scene section gets a newly
    // made scene.
    return *project.findOrCreateScene(section.findValue("scene").toInt(0));
  };
  readLayerSections(ini, sceneOf, kPlace);
  bool failed = readObjectSections(ini, sceneOf, kPlace);

  for (int64_t p = 0;; ++p) {
    const IniFile::SectionRef section = ini.getSection(indexedName("plugin", p));
    if (section.keys().empty()) break;
    const std::string pluginName = section.findValue(kPluginNameKey).text;
    if (pluginName.empty()) continue;
    for (const auto* entry : section.keys().entries()) {
      std::string key = entry->first;
      if (key == kPluginNameKey) continue;
      // Two sections with the same plug-in name merge, the later value winning for a repeated key.
      project.pluginData[pluginName][std::move(key)] = entry->second.text;
    }
  }

  for (const auto& entry : project.scenes) {
    // Runs after the objects are loaded, since overlaps show only then. Dropped objects count as
    // failures, so the user is told about them as well.
    if (LayerObjectManager::dropOverlappingObjects(*entry.second, kPlace)) failed = true;
    entry.second->relayoutObjects();
  }
  // Closes gaps and puts the root at 0: if scenes 4, 0 and 2 have orders 1, 3 and 9, they end with
  // 1, 0 and 2.
  int32_t order = 1;
  for (const std::shared_ptr<Scene>& scene : project.collectScenes())
    scene->displayOrder = scene->id == 0 ? 0 : order++;
  if (failed) reportPartlyFailed();
}

void Project::loadSceneFile(const std::wstring& path, Scene& scene) {
  constexpr const char* kPlace = "Edit::Project::loadSceneFile";
  IniFile ini;
  loadExisting(ini, path);
  const IniFile::SectionRef header = ini.getSection("scene");
  // Thrown before the scene is touched.
  if (header.keys().empty()) throw System::makeException(kPlace, "scene section not found.");
  scene.readSceneSection(header);

  // The scene id in these sections is the one the scene had when saved, so it is ignored and
  // everything goes into the given scene.
  const SceneOfSection sceneOf = [&scene](const IniFile::SectionRef&) -> Scene& { return scene; };
  readLayerSections(ini, sceneOf, kPlace);
  bool failed = readObjectSections(ini, sceneOf, kPlace);
  if (LayerObjectManager::dropOverlappingObjects(scene, kPlace)) failed = true;
  scene.relayoutObjects();
  if (failed) reportPartlyFailed();
}

void Project::updateEffectItemFilePath(Project& project, const std::wstring& newPath, const std::wstring& oldPath) {
  const std::wstring oldPrefix = folderPrefix(oldPath);
  const std::wstring newPrefix = folderPrefix(newPath);
  // Both folders must be known: with an empty old prefix every path would match.
  if (oldPrefix.empty() || newPrefix.empty()) return;
  // Set at the first path that qualifies, so the question does not appear when no path does. A
  // refusal returns before a path has been changed.
  bool asked = false;
  for (const auto& sceneEntry : project.scenes) {
    const Scene& scene = *sceneEntry.second;
    const int32_t last = highestUsedLayer(scene);
    for (int32_t i = 0; i <= last; ++i) {
      for (const std::shared_ptr<Object>& object : scene.layerEntry(i).objects) {
        for (const auto& effect : object->effects) {
          for (Effect::EffectItem* item : effect->items) {
            const wchar_t* current = item->getFilePath();
            if (!current) continue;
            const std::wstring path(current);
            // A file still found under the old folder keeps its path.
            if (!startsWithFolder(path, oldPrefix) || System::File::exists(path)) continue;
            if (!asked) {
              asked = true;
              if (!Dialog::showConfirm(L"プロジェクトファイルのパスが変更されています。\n\n"
                                       L"以前のプロジェクトパスの配下の指定ファイルが存在しない場合は\n"
                                       L"現在のプロジェクトパスの配下に変更しますか？")) {
                return;
              }
            }
            // The matched folder is replaced where it matched; the rest of the path is kept, with
            // the separators of a file written elsewhere made '/'.
            std::wstring rebased = newPrefix;
            // With "C:/old/" and "D:/new/", "C:\old\img\a.png" becomes "D:/new/img/a.png".
            for (size_t c = oldPrefix.size(); c < path.size(); ++c) rebased += path[c] == L'\\' ? L'/' : path[c];
            if (rebased == path) continue;
            System::Log::info("Edit::Project::updateEffectItemFilePath", L"update file path [%ls] -> [%ls]",
                              path.c_str(), rebased.c_str());
            item->setFilePath(rebased);
          }
        }
      }
    }
  }
}

}  // namespace Edit
