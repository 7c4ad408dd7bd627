/* An output plug-in of the tests. What func_output does depends on the end of the file name:
 *   ".raw"    pulls every frame (24-bit RGB) and then every sample (16-bit stereo, 1000 at a time) into
 *             the file, in that order
 *   ".probe"  keeps what a few chosen calls answer in the state (GetTestState)
 *   ".crash"  writes through NULL
 *   ".huge"   asks for (1 << 30) + 1 samples of 16-bit sound at once, then for 4 of them, then for
 *             the frame INT32_MAX, keeping the answers in the state
 *   ".false"  answers false
 * Variants: TABLE_FLAG=n (default 3), NO_CONFIG (no func_config and no func_get_config_text). */
#include "kinelo2_plugin.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifndef TABLE_FLAG
#define TABLE_FLAG 3
#endif

typedef struct TEST_STATE {
  OUTPUT_INFO info;
  int32_t configs;
  uint8_t yuy2_row[64];
  uint8_t rgb_last_row[64];
  uint8_t rgb_again_row[64];
  int32_t read_past_end;
  int32_t read_at_end;
  int32_t read_format2;
  bool aborted;
  int32_t huge_read;
  bool huge_null;
  int16_t huge_samples[8];
  int32_t small_read;
  int16_t small_samples[8];
  bool far_frame_null;
  uint8_t far_frame_row[16];
} TEST_STATE;

static TEST_STATE g_state;

KINELO2_EXPORT TEST_STATE* GetTestState(void) { return &g_state; }

static bool ends_with(const KCHAR* text, const char* suffix) {
  size_t n = 0, m = strlen(suffix);
  while (text[n]) ++n;
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    if (text[n - m + i] != (KCHAR)suffix[i]) return false;
  }
  return true;
}

static bool write_raw(OUTPUT_INFO* info) {
  char path[4096];
  size_t n = 0;
  while (info->save_file[n] && n + 1 < sizeof(path)) {
    path[n] = (char)info->save_file[n];
    ++n;
  }
  path[n] = 0;
  FILE* out = fopen(path, "wb");
  if (!out) return false;
  size_t row = ((size_t)info->width * 3 + 3) & ~(size_t)3;
  for (int32_t f = 0; f < info->frame_count && !info->func_is_aborted(); ++f) {
    const void* frame = info->func_get_video(f, 0);
    fwrite(frame, 1, row * (size_t)info->height, out);
    info->func_set_progress(f + 1, info->frame_count);
  }
  for (int32_t s = 0; s < info->audio_sample_count; s += 1000) {
    int32_t read = 0;
    const void* samples = info->func_get_audio(s, 1000, &read, 1);
    fwrite(samples, 4, (size_t)read, out);
  }
  fclose(out);
  return true;
}

static bool output(OUTPUT_INFO* info) {
  g_state.info = *info;
  if (ends_with(info->save_file, ".crash")) {
    volatile int* volatile nowhere = 0;
    *nowhere = 1;
  }
  if (ends_with(info->save_file, ".false")) return false;
  if (ends_with(info->save_file, ".huge")) {
    g_state.huge_read = -1;
    const int16_t* huge = info->func_get_audio(0, (1 << 30) + 1, &g_state.huge_read, 1);
    g_state.huge_null = huge == NULL;
    if (huge && g_state.huge_read >= 4) memcpy(g_state.huge_samples, huge, sizeof(g_state.huge_samples));
    g_state.small_read = -1;
    const int16_t* small = info->func_get_audio(0, 4, &g_state.small_read, 1);
    if (small && g_state.small_read == 4) memcpy(g_state.small_samples, small, sizeof(g_state.small_samples));
    const uint8_t* far = info->func_get_video(INT32_MAX, 0);
    g_state.far_frame_null = far == NULL;
    if (far) memcpy(g_state.far_frame_row, far, sizeof(g_state.far_frame_row));
    return true;
  }
  if (ends_with(info->save_file, ".probe")) {
    info->func_set_read_ahead(0, -5);
    const uint8_t* yuy2 = info->func_get_video(0, (DWORD)('Y' | 'U' << 8 | 'Y' << 16 | '2' << 24));
    memcpy(g_state.yuy2_row, yuy2, sizeof(g_state.yuy2_row));
    size_t row = ((size_t)info->width * 3 + 3) & ~(size_t)3;
    /* The frame just read in YUY2, now in RGB, then the next one. */
    const uint8_t* rgb = info->func_get_video(0, 0);
    memcpy(g_state.rgb_again_row, rgb + row * (size_t)(info->height - 1), sizeof(g_state.rgb_again_row));
    rgb = info->func_get_video(1, 0);
    memcpy(g_state.rgb_last_row, rgb + row * (size_t)(info->height - 1), sizeof(g_state.rgb_last_row));
    info->func_get_audio(info->audio_sample_count - 10, 100, &g_state.read_at_end, 1);
    info->func_get_audio(info->audio_sample_count + 5, 100, &g_state.read_past_end, 3);
    g_state.read_format2 = -1;
    info->func_get_audio(0, 100, &g_state.read_format2, 2);
    g_state.aborted = info->func_is_aborted();
    return true;
  }
  return write_raw(info);
}

#ifndef NO_CONFIG
static bool config(void* window, void* module) {
  (void)window;
  (void)module;
  ++g_state.configs;
  return true;
}
static const KCHAR* config_text(void) { return u"quality 9"; }
#endif

static OUTPUT_PLUGIN_TABLE g_table = {
    TABLE_FLAG, u"Test Output", u"Raw (*.raw)\0*.raw\0", u"test output plug-in", output,
#ifdef NO_CONFIG
    NULL,       NULL,
#else
    config,     config_text,
#endif
};

KINELO2_EXPORT OUTPUT_PLUGIN_TABLE* GetOutputPluginTable(void) { return &g_table; }
