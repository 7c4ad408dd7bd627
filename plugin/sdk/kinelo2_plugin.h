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

/* Lets a record name the general plug-ins' edit section before its own declaration. */
typedef struct EDIT_SECTION EDIT_SECTION;

/* ---- input plug-ins (*.kni2): GetInputPluginTable ---- */

/* A file opened by the plug-in; NULL for none. */
typedef void* INPUT_HANDLE;

#define INPUT_INFO_FLAG_VIDEO 0x1
#define INPUT_INFO_FLAG_AUDIO 0x2
#define INPUT_INFO_FLAG_TIME_TO_FRAME 0x10 /* func_time_to_frame converts times */

/* What func_info_get fills; the host zeroes it first. The two descriptions need to stay valid only
 * during the call. The host opens a file only with sides 1 .. 16384, rate and scale above 0, a
 * frame count of 0 or more, and sound of 1 .. 8 channels, 8 .. 32 bits and 1 .. 3072000 Hz.
 * Sample positions are 32-bit: the host reads no sound past sample 2^31 - 1. */
typedef struct INPUT_INFO {
  int32_t flag;
  int32_t rate; /* frames per second = rate / scale */
  int32_t scale;
  int32_t frame_count;
  BITMAPINFOHEADER* video_format; /* biWidth, biHeight, biBitCount and biCompression are read */
  int32_t video_format_reserved;  /* not read */
  int32_t audio_sample_count;
  WAVEFORMATEX* audio_format;    /* wFormatTag (1 or 3), nChannels, nSamplesPerSec, wBitsPerSample */
  int32_t audio_format_reserved; /* not read */
} INPUT_INFO;

#define INPUT_PLUGIN_FLAG_VIDEO 0x1
#define INPUT_PLUGIN_FLAG_AUDIO 0x2
#define INPUT_PLUGIN_FLAG_CONCURRENT 0x10  /* the host may call from several threads at once */
#define INPUT_PLUGIN_FLAG_MULTI_TRACK 0x20 /* func_set_track is used */

/* The host copies the record and its texts when it registers the plug-in; the functions stay in
 * use while the plug-in is loaded. Without INPUT_PLUGIN_FLAG_CONCURRENT the host never runs two
 * functions of the plug-in at once. */
typedef struct INPUT_PLUGIN_TABLE {
  int32_t flag;
  const KCHAR* name;
  /* Pairs of label and patterns ("AviFile (*.avi)", "*.avi"), each NUL-terminated, ended by an
   * empty text. */
  const KCHAR* file_filter;
  const KCHAR* information;
  INPUT_HANDLE (*func_open)(const KCHAR* file);
  bool (*func_close)(INPUT_HANDLE handle);
  bool (*func_info_get)(INPUT_HANDLE handle, INPUT_INFO* info);
  /* Frame `frame` into buf as device-independent bitmap rows padded to 4 bytes: 24- and 32-bit RGB
   * bottom-up; "YUY2", "YC48", "PA64" and "HF64" top-down. The result is not read. */
  int32_t (*func_read_video)(INPUT_HANDLE handle, int32_t frame, void* buf);
  /* `length` interleaved samples from sample `start` into buf (zeroed by the host). The result is
   * not read. */
  int32_t (*func_read_audio)(INPUT_HANDLE handle, int32_t start, int32_t length, void* buf);
  /* The settings dialog: the owner's GtkWidget* and the plug-in's dlopen handle (NULL for a table
   * a general plug-in handed over), on the UI thread. May be NULL. */
  bool (*func_config)(void* window, void* module);
  /* type 0 video, 1 audio; index -1 asks for the number of tracks, else selects that track and
   * answers its index. */
  int32_t (*func_set_track)(INPUT_HANDLE handle, int32_t type, int32_t index);
  int32_t (*func_time_to_frame)(INPUT_HANDLE handle, double time);
} INPUT_PLUGIN_TABLE;

/* The export of an input plug-in. */
typedef INPUT_PLUGIN_TABLE* (*GetInputPluginTableFunction)(void);

/* ---- output plug-ins (*.kno2): GetOutputPluginTable ---- */

#define OUTPUT_INFO_FLAG_VIDEO 0x1
#define OUTPUT_INFO_FLAG_AUDIO 0x2

/* What func_output receives; the functions act on the output that is running. */
typedef struct OUTPUT_INFO {
  int32_t flag;
  int32_t width;
  int32_t height;
  int32_t rate; /* frames per second = rate / scale */
  int32_t scale;
  int32_t frame_count;
  int32_t audio_rate;
  int32_t audio_channels; /* 2 */
  int32_t audio_sample_count;
  int32_t reserved; /* 0 */
  const KCHAR* save_file;
  /* Frame `frame` of the range as a DIB: format 0 24-bit RGB bottom-up, "YUY2" (as a four-character
   * code, first character in the low byte), "PA64", "HF64" or "YC48" top-down; rows padded to 4
   * bytes. Valid until the next call. */
  void* (*func_get_video)(int32_t frame, DWORD format);
  /* `length` interleaved stereo samples from sample `start` of the range, format 1 (16-bit) or 3
   * (float); *read receives how many there are. Valid until the next call. */
  void* (*func_get_audio)(int32_t start, int32_t length, int32_t* read, DWORD format);
  bool (*func_is_aborted)(void);
  void (*func_set_progress)(int32_t done, int32_t total);
  void (*func_set_read_ahead)(int32_t video, int32_t audio);
} OUTPUT_INFO;

