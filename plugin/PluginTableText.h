#pragma once

#include <string>

#include "plugin/sdk/kinelo2_plugin.h"

// Texts that plug-in tables point to, copied into the host's own strings. The pointers come from
// outside code: each text is measured under the fault guard (call text "memcpy"), so that an
// unreadable one becomes an ordinary error naming the plug-in, and a null one is refused with an
// error that names the record's field ("INPUT_PLUGIN_TABLE.name").
namespace Plugin {

// One NUL-terminated text.
std::wstring copyPluginText(const KCHAR* text, const char* field, const char* place, const std::wstring& pluginText);
// A file-dialog filter: NUL-terminated texts up to the terminating empty one; the copy keeps the
// NULs and ends with the empty text's NUL (as makeFileFilter builds them).
std::wstring copyPluginFilter(const KCHAR* filter, const char* field, const char* place,
                              const std::wstring& pluginText);
// A text that may be null (then empty).
std::wstring copyOptionalPluginText(const KCHAR* text, const char* place, const std::wstring& pluginText);

}  // namespace Plugin
