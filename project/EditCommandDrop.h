#pragma once

#include <cstdint>
#include <string>

#include "project/EditCommandSections.h"

namespace Edit::EditCommand {

// The drop of a media file onto the scene list: a new scene sized for the file, placed like
// EditService::createScene places one before the scene with the id before, holding one object of
// the file's media definition at layer 0, frame 0. True when the object was made; a file no media object can
// be made of is answered with the notice "このファイルには対応していません", and a cancelled
// scene dialog makes nothing.
bool dropFile(const std::wstring& path, int32_t before);

// What createObject calls back with for an object made from a dropped file (the scene list, the
// timeline and the preview): the scene is laid out so that the layer lists hold the new object, then
// its input effect, when its chain starts with one, is given the file (item event 2).
CreateCallback makeFileDropCallback(const std::wstring& path);

}  // namespace Edit::EditCommand