#define OUTPUT_PLUGIN_FLAG_VIDEO 0x1
#define OUTPUT_PLUGIN_FLAG_AUDIO 0x2
#define OUTPUT_PLUGIN_FLAG_IMAGE 0x4 /* a single image of the cursor frame */

/* A flag of 0 is read as video and audio. */
typedef struct OUTPUT_PLUGIN_TABLE {
  int32_t flag;
  const KCHAR* name;
  const KCHAR* filefilter; /* as INPUT_PLUGIN_TABLE's file_filter */
  const KCHAR* information;
  bool (*func_output)(OUTPUT_INFO* info);
  bool (*func_config)(void* window, void* module); /* as the input plug-ins'; may be NULL */
  const KCHAR* (*func_get_config_text)(void);      /* may be NULL */
} OUTPUT_PLUGIN_TABLE;

/* The export of an output plug-in. */
typedef OUTPUT_PLUGIN_TABLE* (*GetOutputPluginTableFunction)(void);

/* ---- filter plug-ins (*.knf2): GetFilterPluginTable ---- */

/* The parameters a filter declares: `items` of FILTER_PLUGIN_TABLE points to a NULL-terminated
 * array of pointers to these records. type is one of the texts below; name is the label and the
 * project key. The host reads the declared defaults once, at registration, and before every call
 * writes the current value into `value`; texts and bytes it points to stay valid until the call
 * returns. */
typedef struct FILTER_ITEM_TRACK { /* u"track" */
  const KCHAR* type;
  const KCHAR* name;
  double value; /* the value at the current time, rounded to single precision */
  double min;
  double max;
  double step;
} FILTER_ITEM_TRACK;

typedef struct FILTER_ITEM_CHECK { /* u"check" */
  const KCHAR* type;
  const KCHAR* name;
  bool value;
} FILTER_ITEM_CHECK;

typedef struct FILTER_ITEM_COLOR { /* u"color" */
  const KCHAR* type;
  const KCHAR* name;
  uint32_t value; /* 0x00RRGGBB */
} FILTER_ITEM_COLOR;

/* One choice; a list ends with an entry whose name is NULL. */
typedef struct FILTER_ITEM_SELECT_ITEM {
  const KCHAR* name;
  int32_t value;
} FILTER_ITEM_SELECT_ITEM;

typedef struct FILTER_ITEM_SELECT { /* u"select" */
  const KCHAR* type;
  const KCHAR* name;
  int32_t value; /* the chosen entry's value */
  FILTER_ITEM_SELECT_ITEM* list;
} FILTER_ITEM_SELECT;

typedef struct FILTER_ITEM_TEXT { /* u"text" (several lines) and u"string" (one line) */
  const KCHAR* type;
  const KCHAR* name;
  const KCHAR* value;
} FILTER_ITEM_TEXT;

typedef struct FILTER_ITEM_FILE { /* u"file" */
  const KCHAR* type;
  const KCHAR* name;
  const KCHAR* value;
  const KCHAR* filter; /* as INPUT_PLUGIN_TABLE's file_filter */
} FILTER_ITEM_FILE;

typedef struct FILTER_ITEM_FOLDER { /* u"folder" */
  const KCHAR* type;
  const KCHAR* name;
  const KCHAR* value;
} FILTER_ITEM_FOLDER;

/* Bytes of the effect's own. The plug-in may change them during a call; the change stays in the
 * object and is saved with the project. */
typedef struct FILTER_ITEM_DATA { /* u"data" */
  const KCHAR* type;
  const KCHAR* name;
  void* value;  /* declared: the default bytes or NULL; during a call: the item's bytes */
  int32_t size; /* at most 1024 */
} FILTER_ITEM_DATA;

typedef struct FILTER_ITEM_GROUP { /* u"group" */
  const KCHAR* type;
  const KCHAR* name;
  bool value; /* the group starts open */
} FILTER_ITEM_GROUP;

typedef struct FILTER_ITEM_BUTTON { /* u"button" */
  const KCHAR* type;
  const KCHAR* name;
  void (*callback)(EDIT_SECTION* edit); /* on the UI thread */
} FILTER_ITEM_BUTTON;

/* The scene being rendered. */
typedef struct SCENE_INFO {
  int32_t width;
  int32_t height;
  int32_t rate; /* frames per second = rate / scale */
  int32_t scale;
  int32_t sample_rate;
} SCENE_INFO;

/* The object being rendered. Video calls see 0 in the audio fields, audio calls 0 in width and
 * height. */
