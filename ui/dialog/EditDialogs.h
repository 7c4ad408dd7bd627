#pragma once

namespace Dialog {

// Fills the editing commands' dialog slots (scene, name, length, movement and alias dialogs) with
// the program's dialogs, and empties them again.
void installEditDialogs();
void removeEditDialogs();

}  // namespace Dialog
