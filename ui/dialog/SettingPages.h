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

}  // namespace Dialog
