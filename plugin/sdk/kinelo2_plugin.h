/*
 * Kinelo Cutlay2 plug-in interface.
 *
 * Plug-ins are shared objects (input *.kni2, output *.kno2, filter *.knf2, general *.knx2) and
 * script modules (*.mod2) found in the data folder's "Plugin" and "Script" folders. The host opens
 * each one, calls those of the initialisation exports declared below that it defines, in their
 * order, and then the export of its kind; UninitializePlugin runs before the host unloads it.
 *
 * Records keep one 64-bit layout: natural alignment, 8-byte pointers, a one-byte bool, 32-bit
 * integers, texts in NUL-terminated UTF-16; the media descriptions are packed. Every offset is
 * checked below, so a compiler that lays a record out differently fails here.
 *
 * C11 or C++; no other header of the host is needed.
 */
#ifndef KINELO2_PLUGIN_H
#define KINELO2_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KINELO2_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#include <stdbool.h>
#include <uchar.h>
#define KINELO2_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The host build the host announces to InitializePlugin and compares RequiredVersion with. */
#define KINELO2_BUILD_NUMBER 2003700u

/* Marks a function the host looks up by name. */
#ifdef __cplusplus
#define KINELO2_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define KINELO2_EXPORT __attribute__((visibility("default")))
#endif

/* One UTF-16 code unit. */
typedef char16_t KCHAR;
typedef uint32_t DWORD;

/* ---- records every plug-in kind receives ---- */

/* Log lines with the place "Plugin::" + the plug-in's file name. The host keeps private data
 * behind these fields; the record lives as long as the process. */
typedef struct LOG_HANDLE {
  void (*log)(struct LOG_HANDLE* handle, const KCHAR* message);     /* PLUGIN */
  void (*info)(struct LOG_HANDLE* handle, const KCHAR* message);    /* INFO */
  void (*warn)(struct LOG_HANDLE* handle, const KCHAR* message);    /* WARN */
  void (*error)(struct LOG_HANDLE* handle, const KCHAR* message);   /* ERROR */
  void (*verbose)(struct LOG_HANDLE* handle, const KCHAR* message); /* VERBOSE */
} LOG_HANDLE;

/* A font of the style settings; valid until the next get_font_info on the same handle. */
typedef struct FONT_INFO {
  const KCHAR* name;
  float size;
} FONT_INFO;

/* Settings and translations. Returned texts stay valid until the next call of the same function
 * on the same handle. The record lives as long as the process. */
typedef struct CONFIG_HANDLE {
  /* The data folder with its trailing separator. */
  const KCHAR* app_data_path;
  /* The text in the language file's section named after the plug-in's file name, else the text. */
  const KCHAR* (*translate)(struct CONFIG_HANDLE* handle, const KCHAR* text);
  /* The text in the named section ("Effect", "Message", "Menu", "Dialog", "Name" or any other). */
  const KCHAR* (*get_language_text)(struct CONFIG_HANDLE* handle, const KCHAR* section, const KCHAR* text);
  /* Section "Font" of the style settings. */
  FONT_INFO* (*get_font_info)(struct CONFIG_HANDLE* handle, const char* key);
  /* Section "Color": 0xRRGGBB, 0 when the key is missing. */
  int32_t (*get_color_code)(struct CONFIG_HANDLE* handle, const char* key);
  /* Section "Layout": the size, 0 when the key is missing. */
  int32_t (*get_layout_size)(struct CONFIG_HANDLE* handle, const char* key);
  /* One colour of a comma-separated list of section "Color"; with index -1 the list's length. */
  int32_t (*get_color_code_index)(struct CONFIG_HANDLE* handle, const char* key, int32_t index);
} CONFIG_HANDLE;

/* ---- the initialisation exports, all optional; a plug-in defines those it needs ---- */

/* The lowest host build the plug-in accepts; a newer requirement refuses the plug-in. */
KINELO2_EXPORT DWORD RequiredVersion(void);
/* The plug-in's log handle. */
KINELO2_EXPORT void InitializeLogger(LOG_HANDLE* handle);
/* The plug-in's settings and translations. */
KINELO2_EXPORT void InitializeConfig(CONFIG_HANDLE* handle);
/* The host's build (KINELO2_BUILD_NUMBER); false refuses to load. */
KINELO2_EXPORT bool InitializePlugin(DWORD build);
/* Before the host unloads the plug-in. */
KINELO2_EXPORT void UninitializePlugin(void);

