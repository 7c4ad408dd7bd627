/* A plug-in of the tests, built in several variants from this one source:
 *   REQUIRED_VERSION=n    exports RequiredVersion returning n
 *   WITH_LOGGER, WITH_CONFIG, WITH_UNINITIALIZE    export those initialisers
 *   INITIALIZE=mode       exports InitializePlugin: 1 (accept), 0 (refuse), NULL_READ, DIVIDE_BY_ZERO,
 *                         HOST_FAILURE (a host call that fails, then accept)
 * Every variant exports GetTestTable, standing for a kind's table export. */
#include "kinelo2_plugin.h"

#include <string.h>

#define NULL_READ 10
#define DIVIDE_BY_ZERO 11
#define HOST_FAILURE 12

typedef struct TEST_TABLE {
  char calls[256]; /* the exports called, in order, each followed by ';' */
  DWORD build;     /* the argument of InitializePlugin */
  LOG_HANDLE* log;
  CONFIG_HANDLE* config;
} TEST_TABLE;

static TEST_TABLE g_table;

static void note(const char* name) {
  strncat(g_table.calls, name, sizeof(g_table.calls) - strlen(g_table.calls) - 2);
  strcat(g_table.calls, ";");
}

KINELO2_EXPORT TEST_TABLE* GetTestTable(void) {
  note("GetTestTable");
  return &g_table;
}

#ifdef REQUIRED_VERSION
KINELO2_EXPORT DWORD RequiredVersion(void) {
  note("RequiredVersion");
  return REQUIRED_VERSION;
}
#endif

#ifdef WITH_LOGGER
KINELO2_EXPORT void InitializeLogger(LOG_HANDLE* handle) {
  note("InitializeLogger");
  g_table.log = handle;
}
#endif

#ifdef WITH_CONFIG
KINELO2_EXPORT void InitializeConfig(CONFIG_HANDLE* handle) {
  note("InitializeConfig");
  g_table.config = handle;
}
#endif

#ifdef INITIALIZE
KINELO2_EXPORT bool InitializePlugin(DWORD build) {
  note("InitializePlugin");
  g_table.build = build;
#if INITIALIZE == NULL_READ
  volatile int* volatile nowhere = 0;
  return *nowhere != 0;
#elif INITIALIZE == DIVIDE_BY_ZERO
  volatile int zero = 0;
  return 10 / zero != 0;
#elif INITIALIZE == HOST_FAILURE
  g_table.log->warn(g_table.log, u"host call that fails");
  note("after host call");
  return true;
#else
  return INITIALIZE;
#endif
}
#endif

#ifdef WITH_UNINITIALIZE
KINELO2_EXPORT void UninitializePlugin(void) {
  /* The table is gone once the module is unloaded, so the call is told through the log. */
  if (g_table.log) g_table.log->info(g_table.log, u"UninitializePlugin");
}
#endif
