/* A general plug-in for the tests. Built in several forms:
 *   (default)         registers every menu kind in both forms, a config menu twice, a ".xyz" drop
 *                     handler in both forms, both project handlers, change-scene and clear-cache
 *                     handlers, an edit handle, an input and a filter table.
 *   CRASH_AFTER_IMPORT  registers an import menu, then faults.
 *   CRASH_IN_CONFIG     registers one config menu, which faults when chosen.
 *   HOST_FROM_MENU      its import menu calls a host table function after the scan.
 *   NO_TABLE            no GetCommonPluginTable.
 *   NO_REGISTER         no RegisterPlugin. */
#include <stddef.h>
#include <string.h>

#include "common_state.h"

/* Each form uses only some of what follows. */
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-variable"

static COMMON_TEST_STATE state;

/* Hands the tests the one static record through which they set callbacks and read counters; the
   pointer is good while the library stays loaded. */
KINELO2_EXPORT COMMON_TEST_STATE* GetCommonTestState(void) { return &state; }

#ifndef NO_TABLE
static COMMON_PLUGIN_TABLE table = {u"Test General", u"test general plug-in"};
KINELO2_EXPORT COMMON_PLUGIN_TABLE* GetCommonPluginTable(void) { return &table; }
#endif

/* Common end of the handlers that let a test act on an edit section: it passes the section to
   onEdit, if one is set, and can then fault on request. */
static void runEdit(EDIT_SECTION* edit) {
  if (state.onEdit) state.onEdit(edit, state.context);
  if (state.crashAfterEdit) {
    /* Cleared before the fault, so one request faults one call and a later call runs normally. */
    state.crashAfterEdit = 0;
    *(volatile int*)0 = 1;
  }
}

/* A plain menu callback gets no parameter of its own, so the macro makes one function per counter:
   slots 0 to 4 here, while slots 5 to 9 are passed to paramMenu by address. */
#define PLAIN_MENU(index)                       \
  static void menu##index(EDIT_SECTION* edit) { \
    ++state.menuCalls[index];                   \
    runEdit(edit);                              \
  }
PLAIN_MENU(0)
PLAIN_MENU(1)
PLAIN_MENU(2)
PLAIN_MENU(3)
PLAIN_MENU(4)

static void paramMenu(void* param) { ++*(int32_t*)param; }

#ifdef HOST_FROM_MENU
static void lateRegistration(EDIT_SECTION* edit) {
  (void)edit;
  /* Counted before and after the host call: after the first choice, 1 means that the call did not
     come back, 2 that it did. */
  ++state.menuCalls[0];
  state.host->registerImportMenu(u"late", lateRegistration);
  ++state.menuCalls[0];
}
#endif

/* Both config callbacks write the same two fields, so these hold what the last chosen menu
   received; the separate counters tell which one ran. */
static void config0(void* window, void* module) {
  ++state.configCalls[0];
  state.configWindow = window;
  state.configModule = module;
}
static void config1(void* window, void* module) {
  ++state.configCalls[1];
  state.configWindow = window;
  state.configModule = module;
}

#ifdef CRASH_IN_CONFIG
static void configCrash(void* window, void* module) {
  (void)window;
  (void)module;
  *(volatile int*)0 = 1;
}
#endif

static void clearCache(EDIT_SECTION* edit) {
  ++state.clearCacheCalls;
  runEdit(edit);
}
static void changeScene(EDIT_SECTION* edit) {
  ++state.changeSceneCalls;
  (void)edit;
}
/* onProject gets 1 for loading and 0 for saving, so one test callback can serve both. */
static void projectLoad(PROJECT_FILE* project) {
  ++state.loadCalls;
  if (state.onProject) state.onProject(project, 1, state.context);
}
static void projectSave(PROJECT_FILE* project) {
  ++state.saveCalls;
  if (state.onProject) state.onProject(project, 0, state.context);
}

static void keepPath(const KCHAR* file) {
  size_t n = 0;
  /* n + 1 leaves room for the closing zero: an array of 4 would keep at most 3 characters, and a
     longer path is cut. */
  while (file[n] && n + 1 < sizeof(state.dropPath) / sizeof(state.dropPath[0])) {
    state.dropPath[n] = file[n];
    ++n;
  }
  state.dropPath[n] = 0;
}
static void drop(EDIT_SECTION* edit, const KCHAR* file) {
  ++state.dropCalls;
  keepPath(file);
  /* Asked for before runEdit, so the position is already in state when the test's callback runs. */
  edit->get_mouse_layer_frame(&state.dropLayer, &state.dropFrame);
  runEdit(edit);
}
static void dropParam(void* param, const KCHAR* file) {
  ++*(int32_t*)param;
  keepPath(file);
}

