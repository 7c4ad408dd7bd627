/* An input plug-in of the tests. It opens files holding a TEST_MEDIA record (written by the tests)
 * and delivers frame n of a w x h picture with the components (n, y, x, 200) at pixel (x, y), in the
 * layout the record names, and sound whose sample i of channel c is (i * 7 + c * 3) % 2000 - 1000
 * (scaled to the sample format). Variants:
 *   TABLE_FLAG=n     the table's flag (default 3)
 *   WRONG_TRACK      func_set_track answers another index than the one selected
 *   NULL_NAME        the table's name is NULL
 * GetTestState reports what the host called; every call counts how many calls run at once. */
#include "kinelo2_plugin.h"

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifndef TABLE_FLAG
#define TABLE_FLAG 3
#endif

typedef struct TEST_MEDIA {
  int32_t info_flag;
  uint32_t compression;
  int32_t bit_count;
  int32_t width;
  int32_t height;
  int32_t rate;
  int32_t scale;
  int32_t frames;
  int32_t audio_tag;
  int32_t audio_bits;
  int32_t audio_channels;
  int32_t audio_rate;
  int32_t audio_samples;
  int32_t video_tracks;
  int32_t audio_tracks;
  int32_t crash_frame; /* func_read_video reads through NULL for this frame; -1 for none */
} TEST_MEDIA;

typedef struct TEST_STATE {
  atomic_int inside;
  atomic_int most_inside;
  atomic_int calls;
  atomic_int set_track_calls;
  atomic_int closes;
  int32_t selected[2];
  int32_t last_audio_start;
  int32_t last_audio_length;
} TEST_STATE;

typedef struct TEST_FILE {
  TEST_MEDIA media;
  BITMAPINFOHEADER video;
  WAVEFORMATEX audio;
} TEST_FILE;

static TEST_STATE g_state;

KINELO2_EXPORT TEST_STATE* GetTestState(void) { return &g_state; }

/* Marks a call as running for a moment, so that calls the host lets overlap are seen to. */
static void enter(void) {
  int now = atomic_fetch_add(&g_state.inside, 1) + 1;
  int most = atomic_load(&g_state.most_inside);
  while (now > most && !atomic_compare_exchange_weak(&g_state.most_inside, &most, now)) {
  }
  atomic_fetch_add(&g_state.calls, 1);
  struct timespec pause = {0, 200000};
  nanosleep(&pause, NULL);
}
static void leave(void) { atomic_fetch_sub(&g_state.inside, 1); }

static INPUT_HANDLE open_file(const KCHAR* file) {
  enter();
  char path[4096];
  size_t n = 0;
  while (file[n] && n + 1 < sizeof(path)) {
    path[n] = (char)file[n]; /* the tests use ASCII paths */
    ++n;
  }
  path[n] = 0;
  TEST_FILE* opened = NULL;
  FILE* in = fopen(path, "rb");
  if (in) {
    opened = calloc(1, sizeof(TEST_FILE));
    if (fread(&opened->media, sizeof(TEST_MEDIA), 1, in) != 1) {
      free(opened);
      opened = NULL;
    }
    fclose(in);
  }
  leave();
  return opened;
}

static bool close_file(INPUT_HANDLE handle) {
  enter();
  free(handle);
  atomic_fetch_add(&g_state.closes, 1);
  leave();
  return true;
}

static bool info_get(INPUT_HANDLE handle, INPUT_INFO* info) {
  enter();
  TEST_FILE* f = handle;
  info->flag = f->media.info_flag;
  info->rate = f->media.rate;
  info->scale = f->media.scale;
  info->frame_count = f->media.frames;
  f->video.biSize = sizeof(BITMAPINFOHEADER);
  f->video.biWidth = f->media.width;
  f->video.biHeight = f->media.height;
  f->video.biPlanes = 1;
  f->video.biBitCount = (uint16_t)f->media.bit_count;
  f->video.biCompression = f->media.compression;
  info->video_format = &f->video;
  f->audio.wFormatTag = (uint16_t)f->media.audio_tag;
  f->audio.nChannels = (uint16_t)f->media.audio_channels;
  f->audio.nSamplesPerSec = (uint32_t)f->media.audio_rate;
  f->audio.wBitsPerSample = (uint16_t)f->media.audio_bits;
  f->audio.nBlockAlign = (uint16_t)(f->media.audio_channels * f->media.audio_bits / 8);
  info->audio_format = &f->audio;
  info->audio_sample_count = f->media.audio_samples;
  leave();
  return true;
}

#define FOURCC(a, b, c, d) ((uint32_t)(a) | (uint32_t)(b) << 8 | (uint32_t)(c) << 16 | (uint32_t)(d) << 24)

