#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Control {
class TextClearButtonControl;
}

namespace Edit {
class Scene;
}

namespace Window {
class BaseMenu;
struct MenuItem;
}  // namespace Window

namespace Effect {
class EffectBase;
class EffectItem;
}  // namespace Effect

namespace Component {

class EffectItemBaseControl;

// Small pieces the parameter rows share.

// An item's label as the row shows it: translated under the effect's name while a language is
// active.
std::wstring itemLabel(const Effect::EffectBase& effect, const Effect::EffectItem& item);
// A fixed text of the program, translated through the common tables while a language is active.
std::wstring fixedText(const wchar_t* text);
// What a row shows of a path: the part after the last '/' or '\', the whole path without one.
std::wstring fileNamePart(const std::wstring& path);

// The virtual buffer a source row stores, and whether a path names one.
inline constexpr wchar_t kTempBufferPath[] = L"*tempbuffer";
bool isVirtualBuffer(const std::wstring& path);
// Where a source row's picker starts: the current path, none for a virtual buffer.
std::wstring pickerStartPath(const std::wstring& path);
// The input service's file filter for images or videos; an empty filter without the service.
std::wstring inputFileFilter(bool image);

// A row that takes a part of its line (buttons beside buttons): the fractions become the row's,
// and the value area starts at the row's left edge when the row does not start the line.
void takeRowFraction(EffectItemBaseControl& row, float startFraction, float endFraction);

// The scenes an item may refer to, by ascending id: every scene of the project but the root and
// the one being edited.
std::vector<std::shared_ptr<Edit::Scene>> referableScenesById();

// Whether Alt is held; a press on a source label then only acts as the second click of a double
// click, which switches to the scene the effect refers to.
bool isAltDown();
// Handles a label press with Alt held: the second click of a double click switches to the effect's
// scene. False when Alt is not held (the press is the label's ordinary click).
bool handleAltLabelClick(Effect::EffectBase& effect);

// The pickers run their own loop, in which a pending rebuild of the panel may free the row that
// opened them: true only for a confirmed choice while the row's token still lives.
bool pickOpenFile(const std::shared_ptr<int>& rowToken, std::wstring& path, const wchar_t* filter);
bool pickFolder(const std::shared_ptr<int>& rowToken, std::wstring& path);

// The name field of a file row: the clear mark (while canClear) stores an empty path through the
// row's updateFile, the hint is the row's, and the background is the block's.
void setUpNameField(EffectItemBaseControl& row, Control::TextClearButtonControl& field, std::function<bool()> canClear);

// A menu command of a row: menus run their own loop, in which a pending rebuild of the panel may
// free the row, so the command does nothing once the row's token has gone.
std::function<void()> whileRowLives(const std::shared_ptr<int>& rowToken, std::function<void()> command);

// A radio item of a popup menu, checked or not.
void markRadio(const Window::MenuItem& item, bool checked);
// The sub-menu "シーン" of the source menus: one radio item per referable scene by ascending id,
// the chosen one checked; the entry itself greyed without scenes and checked while one is chosen.
void appendSceneMenu(Window::BaseMenu& parent, int32_t chosenScene, const std::function<void(int32_t)>& choose);

}  // namespace Component
