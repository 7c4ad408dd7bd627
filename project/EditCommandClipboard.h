#pragma once

#include <cstdint>

namespace Edit::EditCommand {

// The object clipboard commands on the current scene.

// Replaces the clipboard's copies by copies of the command targets. Opens no scope, records no undo.
void copyObject();
// Places the clipboard with its top layer at the layer and its first frame at the frame, moved later
// until every layer of it is free; the clipboard keeps its copies.
void pasteObject(int32_t layer, int32_t frame);
// The same at the cursor layer and cursor frame.
void pasteObject();
// Copies the command targets onto the first layers below them where they fit at their own frames.
void duplicateObject();

}  // namespace Edit::EditCommand
