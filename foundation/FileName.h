#pragma once

#include <string>
#include <vector>

// Path variables ("%AppData%", "%Log%", ...) and path helpers. Both '/' and '\' separate path parts
// (paths in files of the desktop program of old use '\').
namespace System::FileName {

// Defines the thirteen variables and creates the data folder and its sub-folders.
void initializeVariableList();
// The same with the given folder in place of the executable's (tests, and hosts that embed the program).
void initializeVariableList(const std::wstring& installFolder);
// Replaces a leading "%Name%" (exact case) everywhere in the path by its folder.
void expandVariable(std::wstring& path);
// The path with its variable expanded as expandVariable does.
std::wstring expandedPath(std::wstring path);
// The folder a variable stands for, without a trailing '/'; empty when unknown.
std::wstring getVariable(const std::wstring& name);
// Tests only: forget the variables so the next expansion defines them again.
void resetVariableList();

std::wstring getDirectoryName(const std::wstring& path);
std::wstring getNameWithoutExtension(const std::wstring& path);
std::wstring getExtension(const std::wstring& path);
// folder + base + "_YYYY-MM-DD_hh-mm-ss-mmm" + "." + extension, with its variable expanded; when
// that file exists already, "_2", "_3", ... before the extension.
std::wstring makeTimeStampFileName(const std::wstring& folder, const std::wstring& base, const std::wstring& extension);
// The regular files of a folder, its variable expanded, whose names match the wildcard pattern
// (ASCII letter case ignored), as full paths sorted in ordinal order; none when the folder cannot be
// listed. A name keeps the bytes that are not UTF-8 (System::toWideKeepingBytes); a link to nothing
// is left out with a warning.
std::vector<std::wstring> listMatchingFiles(const std::wstring& folder, const std::string& pattern);

// Filter strings of file dialogs: NUL-terminated label and pattern pairs, ended by an empty string.
std::vector<std::wstring> getFilterExtensions(const wchar_t* filter);
int findFilterIndex(const wchar_t* filter, const std::wstring& fileName);
std::wstring getFilterExtension(const wchar_t* filter, int index);

}  // namespace System::FileName
