/* A filter plug-in of the tests. Its items cover every kind; the "mode" choice says what its
 * processing functions do, and GetTestState reports what they saw. Variants:
 *   TABLE_FLAG=n    the table's flag (default 3: a filter of video and audio)
 *   NAME_ID=n       the effect's name: 0 "Test Filter", 1 "Test Object", 2 "Test Video", 3 "Test Listed",
 *                   4 "Test Data", 5 "Test Data Large", 6 "Test Bad", 7 "Test Null"
 *   NULL_NAME       the table's name is NULL
 *   NO_LABEL        the table's label is NULL
 *   EMPTY_INFO      the information text is empty
 *   DATA_SIZE=n     the data item's size (default 16)
 *   BAD_TYPE        one item has the type u"slider"
 *   NULL_TEXT       the string item's default text is NULL
 *   CUSTOM          the video function draws an 8 x 4 picture of its own (a custom object) */
#include "kinelo2_plugin.h"

#include <stdatomic.h>
#include <string.h>
#include <time.h>

#ifndef TABLE_FLAG
#define TABLE_FLAG 3
#endif
#ifndef NAME_ID
#define NAME_ID 0
#endif
#if NAME_ID == 1
#define NAME u"Test Object"
#elif NAME_ID == 2
#define NAME u"Test Video"
#elif NAME_ID == 3
#define NAME u"Test Listed"
#elif NAME_ID == 4
#define NAME u"Test Data"
#elif NAME_ID == 5
#define NAME u"Test Data Large"
#elif NAME_ID == 6
#define NAME u"Test Bad"
#elif NAME_ID == 7
#define NAME u"Test Null"
#else
#define NAME u"Test Filter"
#endif
#ifndef DATA_SIZE
#define DATA_SIZE 16
#endif

enum {
  MODE_RECORD = 0,      /* keeps the records and items it got */
  MODE_INVERT = 1,      /* colours become 255 minus themselves (straight), alpha stays */
  MODE_SIZE_ONLY = 2,   /* set_image_data(NULL, 64, 32) */
  MODE_READ = 3,        /* get_image_data into the state's pixels */
  MODE_CRASH = 4,       /* writes through NULL */
  MODE_NO_IMAGE = 5,    /* answers true and sets nothing */
  MODE_FRAMEBUFFER = 6, /* asks for the frame buffer's texture */
  MODE_REFUSE = 7,      /* answers false */
  MODE_SET_SIZE = 8,    /* set_image_data(NULL, set_width, set_height) of the state, answers true */
};

typedef struct TEST_STATE {
  SCENE_INFO scene;
  OBJECT_INFO video_object;
  OBJECT_INFO audio_object;
  OBJECT_INFO after_size; /* the object record after set_image_data in MODE_SIZE_ONLY */
  double track;
  bool check;
  uint32_t color;
  int32_t mode;
  char16_t text[64];
  char16_t string[64];
  char16_t file[256];
  uint8_t data[1025];
  int32_t video_calls;
  int32_t audio_calls;
  bool framebuffer_given;
  bool image_given;
  uint8_t pixels[4 * 64 * 64];
  float left[8192];
  float right[8192];
  atomic_int inside;
  atomic_int most_inside;
  int32_t set_width;
  int32_t set_height;
} TEST_STATE;

static TEST_STATE g_state;

KINELO2_EXPORT TEST_STATE* GetTestState(void) { return &g_state; }

static FILTER_ITEM_GROUP g_group = {u"group", u"Settings", false};
static FILTER_ITEM_TRACK g_track = {u"track", u"Amount", 0.5, 0.0, 10.0, 0.01};
static FILTER_ITEM_CHECK g_check = {u"check", u"Enabled", true};
static FILTER_ITEM_COLOR g_color = {u"color", u"Tint", 0x00FF8000};
static FILTER_ITEM_SELECT_ITEM g_modes[] = {
    {u"record", MODE_RECORD},     {u"invert", MODE_INVERT},
    {u"size", MODE_SIZE_ONLY},    {u"read", MODE_READ},
    {u"crash", MODE_CRASH},       {u"none", MODE_NO_IMAGE},
    {u"frame", MODE_FRAMEBUFFER}, {u"refuse", MODE_REFUSE},
    {u"sized", MODE_SET_SIZE},    {NULL, 0},
};
static FILTER_ITEM_SELECT g_mode = {u"select", u"Mode", MODE_RECORD, g_modes};
static FILTER_ITEM_SELECT_ITEM g_levels[] = {{u"low", 10}, {u"middle", 20}, {u"high", 30}, {NULL, 0}};
static FILTER_ITEM_SELECT g_level = {u"select", u"Level", 20, g_levels};
static FILTER_ITEM_TEXT g_text = {u"text", u"Note", u"first\nsecond"};
#ifdef NULL_TEXT
static FILTER_ITEM_TEXT g_string = {u"string", u"Title", NULL};
#else
static FILTER_ITEM_TEXT g_string = {u"string", u"Title", u"hello"};
#endif
static FILTER_ITEM_FILE g_file = {u"file", u"Source", u"", u"Picture (*.png;*.bmp)\0*.png;*.bmp\0"};
static FILTER_ITEM_FOLDER g_folder = {u"folder", u"Output", u""};
static const uint8_t g_default_bytes[DATA_SIZE] = {1, 2, 3, 4};
static FILTER_ITEM_DATA g_data = {u"data", u"State", (void*)g_default_bytes, DATA_SIZE};
static void pressed(EDIT_SECTION* edit) { (void)edit; }
static FILTER_ITEM_BUTTON g_button = {u"button", u"Reset", pressed};
#ifdef BAD_TYPE
static FILTER_ITEM_CHECK g_bad = {u"slider", u"Bad", false};
#endif