/* ---- media descriptions used by the kinds' tables ---- */

#pragma pack(push, 1)

typedef struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight; /* negative: the rows run from the top */
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression; /* 0 for RGB, else a four-character code */
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} BITMAPINFOHEADER;

typedef struct WAVEFORMATEX {
  uint16_t wFormatTag;
  uint16_t nChannels;
  uint32_t nSamplesPerSec;
  uint32_t nAvgBytesPerSec;
  uint16_t nBlockAlign;
  uint16_t wBitsPerSample;
  uint16_t cbSize;
} WAVEFORMATEX;

#pragma pack(pop)

/* ---- layout checks ---- */

KINELO2_STATIC_ASSERT(sizeof(KCHAR) == 2, "KCHAR is one UTF-16 unit");
/* ---- script modules (*.mod2) ---- */

/* The host functions a module function reads its Lua arguments and pushes its results with. index
 * is a 0-based argument position, key a NUL-terminated UTF-8 field name, element a 0-based array
 * position; texts are UTF-8 and valid only during the call. A getter with an index outside the
 * arguments, or on an argument that is no table, answers 0, 0.0, NULL or false. Every push adds one
 * result; set_error makes the call fail with its text once the function returns. */
typedef struct SCRIPT_MODULE_ARGS {
  int32_t (*get_argument_count)(void);
  int32_t (*get_argument_integer)(int32_t index);
  double (*get_argument_number)(int32_t index);
  const char* (*get_argument_string)(int32_t index);
  void* (*get_argument_pointer)(int32_t index);
  int32_t (*get_table_integer)(int32_t index, const char* key);
  double (*get_table_number)(int32_t index, const char* key);
  const char* (*get_table_string)(int32_t index, const char* key);
  int32_t (*get_array_length)(int32_t index);
  int32_t (*get_array_integer)(int32_t index, int32_t element);
  double (*get_array_number)(int32_t index, int32_t element);
  const char* (*get_array_string)(int32_t index, int32_t element);
  void (*push_integer)(int32_t value);
  void (*push_number)(double value);
  void (*push_string)(const char* value);
  void (*push_pointer)(void* value);
  void (*push_integer_table)(const char** keys, int32_t* values, int32_t count);
  void (*push_number_table)(const char** keys, double* values, int32_t count);
  void (*push_string_table)(const char** keys, const char** values, int32_t count);
  void (*push_integer_array)(int32_t* values, int32_t count);
  void (*push_number_array)(double* values, int32_t count);
  void (*push_string_array)(const char** values, int32_t count);
  void (*set_error)(const char* text);
  bool (*get_argument_boolean)(int32_t index);
  void (*push_boolean)(bool value);
  bool (*get_table_boolean)(int32_t index, const char* key);
} SCRIPT_MODULE_ARGS;

/* One function of a module: its name as scripts call it and the function. */
typedef struct SCRIPT_MODULE_FUNCTION {
  const KCHAR* function_name;
  void (*function_pointer)(SCRIPT_MODULE_ARGS* args);
} SCRIPT_MODULE_FUNCTION;

/* What GetScriptModuleTable returns (or a general plug-in registers): a description and the
 * functions, ended by an entry whose name is NULL. The host keeps the pointers, not copies of what
 * they point to, until shutdown. */
typedef struct SCRIPT_MODULE_TABLE {
  const KCHAR* information_text;
  SCRIPT_MODULE_FUNCTION* function_list;
} SCRIPT_MODULE_TABLE;

/* The export of a script module. */
typedef SCRIPT_MODULE_TABLE* (*GetScriptModuleTableFunction)(void);

KINELO2_STATIC_ASSERT(sizeof(void*) == 8, "plug-ins are 64-bit");
KINELO2_STATIC_ASSERT(sizeof(bool) == 1, "bool is one byte");

KINELO2_STATIC_ASSERT(offsetof(LOG_HANDLE, log) == 0, "LOG_HANDLE.log");
KINELO2_STATIC_ASSERT(offsetof(LOG_HANDLE, info) == 8, "LOG_HANDLE.info");
KINELO2_STATIC_ASSERT(offsetof(LOG_HANDLE, warn) == 16, "LOG_HANDLE.warn");
KINELO2_STATIC_ASSERT(offsetof(LOG_HANDLE, error) == 24, "LOG_HANDLE.error");
KINELO2_STATIC_ASSERT(offsetof(LOG_HANDLE, verbose) == 32, "LOG_HANDLE.verbose");
KINELO2_STATIC_ASSERT(sizeof(LOG_HANDLE) == 40, "LOG_HANDLE size");

