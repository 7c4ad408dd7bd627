#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/FileChooser.h"

namespace Dialog {

// What extends a save picker with a panel below its file list: two rows of a summary text and a
// settings button, filled and answered by the object (the output writers derive from it). The
// picker sets dialog while the panel lives and calls the operations in that time.
// UI thread only.
class FileDialogTemplate {
 public:
  // The panel's buttons and the texts beside them, row by row.
  static constexpr int32_t kFirstButton = 1001, kSecondButton = 1002, kFirstText = 1003, kSecondText = 1004;
  // The panel of the output writers.
  static constexpr int32_t kSettingArea = 146;

  virtual ~FileDialogTemplate() = default;

  // The rows of the panel: texts 1003 and 1004 beside the buttons 1001 and 1002, both "設定".
  static std::vector<Platform::FileChooser::PanelRow> panelRows();

  // Made and shown: the texts and the rows that show are set here.
  virtual void onInitDialog(Platform::FileChooser::Panel& panel) { (void)panel; }
  // The toolkit lays the panel out with the chooser: nothing to do.
  virtual void onResize() {}
  // The panel goes; dialog is still set.
  virtual void onDestroy() {}
  // A button of the panel was pressed.
  virtual void onCommand(int32_t id) { (void)id; }

  int32_t templateName = kSettingArea;
  Platform::FileChooser::Panel* dialog = nullptr;
};

}  // namespace Dialog