static void* g_items[] = {
    &g_group, &g_track,  &g_check, &g_color,  &g_mode, &g_level,
    &g_text,  &g_string, &g_file,  &g_folder, &g_data, &g_button,
#ifdef BAD_TYPE
    &g_bad,
#endif
    NULL,
};

static void copy_text(char16_t* to, const char16_t* from, size_t room) {
  size_t n = 0;
  while (from && from[n] && n + 1 < room) {
    to[n] = from[n];
    ++n;
  }
  to[n] = 0;
}

/* Marks a call as running for a moment, so that calls the host lets overlap are seen to. */
static void enter(void) {
  int now = atomic_fetch_add(&g_state.inside, 1) + 1;
  int most = atomic_load(&g_state.most_inside);
  while (now > most && !atomic_compare_exchange_weak(&g_state.most_inside, &most, now)) {
  }
  struct timespec pause = {0, 100000};
  nanosleep(&pause, NULL);
}
static void leave(void) { atomic_fetch_sub(&g_state.inside, 1); }

/* What every call keeps of the records, and the data bytes it counts in. */
static void record_items(void) {
  g_state.track = g_track.value;
  g_state.check = g_check.value;
  g_state.color = g_color.value;
  g_state.mode = g_mode.value;
  copy_text(g_state.text, g_text.value, 64);
  copy_text(g_state.string, g_string.value, 64);
  copy_text(g_state.file, g_file.value, 256);
  uint8_t* bytes = g_data.value;
  memcpy(g_state.data, bytes, DATA_SIZE);
  bytes[DATA_SIZE - 1] = (uint8_t)(bytes[DATA_SIZE - 1] + 1);
}

static bool proc_video(FILTER_PROC_VIDEO* video) {
  enter();
  record_items();
  g_state.scene = *video->scene;
  g_state.video_object = *video->object;
  ++g_state.video_calls;
  bool answer = true;
#ifdef CUSTOM
  static uint8_t picture[8 * 4 * 4];
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = picture + (y * 8 + x) * 4;
      p[0] = (uint8_t)(x * 30);
      p[1] = (uint8_t)(y * 60);
      p[2] = 200;
      p[3] = (uint8_t)(x < 4 ? 255 : 128);
    }
  }
  video->set_image_data(picture, 8, 4);
#endif
  switch (g_mode.value) {
    case MODE_INVERT: {
      int w = video->object->width, h = video->object->height;
      if (w * h <= 64 * 64) {
        video->get_image_data(g_state.pixels);
        for (int i = 0; i < w * h; ++i) {
          for (int c = 0; c < 3; ++c) g_state.pixels[i * 4 + c] = (uint8_t)(255 - g_state.pixels[i * 4 + c]);
        }
        video->set_image_data(g_state.pixels, w, h);
      }
      break;
    }
    case MODE_SIZE_ONLY:
      video->set_image_data(NULL, 64, 32);
      g_state.after_size = *video->object;
      break;
    case MODE_READ:
      if (video->object->width * video->object->height <= 64 * 64) video->get_image_data(g_state.pixels);
      break;
    case MODE_CRASH: {
      volatile int* volatile nowhere = 0;
      *nowhere = 1;
      break;
    }
    case MODE_FRAMEBUFFER:
      g_state.framebuffer_given = video->get_framebuffer_texture2d() != NULL;
      g_state.image_given = video->get_image_texture2d() != NULL;
      break;
    case MODE_REFUSE: answer = false; break;
    case MODE_SET_SIZE: video->set_image_data(NULL, g_state.set_width, g_state.set_height); break;
    default: break;
  }
  leave();
  return answer;
}

static bool proc_audio(FILTER_PROC_AUDIO* audio) {
  enter();
  record_items();
  g_state.scene = *audio->scene;
  g_state.audio_object = *audio->object;
  ++g_state.audio_calls;
  bool answer = true;
  int n = audio->object->sample_num;
  if (n > 8192) n = 8192;
  switch (g_mode.value) {
    case MODE_CRASH: {
      volatile int* volatile nowhere = 0;
      *nowhere = 1;
      break;
    }
    case MODE_INVERT:
      /* The first channel becomes a ramp; the second is left alone. */
      for (int i = 0; i < n; ++i) g_state.left[i] = (float)i / 1000.0f;
      audio->set_sample_data(g_state.left, 0);
      break;
    case MODE_REFUSE: answer = false; break;
    default:
      audio->get_sample_data(g_state.left, 0);
      audio->get_sample_data(g_state.right, 1);
      break;
  }
  leave();
  return answer;
}

static FILTER_PLUGIN_TABLE g_table = {
    TABLE_FLAG,
#ifdef NULL_NAME
    NULL,
#else
    NAME,
#endif
#ifdef NO_LABEL
    NULL,
#else
    u"Test group",
#endif
#ifdef EMPTY_INFO
    u"",
#else
    u"test filter plug-in",
#endif
    g_items,    proc_video, proc_audio,
};

KINELO2_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void) { return &g_table; }
