#pragma once

#include <cstdint>
#include <string>

#include "ui/dialog/DialogTemplate.h"

namespace Dialog {

class DialogItemCheckBox;
class DialogItemInteger;
class DialogItemNumber;

// A length on the timeline in seconds or in frames of a rate, the two fields kept in step while
// the user types; optionally the check box that stretches the objects on the reference frame.
class FrameLengthDialog : public DialogTemplate {
 public:
  using DialogTemplate::DialogTemplate;

  // rate / scale frames a second. stretch null: no check box; else it opens ticked.
  bool show(int32_t rate, int32_t scale, int32_t& frames, bool* stretch);

  void onInitialize() override;
  // Brings the field the user did not change in step with the one they did.
  void syncFields();

  // The step behind syncFields on the fields' texts (blanks already removed) and their last seen
  // copies: which field gets the new copy (0 none, 1 the frames, 2 the seconds).
  static int32_t syncTexts(const std::wstring& frames, const std::wstring& seconds, std::wstring& framesCopy,
                           std::wstring& secondsCopy, int32_t rate, int32_t scale);

  // The time jump: OK is the default button, Enter submits whatever the Enter setting says.
  static constexpr const wchar_t* kTimeJumpTitle = L"指定時間に移動";
  bool okOnEnter = false;

  int32_t rate = 30, scale = 1;
  DialogItemInteger* framesItem = nullptr;
  DialogItemNumber* secondsItem = nullptr;
  DialogItemCheckBox* stretchItem = nullptr;
  std::wstring framesText, secondsText;
};

}  // namespace Dialog
