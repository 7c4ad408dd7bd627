#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

// The memory budgets of the caches, the open-file limit of the input service and the playback
// buffer; applied at once on OK.
class CacheSizeDialog : public DialogTemplate {
 public:
  CacheSizeDialog() : DialogTemplate(L"キャッシュサイズの設定") {}
  bool show();
  // The largest size a CPU-memory cache may take: the installed memory in megabytes (16384 while
  // it is unknown), so that the caches cannot push the machine into swapping.
  static int32_t memoryLimit(int32_t installedMegabytes);
  // The VRAM cache's: the adapter's memory, at least 4096.
  static int32_t gpuMemoryLimit(int32_t adapterMegabytes);
};

// The levels and limits of the log.
class LogSettingDialog : public DialogTemplate {
 public:
  LogSettingDialog() : DialogTemplate(L"ログの設定") {}
  bool show();
};

// The edit resume, the automatic backups and the lengths of the backup and project lists. OK
// trims both lists at once (dropped backups lose their files) and arms the backup timer again.
class BackupDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show();
};

// The high-DPI mode, taken at the next start; OK renders the previews once more.
class DislpaySettingDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show();
};

// The XY grid of the current scene, also kept as the default of new scenes.
class GridDialog : public DialogTemplate {
 public:
  GridDialog() : DialogTemplate(L"グリッド(XY軸)の設定") {}
  bool show();
  // A list of integers joined by ","; false when a piece is no integer. An empty text is an
  // empty list.
  static bool parseGridText(const std::wstring& text, std::vector<int32_t>& list);
};

// The pixel and sample formats of the built-in AVI writer.
class AviFileSaveDialog : public DialogTemplate {
 public:
  static const std::vector<std::wstring>& videoFormats();
  static const std::vector<std::wstring>& audioFormats();

  using DialogTemplate::DialogTemplate;
  // title: the writer's name. An unknown type shows the first format and is replaced on OK.
  bool show(Platform::WindowHandle owner, std::wstring& videoType, std::wstring& audioType);
};

// The quality of the built-in JPEG writer.
class JpgFileSaveDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  // title: the writer's name. quality 1 to 100, replaced on OK.
  bool show(Platform::WindowHandle owner, int32_t& quality);
};

// The numbered-sequence writer's PNG transparency and JPEG quality.
class SequentialFileSaveDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  // title: the writer's name. transparent 0 ("なし") or 1 ("あり"), quality 1 to 100; both
  // replaced on OK.
  bool show(Platform::WindowHandle owner, int32_t& transparent, int32_t& quality);
};

// The language file of the user interface, applied at once on OK.
class LanguageDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show();
  // The setting OK stores for the choice at index of the list ("Default" first): empty for the
  // built-in texts.
  static std::wstring chosenLanguage(const std::vector<std::wstring>& list, int32_t index);
};

// The editing operations' options: those of the edit service and the setting service's Enter and
// drag-scroll options, which share the section "Edit".
class GeneralSettingDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show();
};

// The sound played when a file output ends, and the YUV colour space and range of YUV output.
class OutputFileSettingDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;
  bool show();
  // The list's choice for a colour-space name: 1 + its place among the conversion names, 0
  // ("自動") when it is empty or not among them.
  static int32_t findColorSpaceIndex(const std::vector<std::wstring>& names, const std::wstring& name);
  // The setting for a choice: empty for "自動" or a choice out of range.
  static std::wstring colorSpaceName(const std::vector<std::wstring>& names, int32_t index);
  // The output conversion names in the table's order.
  static std::vector<std::wstring> colorSpaceNames();
};

}  // namespace Dialog