KINELO2_STATIC_ASSERT(offsetof(FONT_INFO, name) == 0, "FONT_INFO.name");
KINELO2_STATIC_ASSERT(offsetof(FONT_INFO, size) == 8, "FONT_INFO.size");

KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, app_data_path) == 0, "CONFIG_HANDLE.app_data_path");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, translate) == 8, "CONFIG_HANDLE.translate");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_language_text) == 16, "CONFIG_HANDLE.get_language_text");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_font_info) == 24, "CONFIG_HANDLE.get_font_info");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_color_code) == 32, "CONFIG_HANDLE.get_color_code");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_layout_size) == 40, "CONFIG_HANDLE.get_layout_size");
KINELO2_STATIC_ASSERT(offsetof(CONFIG_HANDLE, get_color_code_index) == 48, "CONFIG_HANDLE.get_color_code_index");
KINELO2_STATIC_ASSERT(sizeof(CONFIG_HANDLE) == 56, "CONFIG_HANDLE size");

KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biSize) == 0, "BITMAPINFOHEADER.biSize");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biWidth) == 4, "BITMAPINFOHEADER.biWidth");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biHeight) == 8, "BITMAPINFOHEADER.biHeight");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biPlanes) == 12, "BITMAPINFOHEADER.biPlanes");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biBitCount) == 14, "BITMAPINFOHEADER.biBitCount");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biCompression) == 16, "BITMAPINFOHEADER.biCompression");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biSizeImage) == 20, "BITMAPINFOHEADER.biSizeImage");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24, "BITMAPINFOHEADER.biXPelsPerMeter");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28, "BITMAPINFOHEADER.biYPelsPerMeter");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biClrUsed) == 32, "BITMAPINFOHEADER.biClrUsed");
KINELO2_STATIC_ASSERT(offsetof(BITMAPINFOHEADER, biClrImportant) == 36, "BITMAPINFOHEADER.biClrImportant");
KINELO2_STATIC_ASSERT(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER size");

KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, wFormatTag) == 0, "WAVEFORMATEX.wFormatTag");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, nChannels) == 2, "WAVEFORMATEX.nChannels");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, nSamplesPerSec) == 4, "WAVEFORMATEX.nSamplesPerSec");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, nAvgBytesPerSec) == 8, "WAVEFORMATEX.nAvgBytesPerSec");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, nBlockAlign) == 12, "WAVEFORMATEX.nBlockAlign");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, wBitsPerSample) == 14, "WAVEFORMATEX.wBitsPerSample");
KINELO2_STATIC_ASSERT(offsetof(WAVEFORMATEX, cbSize) == 16, "WAVEFORMATEX.cbSize");
KINELO2_STATIC_ASSERT(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX size");

KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_TABLE, information_text) == 0, "SCRIPT_MODULE_TABLE.information_text");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_TABLE, function_list) == 8, "SCRIPT_MODULE_TABLE.function_list");
KINELO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_TABLE) == 16, "SCRIPT_MODULE_TABLE size");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_FUNCTION, function_name) == 0, "SCRIPT_MODULE_FUNCTION.function_name");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_FUNCTION, function_pointer) == 8, "SCRIPT_MODULE_FUNCTION.function_pointer");
KINELO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_FUNCTION) == 16, "SCRIPT_MODULE_FUNCTION size");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_argument_count) == 0, "SCRIPT_MODULE_ARGS.get_argument_count");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_array_string) == 88, "SCRIPT_MODULE_ARGS.get_array_string");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_integer) == 96, "SCRIPT_MODULE_ARGS.push_integer");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_string_array) == 168, "SCRIPT_MODULE_ARGS.push_string_array");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, set_error) == 176, "SCRIPT_MODULE_ARGS.set_error");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_argument_boolean) == 184, "SCRIPT_MODULE_ARGS.get_argument_boolean");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_boolean) == 192, "SCRIPT_MODULE_ARGS.push_boolean");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_table_boolean) == 200, "SCRIPT_MODULE_ARGS.get_table_boolean");
KINELO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_ARGS) == 208, "SCRIPT_MODULE_ARGS size");

#ifdef __cplusplus
}
#endif

#endif /* KINELO2_PLUGIN_H */
