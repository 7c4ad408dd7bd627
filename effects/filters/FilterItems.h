#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "effect/EffectBase.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "project/Scene.h"

// What the filters with file and choice items share: their choice lists, the input service's
// image-file filter and the refresh of a changed item.
namespace Effect::Filter {

// Choices valued 0, 1, ... in order.
std::shared_ptr<const EffectItemSelect::SharedList> choiceList(std::initializer_list<const wchar_t*> names);
// The image readers' file-dialog filter; empty without the input service.
std::wstring imageFileFilter();
// An item changed in the settings panel: the panel and the tool windows refresh for the object.
void setRefreshFlags(EffectItemEvent& event);

// The reference-scene answers of a filter whose picture comes from a scene item: the item's scene
// index (-1: none) and whether it is the given scene; the time of a frame of the scene, which comes
// in as the object's length in seconds: with fitted on the scene is stretched over the object,
// else the frame's own time in the scene.
bool isItemScene(int32_t itemScene, const Edit::Scene& scene);
// A media-file item with a file or a scene to take its picture from.
bool hasMediaSource(const EffectItemMediaFile& item);
// A dropped file that the item's filter accepts becomes its source.
bool acceptMediaFile(EffectItemMediaFile& item, const std::wstring& path);
bool referenceSceneTime(bool fitted, const Edit::Scene& scene, int32_t frame, double& time);
// A dropped file that the input service reads as an image or a video becomes the mask's source.
bool acceptMaskFile(EffectItemMaskSelect& mask, const std::wstring& path);

}  // namespace Effect::Filter
