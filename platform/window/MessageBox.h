#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Modal message boxes with the flag and result values of the desktop message box.
namespace Platform::MessageBox {

enum Flags : uint32_t {
  OkOnly = 0x0,
  OkCancel = 0x1,
  YesNoCancel = 0x3,
  YesNo = 0x4,
  IconError = 0x10,
  IconWarning = 0x30,
  IconInformation = 0x40,
  DefaultButton2 = 0x100,
  DefaultButton3 = 0x200,
  TaskModal = 0x2000,
};

enum Result : int {
  ResultOk = 1,
  ResultCancel = 2,
  ResultYes = 6,
  ResultNo = 7,
};

// Shows the box and returns the button chosen (closing the box counts as Cancel, or as OK when OK
// is the only button, as No when Yes and No are). The buttons are OK, OK and Cancel, Yes, No and Cancel, or Yes and No;
// DefaultButton2 and DefaultButton3 make the second or third of them the default. Every other window of the application
// is disabled while the box is open; with an owner (a window handle of this layer) the box stays above it and the owner
// comes to the front afterwards. The keyboard focus starts on the default button, so Enter answers it. Without a
// display the text goes to standard error and the answer is Cancel (OK when alone).
int show(const std::string& text, const std::string& caption, uint32_t flags, void* owner);

// The program is ending: answers every open box as if it was closed.
void closeAll();

// What an open box shows, newest last.
struct OpenBox {
  std::string text;
  std::string caption;
  uint32_t flags;
  bool ownerEnabled;  // whether the owner window (or, without one, any other window) accepts input
  int focusedResult;  // the answer of the button with the keyboard focus, 0 when none
};
std::vector<OpenBox> openBoxes();
// Presses the button with the keyboard focus of the newest box, as the Enter key does.
bool activateFocus();

}  // namespace Platform::MessageBox
