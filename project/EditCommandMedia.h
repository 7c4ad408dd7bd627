#pragma once

#include <cstdint>

namespace Edit::EditCommand {

// The media commands of the current scene's focus object and command targets.

// Steps the focus object's position by dx, dy times "MediaMoveDelta" pixels; nothing without a
// focus object that has a position effect. The selection is ignored.
void moveFocusObjectPosition(int32_t dx, int32_t dy);
// Steps the zoom by step times "MediaZoomDelta" percent.
void changeFocusObjectZoom(int32_t step);
// Turns the Z rotation by step times "MediaRotateDelta" degrees.
void changeFocusObjectRotation(int32_t step);

// Whether the first command target is a media input with a picture size drawn by the standard
// output.
bool canFitMediaToScreen();
// Centres the first target's picture, unrotated, and zooms it to fit the scene frame.
void fitMediaToScreen();

// Whether the one command target is a movie object whose sound is in use.
bool canSeparateAudioObject();
// Gives the target's sound objects of its own (one per audio track) on the first free layers
// below it over the same frames; the target keeps the picture.
void separateAudioObject();

}  // namespace Edit::EditCommand
