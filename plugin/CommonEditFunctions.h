#pragma once

#include "plugin/sdk/kinelo2_plugin.h"

// The function tables the general plug-in service hands out, and its hand-off commands.
namespace Plugin {

// The edit handle's functions (the plugin field is the caller's to set).
EDIT_ACCESS_TABLE makeEditAccessTable();
// The edit section's 33 functions over the state record.
EDIT_SECTION makeEditSection(EDIT_STATE_INFO* info);
// The project data functions, acting on the current data owner's entry.
PROJECT_FILE makeProjectFile();
// Event commands 5 and 6: edit calls sent from other threads.
void installEditCommands();
void removeEditCommands();

}  // namespace Plugin
