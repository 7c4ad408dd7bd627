/*
 * Turns data of the legacy object format into the current model. Loading a file reads the header
 * section first, which must exist, then walks the numbered object sections, joining chained ones
 * and skipping those that throw, and finally drops overlaps and lays the scene out. The two text
 * conversions stand apart from that path: they map old effect names and movement modes to current
 * ones through the effect settings, which count as empty when no setting service exists.
 */
#include "project/ProjectConvert.h"

#include <memory>
#include <stdexcept>

#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "project/GroupNumbering.h"
#include "project/LayerObjectManager.h"
#include "project/Object.h"
#include "project/Scene.h"

namespace Edit::ProjectConvert {

namespace {

const System::IniFile& effectSettings() {
  // Static because the function returns a reference, which must outlive the call.
  static const System::IniFile none;
  const Setting::SettingService* settings = Setting::SettingService::instance();
  return settings ? settings->effectConf : none;
}

std::string trimBlanks(std::string_view text) {
  size_t from = 0;
  while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
  size_t to = text.size();
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
  return std::string(text.substr(from, to - from));
}

}  // namespace

std::wstring convertOldEffectName(const System::IniFile::SectionRef& section) {
  std::wstring name = section.getValue("_name").toString();
  if (name != L"アニメーション効果" && name != L"カスタムオブジェクト" && name != L"カメラ効果") return name;
  std::wstring scriptName = section.findValue("name").toString(L"");
  if (!scriptName.empty()) return scriptName;
  const std::string& type = section.getValue("type").text;
  const std::string table = "OldScript." + System::toNarrow(name);
  return effectSettings().getSection(table).getValue(type.c_str()).toString();
}

void loadSceneFromCuo(Scene& scene, const std::wstring& path) {
  constexpr const char* place = "Edit::ProjectConvert::loadSceneFromCuo";
  System::IniFile ini;
  ini.loadFile(path, {.convertAnsi = true});
  const System::IniFile::SectionRef header = ini.getSection("cutlay");
  if (header.keys().empty()) throw System::makeException(place, "cutlay section not found");
  std::wstring expanded = path;
  System::FileName::expandVariable(expanded);
  scene.readCuoSceneHeader(header, System::FileName::getNameWithoutExtension(expanded));

  GroupNumbering numbering;
  // The head of the current chain: a joined object does not replace it, so a third chained object
  // joins the same one.
  std::shared_ptr<Object> previous;
  bool failed = false;
  for (int32_t k = 0;; ++k) {
    const System::IniFile::SectionRef section = ini.getSection(System::formatNarrow("%d", k));
    if (section.keys().empty()) break;
    try {
      std::shared_ptr<Object> object = LayerObjectManager::loadObjectCuoFile(scene, ini, section, numbering);
      const bool chained = section.findValue("chain").toInt(0) != 0;
      // A chained object with nothing before it, or one that does not join, stays in the scene and
      // becomes the new head.
      if (chained && previous && Object::joinToPrevious(*object, *previous)) {
        scene.detachObject(*object);
      } else {
        previous = std::move(object);
      }
    } catch (const std::exception& e) {
      System::Log::warn(place, "%s", e.what());
      failed = true;
    }
  }
  if (LayerObjectManager::dropOverlappingObjects(scene, place)) failed = true;
  scene.relayoutObjects();
  if (failed) Dialog::postNotice(L"一部のオブジェクトの読み込みに失敗しました");
}

std::string convertOldScriptTrackMode(const std::string& text) {
  const std::vector<std::string_view> pieces = [&] {
    std::vector<std::string_view> out;
    std::string_view rest = text;
    for (;;) {
      const size_t comma = rest.find(',');
      // With no comma left, substr takes the rest of the text, so an empty text still gives one
      // piece.
      out.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return out;
  }();
  if (pieces.size() < 3) return text;

  std::string_view modeText = pieces[2];
  while (!modeText.empty() && (modeText.front() == ' ' || modeText.front() == '\t')) modeText.remove_prefix(1);
  const size_t at = modeText.find('@');
  const std::string number = trimBlanks(modeText.substr(0, at));
  const std::string script = at == std::string_view::npos ? std::string() : std::string(modeText.substr(at + 1));
  const int32_t value = std::stoi(number);  // "invalid stoi argument" / "stoi argument out of range"

  // The low four bits select the movement and bits 5 and 6 are flags, so 79 (64 + 15) is mode 15
  // with bit 6 set.
  const int32_t mode = value & 15;
  const System::IniFile::SectionRef modes = effectSettings().getSection("OldScript.trackmode");
  const System::IniFile::VALUE* named = modes.keys().find(std::to_string(mode));
  // The settings' name for the mode wins; the text after '@' serves modes the settings do not
  // list.
  const std::string movement = named ? named->text : script;
  // The default -1 can match no mode, since a mode is 0 to 15.
  const int32_t singleSection = modes.findValue("SingleSection").toInt(-1);
  // Bit 6 moves to bit 0 and bit 5 to bit 1: 79 gives 1, 111 (64 + 32 + 15) gives 3, and the
  // single-section mode adds 4.
  const int32_t flags = ((value >> 6) & 1) | (((value >> 5) & 1) << 1) | (mode == singleSection ? 4 : 0);

  std::string result;
  result.reserve(text.size() + movement.size() + 4);
  result.append(pieces[0]).append(",").append(pieces[1]).append(",").append(movement).append(",");
  result += std::to_string(flags);
  if (pieces.size() > 3) result.append("|").append(pieces[3]);
  return result;
}

}  // namespace Edit::ProjectConvert
