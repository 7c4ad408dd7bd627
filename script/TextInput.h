#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemReference.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemText.h"
#include "script/ScriptEffect.h"

namespace Media {
class TextDraw;
}

namespace Effect {

// "テキスト": a text with inline tags and script blocks ("<?code?>", "<?=expression?>"), drawn by
// the text engine as one picture (optionally scrolled out over the object's length) or handed to
// the object's filters and output one character at a time.
// Threads: inputVideo on the render object thread (under the script host's lock while a block
// runs); the item events, the display name and the drops on the UI thread. Nothing laid out is
// kept between calls: the expanded text and the engine live for one call, so the UI thread's
// length adjustment and a render never share them.
class TextInput final : public ScriptEffect {
 public:
  // What a decoration gives the text engine: edge width as a fraction of the size, shadow opacity
  // and round edge joins.
  struct Decoration {
    const wchar_t* name;
    float edgeRatio;
    float shadowAlpha;
    bool roundJoins;
  };
  // Where the object's position lies on the text block (fractions from its centre), the lines'
  // justification (0 start, 0.5 centre, 1 end) and the writing direction.
  struct Alignment {
    const wchar_t* name;
    float anchorX;
    float anchorY;
    float justification;
    bool vertical;
  };
  static const Decoration& decoration(int32_t value);
  static const Alignment& alignment(int32_t value);

  TextInput();
  std::shared_ptr<EffectBase> create() const override;
  // The script effects' resource, with the default script engine for the blocks.
  void createResource() override;

  std::shared_ptr<Media::ResourceBuffer> inputVideo(EffectContext& context) override;
  std::wstring getDisplayName() override;
  bool onItemEvent(EffectItemEvent& event) override;
  bool acceptDropFile(const std::wstring& path) override;
  void updateItemState() override;

  // The text with every script block replaced by what its code wrote with mes; a block that fails
  // is logged and left out.
  std::wstring expandScript(Render::RenderObject& context, const std::wstring& text) const;
  // The object's length in frames for a display time: trunc(rate * seconds / scale + 1e-9).
  static int32_t framesForSeconds(double seconds, int32_t rate, int32_t scale);
  // The timeline's name for a text: itself when short and plain, else its first 100 characters
  // and "...", line feeds shown as U+23CE and other control characters as spaces.
  static std::wstring displayNameOf(const std::wstring& text);

  EffectItemNumber size{items, L"サイズ", 40, 1, 1000, 0.01};
  EffectItemNumber spacing{items, L"字間", 0, -500, 500, 0.01};
  EffectItemNumber lineSpacing{items, L"行間", 0, -500, 500, 0.01};
  EffectItemNumber speed{items, L"表示速度", 0, 0, 100, 0.01};
  EffectItemFontSelect font{items, L"フォント", nullptr};
  EffectItemColor color{items, L"文字色", 0xFFFFFF};
  EffectItemColor edgeColor{items, L"影・縁色", 0x000000};
  EffectItemSelectButton decorationSelect;
  EffectItemSelectButton alignmentSelect;
  EffectItemCheckButton bold{items, L"B", false, 0.8f, 0.9f};
  EffectItemCheckButton italic{items, L"I", false, 0.9f, 1.0f};
  EffectItemText text{items, L"テキスト", L""};
  EffectItemCheck perCharacter{items, L"文字毎に個別オブジェクト", false};
  EffectItemCheck autoScroll{items, L"自動スクロール", false};
  EffectItemCheck onPath{items, L"移動座標上に表示", false};
  EffectItemCheck fitLength{items, L"オブジェクトの長さを自動調節", false};

 private:
  // The engine's inputs for the expanded text at the context's time; without a context the items'
  // first values at the object's start. Throws "invalid map<K, T> key" for a font without an entry.
  void prepare(Media::TextDraw& engine, const std::wstring& expanded, EffectContext* context) const;
  std::shared_ptr<Media::ResourceBuffer> drawWhole(Media::TextDraw& engine, Render::RenderObject& context);
  void drawParts(Media::TextDraw& engine, Render::RenderObject& context);
  bool adjustLength(EffectItemEvent& event);
  void clearDisplayName();

  std::mutex nameMutex_;
  std::wstring displayName_;  // rebuilt when empty
};

}  // namespace Effect