typedef struct OBJECT_INFO {
  int64_t id;
  int32_t frame; /* from the object's start */
  int32_t frame_total;
  double time; /* seconds from the object's start */
  double time_total;
  int32_t width; /* the current image; 0 when there is none */
  int32_t height;
  int64_t sample_index; /* the block's first sample, from the object's start */
  int64_t sample_total;
  int32_t sample_num;  /* samples in the block */
  int32_t channel_num; /* 1 or 2 */
  int64_t effect_id;
  int32_t flag; /* 1: the image is the whole frame, whose size must be kept */
} OBJECT_INFO;

/* A GPU image of the host, for plug-ins that drive the Vulkan device themselves. The host has
 * finished its own work on the image and holds its queue until the processing function returns,
 * another image is asked for, or get_image_data or set_image_data is called; until then the
 * plug-in may submit to that queue, and it waits for its own work before any of these. Handles
 * are the Vulkan handles (VkInstance, VkPhysicalDevice, VkDevice, VkQueue, VkImage, VkImageView);
 * format is the VkFormat (R16G16B16A16_SFLOAT, premultiplied alpha), layout VK_IMAGE_LAYOUT_GENERAL. */
typedef struct GPU_IMAGE_INFO {
  void* instance;
  void* physical_device;
  void* device;
  void* queue;
  uint32_t queue_family;
  void* image;
  void* view;
  int32_t format;
  int32_t layout;
  int32_t width;
  int32_t height;
} GPU_IMAGE_INFO;

/* The host functions of a video call; they act on the call that is running. */
typedef struct FILTER_PROC_VIDEO {
  const SCENE_INFO* scene;
  const OBJECT_INFO* object;
  /* The current image into buf as 8-bit red, green, blue, alpha (straight alpha), height rows of
   * width * 4 bytes, top row first; nothing without an image. */
  void (*get_image_data)(void* buf);
  /* Sizes the current image to width x height (a new, transparent image when the size differs) and,
   * unless buf is NULL, writes buf (as get_image_data's) into it. */
  void (*set_image_data)(const void* buf, int32_t width, int32_t height);
  /* The current image, or NULL without one. */
  GPU_IMAGE_INFO* (*get_image_texture2d)(void);
  /* The frame being rendered. */
  GPU_IMAGE_INFO* (*get_framebuffer_texture2d)(void);
} FILTER_PROC_VIDEO;

/* The host functions of an audio call: planar float sound; channel 0 is the first, any other
 * number the second (the first in mono). */
typedef struct FILTER_PROC_AUDIO {
  const SCENE_INFO* scene;
  const OBJECT_INFO* object;
  void (*get_sample_data)(float* buf, int32_t channel); /* sample_num samples */
  void (*set_sample_data)(const float* buf, int32_t channel);
} FILTER_PROC_AUDIO;

#define FILTER_PLUGIN_FLAG_VIDEO 0x1
#define FILTER_PLUGIN_FLAG_AUDIO 0x2
#define FILTER_PLUGIN_FLAG_INPUT 0x4 /* a custom object that produces its picture or sound */
#define FILTER_PLUGIN_FLAG_LIST 0x8  /* filters only: sets the effect's list flag */

/* At least one of the video and audio flags. The processing functions answer false for no result;
 * calls of one medium never overlap. */
typedef struct FILTER_PLUGIN_TABLE {
  int32_t flag;
  const KCHAR* name;  /* the effect's name and key */
  const KCHAR* label; /* its menu group; NULL for the default */
  const KCHAR* information;
  void** items;
  bool (*func_proc_video)(FILTER_PROC_VIDEO* video);
  bool (*func_proc_audio)(FILTER_PROC_AUDIO* audio);
} FILTER_PLUGIN_TABLE;

/* The export of a filter plug-in. */
typedef FILTER_PLUGIN_TABLE* (*GetFilterPluginTableFunction)(void);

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

/* ---- general plug-ins (*.knx2): RegisterPlugin, GetCommonPluginTable ---- */

/* An object of the open project. Opaque: the host looks it up and answers NULL, false or
 * {-1, -1, 0} once the object is gone. */
typedef void* OBJECT_HANDLE;

/* An object's layer and its first and last frame. */
typedef struct OBJECT_LAYER_FRAME {
  int32_t layer;
  int32_t start;
  int32_t end;
} OBJECT_LAYER_FRAME;

/* What get_media_info fills. */
typedef struct MEDIA_INFO {
  int32_t video_track_num; /* 0 without video */
  int32_t audio_track_num; /* 0 without sound */
  double total_time;       /* seconds */
  int32_t width;           /* 0 without video */
  int32_t height;
} MEDIA_INFO;

/* The current scene when the edit callback began (or when get_edit_info was called). */
typedef struct EDIT_STATE_INFO {
  int32_t width;
  int32_t height;
  int32_t rate; /* frames per second = rate / scale */
  int32_t scale;
  int32_t sample_rate;
  int32_t frame; /* the cursor */
  int32_t layer;
  int32_t frame_max;           /* the last end frame of any object */
  int32_t layer_max;           /* the last layer that holds an object */
  int32_t display_frame_start; /* the timeline's view */
  int32_t display_layer_start;
  int32_t display_frame_num;
  int32_t display_layer_num;
  int32_t select_range_start; /* -1 without a selected range */
  int32_t select_range_end;
  float grid_bpm_tempo;
  int32_t grid_bpm_beat;
  float grid_bpm_offset;
  int32_t scene_id;
} EDIT_STATE_INFO;

