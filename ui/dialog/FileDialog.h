#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/FileDialogTemplate.h"
#include "platform/window/FileChooser.h"

// The file and folder pickers: the desktop's chooser, modal to the main window inside a
// Window::ModalScope. Each takes the current path as the initial choice and, when the user
// confirms, writes the chosen path back; a cancelled picker leaves the path as it was.
// Filters are label and pattern pairs, each zero-terminated, the whole ended by an extra zero
// (L"ProjectFile (*.knp2)\0*.knp2\0AllFile (*.*)\0*.*\0"). UI thread only.
namespace Dialog {

bool selectOpenFile(std::wstring& path, const wchar_t* filter);
// With overwritePrompt, asks before an existing file is replaced; No keeps the picker open. With
// setDefaultExtension, a name typed without an extension gets the first "*.ext" of the filter
// shown ("*.*" adds none).
// The title is translated through the "Dialog" table. A template adds its panel below the file
// list and answers its buttons.
bool selectSaveFile(std::wstring& path, const wchar_t* filter, const wchar_t* title,
                    FileDialogTemplate* fileDialogTemplate, bool setDefaultExtension, bool overwritePrompt = true);
bool selectFolder(std::wstring& path);

// ---- the parts the pickers are made of ----

std::vector<Platform::FileChooser::Filter> parseFilter(const wchar_t* filter);

// Where a picker starts: a path ending in a separator is a folder with no name; otherwise its
// folder and its full path (name).
struct InitialChoice {
  std::wstring folder;
  std::wstring name;
};
InitialChoice initialChoice(const std::wstring& path);

// The name a save picker writes: the path as accepted, with ".ext" of the first "*.ext" pattern
// of filter number filterIndex appended when the file name has no extension.
std::wstring withDefaultExtension(const std::wstring& path, const wchar_t* filter, int32_t filterIndex);

}  // namespace Dialog