static void countEffect(void* param, const KCHAR* name, int32_t type, int32_t flag) {
  (void)name;
  (void)type;
  (void)flag;
  ++*(int32_t*)param;
}

/* ---- the handed-over tables ---- */
static INPUT_HANDLE inputOpen(const KCHAR* file) {
  (void)file;
  return NULL;
}
static bool inputClose(INPUT_HANDLE handle) {
  (void)handle;
  return true;
}
static bool inputInfo(INPUT_HANDLE handle, INPUT_INFO* info) {
  (void)handle;
  (void)info;
  return false;
}
/* Filled by position, so the entries must follow the order of the struct. The file filter is a
   name and a pattern, each ended by a zero, and the literal's own closing zero ends the list. */
static INPUT_PLUGIN_TABLE inputTable = {INPUT_PLUGIN_FLAG_VIDEO,
                                        u"Common Input",
                                        u"Common (*.cin)\0*.cin\0",
                                        u"input of the general plug-in",
                                        inputOpen,
                                        inputClose,
                                        inputInfo,
                                        NULL,
                                        NULL,
                                        NULL,
                                        NULL,
                                        NULL};

static bool filterVideo(FILTER_PROC_VIDEO* video) {
  (void)video;
  return true;
}
/* The list of items ends with NULL, so this one is empty. */
static void* filterItems[] = {NULL};
static FILTER_PLUGIN_TABLE filterTable = {
    FILTER_PLUGIN_FLAG_VIDEO, u"Common Filter", NULL, u"filter of the general plug-in", filterItems, filterVideo, NULL};

#ifndef NO_REGISTER
KINELO2_EXPORT void RegisterPlugin(HOST_APP_TABLE* host) {
  /* Stored first in every form, because lateRegistration needs the host after this function has
     returned. */
  state.host = host;
#ifdef CRASH_AFTER_IMPORT
  host->registerImportMenu(u"crash import", menu0);
  *(volatile int*)0 = 1;
#elif defined(HOST_FROM_MENU)
  host->registerImportMenu(u"late import", lateRegistration);
#elif defined(CRASH_IN_CONFIG)
  host->registerConfigMenu(u"config crash", configCrash);
#else
#ifndef NO_TABLE
  host->setPluginInformation(u"general plug-in of the tests");
#endif
  host->registerImportMenu(u"import plain", menu0);
  host->registerExportMenu(u"export plain", menu1);
  host->registerLayerMenu(u"layer plain", menu2);
  host->registerObjectMenu(u"object plain", menu3);
  host->registerEditMenu(u"edit plain", menu4);
  /* The counters live in static state, so their addresses stay valid when the host calls back
     after registration. */
  host->registerImportMenuParam(u"import param", &state.menuCalls[5], paramMenu);
  host->registerExportMenuParam(u"export param", &state.menuCalls[6], paramMenu);
  host->registerLayerMenuParam(u"layer param", &state.menuCalls[7], paramMenu);
  host->registerObjectMenuParam(u"object param", &state.menuCalls[8], paramMenu);
  host->registerEditMenuParam(u"edit param", &state.menuCalls[9], paramMenu);
  /* Needs state.window set by the test before registration; left null, no window is registered. */
  if (state.window) host->registerWindowClient(u"Test Window", state.window);
  host->registerConfigMenu(u"config first", config0);
  host->registerConfigMenu(u"config second", config1);
  host->registerFileDropHandler(u"xyz drop", u"XYZ (*.xyz)\0*.xyz\0", drop);
  host->registerFileDropParamHandler(u"xyw drop", u"XYW (*.xyw)\0*.xyw\0", &state.dropParamCalls, dropParam);
  host->registerProjectLoadHandler(projectLoad);
  host->registerProjectSaveHandler(projectSave);
  host->registerChangeSceneHandler(changeScene);
  host->registerClearCacheHandler(clearCache);
  /* Only this branch fills state.edit, so CallEdit and CallEditParam need it to have run first. */
  state.edit = host->createEditHandle();
  state.edit->enum_effect_name(&state.enumEffects, countEffect);
  host->registerInputPlugin(&inputTable);
  host->registerFilterPlugin(&filterTable);
#endif
}
#endif

/* Edit handle calls the tests make "from the plug-in". */
static void editCallback(EDIT_SECTION* edit) { runEdit(edit); }
KINELO2_EXPORT bool CallEdit(void) { return state.edit->call_edit_section(editCallback); }
static void editParamCallback(void* param, EDIT_SECTION* edit) {
  ++*(int32_t*)param;
  runEdit(edit);
}
KINELO2_EXPORT bool CallEditParam(int32_t* counter) {
  /* counter is handed on as the callback's param and raised there before runEdit, so a call is
     counted even when runEdit faults. */
  return state.edit->call_edit_section_param(counter, editParamCallback);
}