/* The calling plug-in's data in the project file: keys and values are UTF-8 without line breaks,
 * keys without "=". A returned value stays valid until the plug-in's data change. */
typedef struct PROJECT_FILE {
  const char* (*getParamString)(const char* key);
  void (*setParamString)(const char* key, const char* value);
  /* Exactly size bytes stored as hex text by setParamBinary; false otherwise. */
  bool (*getParamBinary)(const char* key, void* data, int32_t size);
  /* At most 4096 bytes. */
  void (*setParamBinary)(const char* key, const void* data, int32_t size);
  void (*clearParams)(void);
  /* Empty for a project not saved yet. */
  const KCHAR* (*getProjectFilePath)(void);
} PROJECT_FILE;

typedef struct EDIT_ACCESS_TABLE EDIT_ACCESS_TABLE;

/* What an edit callback receives; valid only while the callback runs. Everything one callback
 * changes is one undo step. Layers count from 0, frames from 0; a length below 1 asks for the
 * default length. Returned texts stay valid until the next call of the same function (the two
 * UTF-8 getters share one buffer). */
struct EDIT_SECTION {
  EDIT_STATE_INFO* info;
  /* An alias as ini text: one object (section "Object") or a numbered object list. */
  OBJECT_HANDLE (*create_object_from_alias)(const char* alias, int32_t layer, int32_t frame, int32_t length);
  /* The first object of the layer that ends at or after frame. */
  OBJECT_HANDLE (*find_object)(int32_t layer, int32_t frame);
  int32_t (*count_object_effect)(OBJECT_HANDLE object, const KCHAR* effect);
  OBJECT_LAYER_FRAME (*get_object_layer_frame)(OBJECT_HANDLE object);
  const char* (*get_object_alias)(OBJECT_HANDLE object);
  /* effect may end in ":N" for its N-th occurrence (from 0). */
  const char* (*get_object_item_value)(OBJECT_HANDLE object, const KCHAR* effect, const KCHAR* item);
  bool (*set_object_item_value)(OBJECT_HANDLE object, const KCHAR* effect, const KCHAR* item, const char* value);
  bool (*move_object)(OBJECT_HANDLE object, int32_t layer, int32_t frame);
  void (*delete_object)(OBJECT_HANDLE object);
  OBJECT_HANDLE (*get_focus_object)(void);
  void (*set_focus_object)(OBJECT_HANDLE object);
  PROJECT_FILE* (*get_project_file)(EDIT_ACCESS_TABLE* edit);
  OBJECT_HANDLE (*get_selected_object)(int32_t index);
  int32_t (*get_selected_object_num)(void);
  /* The drop position in a file-drop callback, else the mouse over the timeline. */
  bool (*get_mouse_layer_frame)(int32_t* layer, int32_t* frame);
  bool (*pos_to_layer_frame)(int32_t x, int32_t y, int32_t* layer, int32_t* frame);
  bool (*is_support_media_file)(const KCHAR* file, bool strict);
  bool (*get_media_info)(const KCHAR* file, MEDIA_INFO* info, int32_t size);
  OBJECT_HANDLE (*create_object_from_media_file)(const KCHAR* file, int32_t layer, int32_t frame, int32_t length);
  OBJECT_HANDLE (*create_object)(const KCHAR* effect, int32_t layer, int32_t frame, int32_t length);
  void (*set_cursor_layer_frame)(int32_t layer, int32_t frame);
  void (*set_display_layer_frame)(int32_t layer, int32_t frame);
  /* -1 for both clears the range. */
  void (*set_select_range)(int32_t start, int32_t end);
  void (*set_grid_bpm)(float tempo, int32_t beat, float offset);
  const KCHAR* (*get_object_name)(OBJECT_HANDLE object);
  void (*set_object_name)(OBJECT_HANDLE object, const KCHAR* name);
  const KCHAR* (*get_layer_name)(int32_t layer);
  void (*set_layer_name)(int32_t layer, const KCHAR* name);
  const KCHAR* (*get_scene_name)(void);
  void (*set_scene_name)(const KCHAR* name);
  /* Sizes 1 .. 16384, rate and scale at least 1, sample rates 1 .. 3072000; others are refused. */
  void (*set_scene_size)(int32_t width, int32_t height);
  void (*set_scene_frame_rate)(int32_t rate, int32_t scale);
  void (*set_scene_sample_rate)(int32_t sample_rate);
};

/* One loaded plug-in, script module or script of enum_module_info; texts valid during the call. */
typedef struct MODULE_INFO {
  int32_t type;
  const KCHAR* name;
  const KCHAR* information;
} MODULE_INFO;

