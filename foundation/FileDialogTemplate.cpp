/*
 * Pairs each summary text of the panel with its settings button.
 */
#include "foundation/FileDialogTemplate.h"

namespace Dialog {

std::vector<Platform::FileChooser::PanelRow> FileDialogTemplate::panelRows() {
  return {{kFirstText, kFirstButton, L"設定"}, {kSecondText, kSecondButton, L"設定"}};
}

}  // namespace Dialog
