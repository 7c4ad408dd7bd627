#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Effect {
class EffectBase;
}

namespace Edit {
class Object;
}

namespace Edit::EditCommand {

// Object and effect aliases: ini files in "%Alias%" (".object" for one or more objects, ".effect"
// for effects) that the effect menus offer and that can be dropped on the timeline or the preview.

// Places the alias file's object or objects with their top left at the layer and frame, as one
// undo step. Any failure posts "エイリアスの読み込みに失敗しました".
void loadObjectAlias(const std::wstring& path, int32_t layer, int32_t frame);
// Adds the effects of an effect alias to the object and to the like selected objects; with a
// position effect the alias's filters stand before it, and with replace it is removed afterwards.
void loadEffectAlias(const std::shared_ptr<Object>& object, const std::wstring& path,
                     const std::shared_ptr<Effect::EffectBase>& position, bool replace);
// Saves the selected objects of the current scene (its focus object when nothing is selected).
void saveObjectAliasOfSelection();
// Saves one object's flags and effects, without its frames.
void saveObjectAlias(const std::shared_ptr<Object>& object);
// Saves one effect.
void saveEffectAlias(Effect::EffectBase& effect);

// Whether the typed name can name a file in "%Alias%": not empty, no path separator, no "..".
bool isValidAliasName(const std::wstring& name);

}  // namespace Edit::EditCommand