/* The edit handle createEditHandle returns; it lives until the host ends. Its functions may be
 * called from any thread, the callbacks run on the UI thread. call_edit_section answers false
 * without calling during a file output, when the calling thread is inside the host's read or edit
 * scope (inside an edit callback, a project handler or a filter's processing), and when the UI
 * thread is inside an edit itself. */
struct EDIT_ACCESS_TABLE {
  bool (*call_edit_section)(void (*callback)(EDIT_SECTION* edit));
  bool (*call_edit_section_param)(void* param, void (*callback)(void* param, EDIT_SECTION* edit));
  /* Copies at most size bytes (none for size 0 or less). */
  void (*get_edit_info)(EDIT_STATE_INFO* info, int32_t size);
  /* Saves the project and starts the host again; nonzero when asked for. */
  int32_t (*restart_host_app)(void);
  /* type 1 filter, 2 object, 3 scene change; flag 1 video, 2 audio, 3 both, + 4 filter object. */
  void (*enum_effect_name)(void* param, void (*callback)(void* param, const KCHAR* name, int32_t type, int32_t flag));
  void (*enum_module_info)(void* param, void (*callback)(void* param, MODULE_INFO* info));
  /* The main window's GtkWidget*. */
  void* (*get_host_app_window)(void);
  void* plugin; /* the host's */
};

/* What RegisterPlugin receives. Every function works only while RegisterPlugin runs; later calls
 * fail. Texts are UTF-16. */
typedef struct HOST_APP_TABLE {
  void (*setPluginInformation)(const KCHAR* information);
  void (*registerInputPlugin)(INPUT_PLUGIN_TABLE* table);
  void (*registerOutputPlugin)(OUTPUT_PLUGIN_TABLE* table);
  void (*registerFilterPlugin)(FILTER_PLUGIN_TABLE* table);
  void (*registerScriptModule)(SCRIPT_MODULE_TABLE* table);
  void (*registerImportMenu)(const KCHAR* name, void (*callback)(EDIT_SECTION* edit));
  void (*registerExportMenu)(const KCHAR* name, void (*callback)(EDIT_SECTION* edit));
  /* window: the plug-in's GtkWidget*, shown below the window's title inside the host's layout. The
   * host holds a reference while it shows it and never destroys it. */
  void (*registerWindowClient)(const KCHAR* name, void* window);
  EDIT_ACCESS_TABLE* (*createEditHandle)(void);
  void (*registerProjectLoadHandler)(void (*callback)(PROJECT_FILE* project));
  void (*registerProjectSaveHandler)(void (*callback)(PROJECT_FILE* project));
  void (*registerLayerMenu)(const KCHAR* name, void (*callback)(EDIT_SECTION* edit));
  void (*registerObjectMenu)(const KCHAR* name, void (*callback)(EDIT_SECTION* edit));
  /* callback: the main window's GtkWidget* and the plug-in's dlopen handle. */
  void (*registerConfigMenu)(const KCHAR* name, void (*callback)(void* window, void* module));
  void (*registerEditMenu)(const KCHAR* name, void (*callback)(EDIT_SECTION* edit));
  void (*registerClearCacheHandler)(void (*callback)(EDIT_SECTION* edit));
  void (*registerChangeSceneHandler)(void (*callback)(EDIT_SECTION* edit));
  void (*registerImportMenuParam)(const KCHAR* name, void* param, void (*callback)(void* param));
  void (*registerExportMenuParam)(const KCHAR* name, void* param, void (*callback)(void* param));
  void (*registerLayerMenuParam)(const KCHAR* name, void* param, void (*callback)(void* param));
  void (*registerObjectMenuParam)(const KCHAR* name, void* param, void (*callback)(void* param));
  void (*registerEditMenuParam)(const KCHAR* name, void* param, void (*callback)(void* param));
  /* file_filter as INPUT_PLUGIN_TABLE's; the callback gets the dropped file's path. */
  void (*registerFileDropHandler)(const KCHAR* name, const KCHAR* file_filter,
                                  void (*callback)(EDIT_SECTION* edit, const KCHAR* file));
  void (*registerFileDropParamHandler)(const KCHAR* name, const KCHAR* file_filter, void* param,
                                       void (*callback)(void* param, const KCHAR* file));
} HOST_APP_TABLE;

/* The optional export GetCommonPluginTable: the plug-in's name and information, copied at load. */
typedef struct COMMON_PLUGIN_TABLE {
  const KCHAR* name;
  const KCHAR* information;
} COMMON_PLUGIN_TABLE;

/* The exports of a general plug-in. */
typedef COMMON_PLUGIN_TABLE* (*GetCommonPluginTableFunction)(void);
typedef void (*RegisterPluginFunction)(HOST_APP_TABLE* host);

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
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_FUNCTION, function_pointer) == 8,
                      "SCRIPT_MODULE_FUNCTION.function_pointer");