/* The half-precision form of a small whole number. */
static uint16_t half_of(int value) {
  if (value == 0) return 0;
  int exponent = 0;
  while ((1 << (exponent + 1)) <= value) ++exponent;
  uint32_t mantissa = ((uint32_t)value << (10 - exponent)) & 0x3FF;
  return (uint16_t)((exponent + 15) << 10 | mantissa);
}

static void put16(uint8_t* at, int value) {
  at[0] = (uint8_t)(value & 0xFF);
  at[1] = (uint8_t)((value >> 8) & 0xFF);
}

static int32_t read_video(INPUT_HANDLE handle, int32_t frame, void* buf) {
  enter();
  TEST_FILE* f = handle;
  if (frame == f->media.crash_frame) {
    volatile int* volatile nowhere = 0;
    *nowhere = 1;
  }
  int w = f->media.width, h = f->media.height;
  int bits = f->media.compression == 0                            ? f->media.bit_count
             : f->media.compression == FOURCC('Y', 'U', 'Y', '2') ? 16
             : f->media.compression == FOURCC('Y', 'C', '4', '8') ? 48
                                                                  : 64;
  size_t pitch = ((size_t)w * bits / 8 + 3) & ~(size_t)3;
  for (int y = 0; y < h; ++y) {
    /* RGB rows run from the bottom. */
    uint8_t* row = (uint8_t*)buf + pitch * (size_t)(f->media.compression == 0 ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      int c[4] = {frame & 0xFF, y & 0xFF, x & 0xFF, 200};
      switch (bits) {
        case 24:
          row[x * 3] = (uint8_t)c[0];
          row[x * 3 + 1] = (uint8_t)c[1];
          row[x * 3 + 2] = (uint8_t)c[2];
          break;
        case 32:
          for (int i = 0; i < 4; ++i) row[x * 4 + i] = (uint8_t)c[i];
          break;
        case 16:
          row[x * 2] = (uint8_t)((x & 1) ? c[2] : c[0]);
          row[x * 2 + 1] = (uint8_t)((x & 1) ? c[3] : c[1]);
          break;
        case 48:
          for (int i = 0; i < 3; ++i) put16(row + x * 6 + i * 2, c[i]);
          break;
        default:
          for (int i = 0; i < 4; ++i) {
            int v = f->media.compression == FOURCC('H', 'F', '6', '4') ? half_of(c[i]) : c[i] * 257;
            put16(row + x * 8 + i * 2, v);
          }
      }
    }
  }
  leave();
  return 1;
}

static int32_t read_audio(INPUT_HANDLE handle, int32_t start, int32_t length, void* buf) {
  enter();
  TEST_FILE* f = handle;
  g_state.last_audio_start = start;
  g_state.last_audio_length = length;
  int32_t n = f->media.audio_samples - start;
  if (n > length) n = length;
  int channels = f->media.audio_channels;
  for (int32_t j = 0; j < n; ++j) {
    for (int c = 0; c < channels; ++c) {
      int v = (int)(((int64_t)(start + j) * 7 + c * 3) % 2000) - 1000;
      size_t at = (size_t)j * channels + c;
      if (f->media.audio_tag == 3) {
        ((float*)buf)[at] = (float)v / 1000.0f;
      } else if (f->media.audio_bits == 24) {
        uint8_t* s = (uint8_t*)buf + at * 3;
        int32_t w = v * 256;
        s[0] = (uint8_t)(w & 0xFF);
        s[1] = (uint8_t)((w >> 8) & 0xFF);
        s[2] = (uint8_t)((w >> 16) & 0xFF);
      } else {
        ((int16_t*)buf)[at] = (int16_t)v;
      }
    }
  }
  leave();
  return n > 0 ? n : 0;
}

static int32_t set_track(INPUT_HANDLE handle, int32_t type, int32_t index) {
  enter();
  TEST_FILE* f = handle;
  atomic_fetch_add(&g_state.set_track_calls, 1);
  int32_t answer;
  if (index < 0) {
    answer = type == 0 ? f->media.video_tracks : f->media.audio_tracks;
  } else {
    g_state.selected[type & 1] = index;
#ifdef WRONG_TRACK
    answer = index + 1;
#else
    answer = index;
#endif
  }
  leave();
  return answer;
}

static int32_t time_to_frame(INPUT_HANDLE handle, double time) {
  (void)handle;
  enter();
  int32_t frame = (int32_t)(time * 1000.0);
  leave();
  return frame;
}

static INPUT_PLUGIN_TABLE g_table = {
    TABLE_FLAG,
#ifdef NULL_NAME
    NULL,
#else
    u"Test Input",
#endif
    u"TestFile (*.tin)\0*.tin\0",
    u"test input plug-in",
    open_file,
    close_file,
    info_get,
    read_video,
    read_audio,
    NULL,
    set_track,
    time_to_frame,
};

KINELO2_EXPORT INPUT_PLUGIN_TABLE* GetInputPluginTable(void) { return &g_table; }
