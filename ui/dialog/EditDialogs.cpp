/*
 * Plugs the program's dialogs into the hook slots through which the editing code asks for user
 * input. Each slot receives a lambda without captures that builds a dialog on the stack, runs it
 * and returns its result, so no dialog outlives its call. Values travel through the references the
 * caller hands in. Four slots sit in EditHooks and the alias slot in CommandHooks, and removal
 * empties the same ones.
 */
#include "ui/dialog/EditDialogs.h"

#include <string>

#include "effect/EffectService.h"
#include "project/CommandHooks.h"
#include "project/EditHooks.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "ui/dialog/FrameLengthDialog.h"
#include "ui/dialog/InputDialogs.h"
#include "ui/dialog/SceneDialog.h"

namespace Dialog {

void installEditDialogs() {
  Edit::EditHooks& hooks = Edit::EditHooks::instance();
  hooks.sceneDialog = [](const wchar_t* title, Edit::SceneDialogValues& v) {
    SceneDialog dialog(title);
    // The dialog edits a local RateScale, so the scene's rate and scale change together and only
    // after show has returned true.
    Edit::RateScale rate{v.video.rate, v.video.scale};
    if (!dialog.show(v.hasName ? &v.name : nullptr, &v.video.width, &v.video.height, &rate, &v.audioRate,
                     &v.video.background, &v.output.width, &v.output.height, &v.output.audio, false, nullptr)) {
      return false;
    }
    v.video.rate = rate.rate;
    v.video.scale = rate.scale;
    return true;
  };
  hooks.nameDialog = [](const wchar_t* title, std::wstring& text) { return InputStringDialog(title).show(text); };
  hooks.lengthDialog = [](const wchar_t* title, Edit::LengthDialogValues& v) {
    const Edit::EditService* edit = Edit::EditService::instance();
    // Without an edit service or a current scene the length is counted at 30/1 frames a second.
    const Edit::Scene* scene = edit ? edit->currentScene.get() : nullptr;
    FrameLengthDialog dialog(title);
    // The title is tested for null first, because building a wstring from null is undefined. The
    // comparison is by content, so the caller's pointer need not be kTimeJumpTitle itself.
    dialog.okOnEnter = title && std::wstring(title) == FrameLengthDialog::kTimeJumpTitle;
    return dialog.show(scene ? scene->videoRate : 30, scene ? scene->videoScale : 1, v.length,
                       v.hasStretch ? &v.stretch : nullptr);
  };
  hooks.movementDialog = [](Edit::MovementDialogValues& v) {
    MovementSettingDialog dialog(v.title.c_str());
    return dialog.show(v.labels, v.values, v.minValue, v.maxValue);
  };
  Edit::CommandHooks::instance().aliasDialog = [](const std::wstring& title, std::wstring& name, std::wstring& label) {
    Effect::EffectService* effects = Effect::EffectService::instance();
    const std::vector<std::wstring> labels = effects ? effects->getEffectMenuList() : std::vector<std::wstring>{};
    AliasDialog dialog(title.c_str());
    return dialog.show(name, label, labels);
  };
}

// Must mirror installEditDialogs: a slot added there needs its reset here.
void removeEditDialogs() {
  Edit::EditHooks& hooks = Edit::EditHooks::instance();
  hooks.sceneDialog = nullptr;
  hooks.nameDialog = nullptr;
  hooks.lengthDialog = nullptr;
  hooks.movementDialog = nullptr;
  Edit::CommandHooks::instance().aliasDialog = nullptr;
}

}  // namespace Dialog