KINELO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_FUNCTION) == 16, "SCRIPT_MODULE_FUNCTION size");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_argument_count) == 0, "SCRIPT_MODULE_ARGS.get_argument_count");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_array_string) == 88, "SCRIPT_MODULE_ARGS.get_array_string");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_integer) == 96, "SCRIPT_MODULE_ARGS.push_integer");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_string_array) == 168, "SCRIPT_MODULE_ARGS.push_string_array");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, set_error) == 176, "SCRIPT_MODULE_ARGS.set_error");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_argument_boolean) == 184,
                      "SCRIPT_MODULE_ARGS.get_argument_boolean");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, push_boolean) == 192, "SCRIPT_MODULE_ARGS.push_boolean");
KINELO2_STATIC_ASSERT(offsetof(SCRIPT_MODULE_ARGS, get_table_boolean) == 200, "SCRIPT_MODULE_ARGS.get_table_boolean");
KINELO2_STATIC_ASSERT(sizeof(SCRIPT_MODULE_ARGS) == 208, "SCRIPT_MODULE_ARGS size");

#define KINELO2_CHECK_FIELD(record, field, offset) \
  KINELO2_STATIC_ASSERT(offsetof(record, field) == offset, #record "." #field)

KINELO2_CHECK_FIELD(INPUT_INFO, flag, 0);
KINELO2_CHECK_FIELD(INPUT_INFO, rate, 4);
KINELO2_CHECK_FIELD(INPUT_INFO, scale, 8);
KINELO2_CHECK_FIELD(INPUT_INFO, frame_count, 12);
KINELO2_CHECK_FIELD(INPUT_INFO, video_format, 16);
KINELO2_CHECK_FIELD(INPUT_INFO, video_format_reserved, 24);
KINELO2_CHECK_FIELD(INPUT_INFO, audio_sample_count, 28);
KINELO2_CHECK_FIELD(INPUT_INFO, audio_format, 32);
KINELO2_CHECK_FIELD(INPUT_INFO, audio_format_reserved, 40);
KINELO2_STATIC_ASSERT(sizeof(INPUT_INFO) == 48, "INPUT_INFO size");

KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, flag, 0);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, name, 8);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, file_filter, 16);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, information, 24);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_open, 32);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_close, 40);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_info_get, 48);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_read_video, 56);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_read_audio, 64);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_config, 72);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_set_track, 80);
KINELO2_CHECK_FIELD(INPUT_PLUGIN_TABLE, func_time_to_frame, 88);
KINELO2_STATIC_ASSERT(sizeof(INPUT_PLUGIN_TABLE) == 96, "INPUT_PLUGIN_TABLE size");

KINELO2_CHECK_FIELD(OUTPUT_INFO, flag, 0);
KINELO2_CHECK_FIELD(OUTPUT_INFO, width, 4);
KINELO2_CHECK_FIELD(OUTPUT_INFO, height, 8);
KINELO2_CHECK_FIELD(OUTPUT_INFO, rate, 12);
KINELO2_CHECK_FIELD(OUTPUT_INFO, scale, 16);
KINELO2_CHECK_FIELD(OUTPUT_INFO, frame_count, 20);
KINELO2_CHECK_FIELD(OUTPUT_INFO, audio_rate, 24);
KINELO2_CHECK_FIELD(OUTPUT_INFO, audio_channels, 28);
KINELO2_CHECK_FIELD(OUTPUT_INFO, audio_sample_count, 32);
KINELO2_CHECK_FIELD(OUTPUT_INFO, reserved, 36);
KINELO2_CHECK_FIELD(OUTPUT_INFO, save_file, 40);
KINELO2_CHECK_FIELD(OUTPUT_INFO, func_get_video, 48);
KINELO2_CHECK_FIELD(OUTPUT_INFO, func_get_audio, 56);
KINELO2_CHECK_FIELD(OUTPUT_INFO, func_is_aborted, 64);
KINELO2_CHECK_FIELD(OUTPUT_INFO, func_set_progress, 72);
KINELO2_CHECK_FIELD(OUTPUT_INFO, func_set_read_ahead, 80);
KINELO2_STATIC_ASSERT(sizeof(OUTPUT_INFO) == 88, "OUTPUT_INFO size");

KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, flag, 0);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, name, 8);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, filefilter, 16);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, information, 24);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, func_output, 32);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, func_config, 40);
KINELO2_CHECK_FIELD(OUTPUT_PLUGIN_TABLE, func_get_config_text, 48);
KINELO2_STATIC_ASSERT(sizeof(OUTPUT_PLUGIN_TABLE) == 56, "OUTPUT_PLUGIN_TABLE size");

KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, type, 0);
KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, name, 8);
KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, min, 24);
KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, max, 32);
KINELO2_CHECK_FIELD(FILTER_ITEM_TRACK, step, 40);
KINELO2_CHECK_FIELD(FILTER_ITEM_CHECK, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_COLOR, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_SELECT, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_SELECT, list, 24);
KINELO2_CHECK_FIELD(FILTER_ITEM_SELECT_ITEM, name, 0);
KINELO2_CHECK_FIELD(FILTER_ITEM_SELECT_ITEM, value, 8);
KINELO2_STATIC_ASSERT(sizeof(FILTER_ITEM_SELECT_ITEM) == 16, "FILTER_ITEM_SELECT_ITEM size");
KINELO2_CHECK_FIELD(FILTER_ITEM_TEXT, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_FILE, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_FILE, filter, 24);
KINELO2_CHECK_FIELD(FILTER_ITEM_FOLDER, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_DATA, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_DATA, size, 24);
KINELO2_CHECK_FIELD(FILTER_ITEM_GROUP, value, 16);
KINELO2_CHECK_FIELD(FILTER_ITEM_BUTTON, callback, 16);

