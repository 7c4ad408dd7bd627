/* What the general test plug-in (common_plugin.c) records and what the test asks it to do. */
#ifndef COMMON_STATE_H
#define COMMON_STATE_H

/* The plug-in builds against the copied public header; the tests include the source tree's. */
#ifdef __cplusplus
#include "plugin/sdk/kinelo2_plugin.h"
#else
#include "kinelo2_plugin.h"
#endif

typedef struct COMMON_TEST_STATE {
  HOST_APP_TABLE* host;
  EDIT_ACCESS_TABLE* edit;
  /* Runs inside every plain edit callback of the plug-in (menus, handlers, edit handle calls). */
  void (*onEdit)(EDIT_SECTION* edit, void* context);
  void* context;
  int32_t crashAfterEdit; /* the callback faults once onEdit has returned */
  int32_t menuCalls[10];  /* import, export, layer, object, edit; then their parameter forms */
  int32_t configCalls[2];
  void* configWindow;
  void* configModule;
  int32_t clearCacheCalls;
  int32_t changeSceneCalls;
  void (*onProject)(PROJECT_FILE* project, int32_t load, void* context);
  int32_t loadCalls;
  int32_t saveCalls;
  int32_t dropCalls;
  int32_t dropParamCalls;
  KCHAR dropPath[260];
  int32_t dropLayer; /* what get_mouse_layer_frame gave inside the drop */
  int32_t dropFrame;
  int32_t enumEffects; /* what enum_effect_name called back with during RegisterPlugin */
  void* window;        /* registered as a window client when set before the scan */
} COMMON_TEST_STATE;

typedef COMMON_TEST_STATE* (*GetCommonTestStateFunction)(void);

#endif
