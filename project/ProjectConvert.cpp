#include "project/ProjectConvert.h"

#include "foundation/SettingService.h"
#include "foundation/Text.h"

namespace Edit::ProjectConvert {

std::wstring convertOldEffectName(const System::IniFile::SectionRef& section) {
  std::wstring name = section.getValue("_name").toString();
  if (name != L"アニメーション効果" && name != L"カスタムオブジェクト" && name != L"カメラ効果") return name;
  std::wstring scriptName = section.findValue("name").toString(L"");
  if (!scriptName.empty()) return scriptName;
  const std::string& type = section.getValue("type").text;
  const std::string table = "OldScript." + System::toNarrow(name);
  const Setting::SettingService* settings = Setting::SettingService::instance();
  static const System::IniFile none;
  const System::IniFile& effectConf = settings ? settings->effectConf : none;
  return effectConf.getSection(table).getValue(type.c_str()).toString();
}

}  // namespace Edit::ProjectConvert