KINELO2_CHECK_FIELD(SCENE_INFO, width, 0);
KINELO2_CHECK_FIELD(SCENE_INFO, height, 4);
KINELO2_CHECK_FIELD(SCENE_INFO, rate, 8);
KINELO2_CHECK_FIELD(SCENE_INFO, scale, 12);
KINELO2_CHECK_FIELD(SCENE_INFO, sample_rate, 16);
KINELO2_STATIC_ASSERT(sizeof(SCENE_INFO) == 20, "SCENE_INFO size");

KINELO2_CHECK_FIELD(OBJECT_INFO, id, 0);
KINELO2_CHECK_FIELD(OBJECT_INFO, frame, 8);
KINELO2_CHECK_FIELD(OBJECT_INFO, frame_total, 12);
KINELO2_CHECK_FIELD(OBJECT_INFO, time, 16);
KINELO2_CHECK_FIELD(OBJECT_INFO, time_total, 24);
KINELO2_CHECK_FIELD(OBJECT_INFO, width, 32);
KINELO2_CHECK_FIELD(OBJECT_INFO, height, 36);
KINELO2_CHECK_FIELD(OBJECT_INFO, sample_index, 40);
KINELO2_CHECK_FIELD(OBJECT_INFO, sample_total, 48);
KINELO2_CHECK_FIELD(OBJECT_INFO, sample_num, 56);
KINELO2_CHECK_FIELD(OBJECT_INFO, channel_num, 60);
KINELO2_CHECK_FIELD(OBJECT_INFO, effect_id, 64);
KINELO2_CHECK_FIELD(OBJECT_INFO, flag, 72);
KINELO2_STATIC_ASSERT(sizeof(OBJECT_INFO) == 80, "OBJECT_INFO size");

KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, instance, 0);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, physical_device, 8);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, device, 16);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, queue, 24);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, queue_family, 32);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, image, 40);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, view, 48);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, format, 56);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, layout, 60);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, width, 64);
KINELO2_CHECK_FIELD(GPU_IMAGE_INFO, height, 68);
KINELO2_STATIC_ASSERT(sizeof(GPU_IMAGE_INFO) == 72, "GPU_IMAGE_INFO size");

KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, scene, 0);
KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, object, 8);
KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, get_image_data, 16);
KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, set_image_data, 24);
KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, get_image_texture2d, 32);
KINELO2_CHECK_FIELD(FILTER_PROC_VIDEO, get_framebuffer_texture2d, 40);
KINELO2_STATIC_ASSERT(sizeof(FILTER_PROC_VIDEO) == 48, "FILTER_PROC_VIDEO size");
KINELO2_CHECK_FIELD(FILTER_PROC_AUDIO, scene, 0);
KINELO2_CHECK_FIELD(FILTER_PROC_AUDIO, object, 8);
KINELO2_CHECK_FIELD(FILTER_PROC_AUDIO, get_sample_data, 16);
KINELO2_CHECK_FIELD(FILTER_PROC_AUDIO, set_sample_data, 24);
KINELO2_STATIC_ASSERT(sizeof(FILTER_PROC_AUDIO) == 32, "FILTER_PROC_AUDIO size");

KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, flag, 0);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, name, 8);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, label, 16);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, information, 24);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, items, 32);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, func_proc_video, 40);
KINELO2_CHECK_FIELD(FILTER_PLUGIN_TABLE, func_proc_audio, 48);
KINELO2_STATIC_ASSERT(sizeof(FILTER_PLUGIN_TABLE) == 56, "FILTER_PLUGIN_TABLE size");

KINELO2_CHECK_FIELD(OBJECT_LAYER_FRAME, layer, 0);
KINELO2_CHECK_FIELD(OBJECT_LAYER_FRAME, start, 4);
KINELO2_CHECK_FIELD(OBJECT_LAYER_FRAME, end, 8);
KINELO2_STATIC_ASSERT(sizeof(OBJECT_LAYER_FRAME) == 12, "OBJECT_LAYER_FRAME size");
KINELO2_CHECK_FIELD(MEDIA_INFO, video_track_num, 0);
KINELO2_CHECK_FIELD(MEDIA_INFO, audio_track_num, 4);
KINELO2_CHECK_FIELD(MEDIA_INFO, total_time, 8);
KINELO2_CHECK_FIELD(MEDIA_INFO, width, 16);
KINELO2_CHECK_FIELD(MEDIA_INFO, height, 20);
KINELO2_STATIC_ASSERT(sizeof(MEDIA_INFO) == 24, "MEDIA_INFO size");
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, width, 0);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, sample_rate, 16);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, frame_max, 28);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, display_frame_start, 36);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, select_range_start, 52);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, grid_bpm_tempo, 60);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, grid_bpm_offset, 68);
KINELO2_CHECK_FIELD(EDIT_STATE_INFO, scene_id, 72);
KINELO2_STATIC_ASSERT(sizeof(EDIT_STATE_INFO) == 76, "EDIT_STATE_INFO size");
KINELO2_CHECK_FIELD(PROJECT_FILE, getParamString, 0);
KINELO2_CHECK_FIELD(PROJECT_FILE, setParamString, 8);
KINELO2_CHECK_FIELD(PROJECT_FILE, getParamBinary, 16);
KINELO2_CHECK_FIELD(PROJECT_FILE, setParamBinary, 24);
KINELO2_CHECK_FIELD(PROJECT_FILE, clearParams, 32);
KINELO2_CHECK_FIELD(PROJECT_FILE, getProjectFilePath, 40);
KINELO2_STATIC_ASSERT(sizeof(PROJECT_FILE) == 48, "PROJECT_FILE size");
KINELO2_CHECK_FIELD(EDIT_SECTION, info, 0);
KINELO2_CHECK_FIELD(EDIT_SECTION, create_object_from_alias, 8);
KINELO2_CHECK_FIELD(EDIT_SECTION, find_object, 16);
KINELO2_CHECK_FIELD(EDIT_SECTION, count_object_effect, 24);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_object_layer_frame, 32);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_object_alias, 40);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_object_item_value, 48);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_object_item_value, 56);
KINELO2_CHECK_FIELD(EDIT_SECTION, move_object, 64);
KINELO2_CHECK_FIELD(EDIT_SECTION, delete_object, 72);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_focus_object, 80);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_focus_object, 88);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_project_file, 96);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_selected_object, 104);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_selected_object_num, 112);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_mouse_layer_frame, 120);
KINELO2_CHECK_FIELD(EDIT_SECTION, pos_to_layer_frame, 128);
KINELO2_CHECK_FIELD(EDIT_SECTION, is_support_media_file, 136);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_media_info, 144);
KINELO2_CHECK_FIELD(EDIT_SECTION, create_object_from_media_file, 152);
KINELO2_CHECK_FIELD(EDIT_SECTION, create_object, 160);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_cursor_layer_frame, 168);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_display_layer_frame, 176);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_select_range, 184);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_grid_bpm, 192);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_object_name, 200);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_object_name, 208);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_layer_name, 216);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_layer_name, 224);
KINELO2_CHECK_FIELD(EDIT_SECTION, get_scene_name, 232);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_scene_name, 240);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_scene_size, 248);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_scene_frame_rate, 256);
KINELO2_CHECK_FIELD(EDIT_SECTION, set_scene_sample_rate, 264);
KINELO2_STATIC_ASSERT(sizeof(EDIT_SECTION) == 272, "EDIT_SECTION size");
KINELO2_CHECK_FIELD(MODULE_INFO, type, 0);
KINELO2_CHECK_FIELD(MODULE_INFO, name, 8);
KINELO2_CHECK_FIELD(MODULE_INFO, information, 16);
KINELO2_STATIC_ASSERT(sizeof(MODULE_INFO) == 24, "MODULE_INFO size");
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, call_edit_section, 0);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, call_edit_section_param, 8);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, get_edit_info, 16);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, restart_host_app, 24);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, enum_effect_name, 32);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, enum_module_info, 40);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, get_host_app_window, 48);
KINELO2_CHECK_FIELD(EDIT_ACCESS_TABLE, plugin, 56);
KINELO2_STATIC_ASSERT(sizeof(EDIT_ACCESS_TABLE) == 64, "EDIT_ACCESS_TABLE size");
KINELO2_CHECK_FIELD(HOST_APP_TABLE, setPluginInformation, 0);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerInputPlugin, 8);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerScriptModule, 32);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerImportMenu, 40);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerWindowClient, 56);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, createEditHandle, 64);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerProjectLoadHandler, 72);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerProjectSaveHandler, 80);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerLayerMenu, 88);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerObjectMenu, 96);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerConfigMenu, 104);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerEditMenu, 112);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerClearCacheHandler, 120);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerChangeSceneHandler, 128);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerImportMenuParam, 136);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerEditMenuParam, 168);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerFileDropHandler, 176);
KINELO2_CHECK_FIELD(HOST_APP_TABLE, registerFileDropParamHandler, 184);
KINELO2_STATIC_ASSERT(sizeof(HOST_APP_TABLE) == 192, "HOST_APP_TABLE size");
KINELO2_CHECK_FIELD(COMMON_PLUGIN_TABLE, name, 0);
KINELO2_CHECK_FIELD(COMMON_PLUGIN_TABLE, information, 8);
KINELO2_STATIC_ASSERT(sizeof(COMMON_PLUGIN_TABLE) == 16, "COMMON_PLUGIN_TABLE size");

#undef KINELO2_CHECK_FIELD

#ifdef __cplusplus
}
#endif

#endif /* KINELO2_PLUGIN_H */
