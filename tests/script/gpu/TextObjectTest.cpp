// The text object rendered by the video worker in 160 x 90 scenes on the device and read back,
// against the text engine's own drawing of the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectItemReference.h"
#include "effects/objects/BasicOutput.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "graphics/Direct2DService.h"
#include "graphics/GraphicsResourceRegistry.h"
#include "graphics/TextDraw.h"
#include "project/UpdateSection.h"
#include "script/ScriptService.h"
#include "script/TextInput.h"
#include "tests/render/gpu/RenderTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using RenderTest::FrameResult;
using RenderTest::Pixel;

constexpr const wchar_t* kFont = L"DejaVu Sans";
constexpr Pixel kClear{0, 0, 0, 0};
// Two steps of an 8-bit channel, so small rounding differences between two ways of drawing the
// same text are not counted.
constexpr float kDrawTolerance = 2.0f / 255;

// The list has two entries, which is why font value 99 in a later test finds none. reference()
// draws with kFont, so comparisons with it hold only while a new text object uses that font.
Effect::EffectItemFontSelect::FontSource testFonts() { return {{L"DejaVu Sans", L"Noto Sans CJK JP"}, kFont}; }

// A picture read back, with the frame position of its top-left pixel.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<Pixel> pixels;
  // Pixels lie row after row. The bounds check covers the whole vector and not the row: in a
  // picture 10 wide, at(10, 0) gives the first pixel of row 1, so callers keep x below width.
  const Pixel& at(uint32_t x, uint32_t y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// Tests build a project with scene(), textObject() and place(), render it with frame(), and
// compare the result with a reference() picture or with another rendered frame. Those that build
// several scenes call project.clear() in between, so nothing of the previous one is drawn again.
class TextObjectTest : public RenderTest::DrawingRenderFixture {
 protected:
  // gtest runs this once, before the first test of the suite, so the font source is in place
  // before a text object is created.
  static void SetUpTestSuite() { Effect::EffectItemFontSelect::installFontSource(&testFonts); }

  System::Singleton<Plugin::ScriptService> scripts;

  Edit::Scene& scene(uint32_t width = 160, uint32_t height = 90) {
    Edit::Scene& s = makeScene(1);
    s.width = static_cast<int32_t>(width);
    s.height = static_cast<int32_t>(height);
    return s;
  }

  // The alignment is the index that Effect::TextInput::alignment() takes. Size 24 keeps short
  // texts well inside the default 160 x 90 scene.
  std::shared_ptr<Effect::TextInput> textObject(const std::wstring& text, int32_t alignment = 0) {
    auto input = std::make_shared<Effect::TextInput>();
    input->createResource();
    ScriptTest::useEngineUnderTest(*input);
    input->text.text = text;
    input->size.setValue(24, 0);
    input->alignmentSelect.value = alignment;
    return input;
  }

  // The filters come after the video output in the chain. The end frame is inclusive, so the
  // default 0 to 99 lasts 100 frames.
  std::shared_ptr<Edit::Object> place(Edit::Scene& s, const std::shared_ptr<Effect::TextInput>& input,
                                      std::vector<std::shared_ptr<Effect::EffectBase>> filters = {}, int32_t end = 99) {
    std::vector<std::shared_ptr<Effect::EffectBase>> chain{input, std::make_shared<Effect::VideoOutput>()};
    for (auto& filter : filters) chain.push_back(std::move(filter));
    return addObject(s, 0, std::move(chain), 0, end);
  }

  FrameResult frame(int32_t at = 0) { return render(Render::RenderTaskType::OneOff, 1, at); }

  // The text engine's drawing of the text object's text with its settings at the object's start.
  Picture reference(const Effect::TextInput& input, const std::wstring& text) {
    Media::TextDraw::Settings s;
    // Settings gets a bare pointer here; the caller's string outlives the engine, which ends with
    // this function.
    s.text = text.c_str();
    s.fontName = kFont;
    s.size = static_cast<float>(input.size.valueAt(0));
    const Effect::TextInput::Alignment& align = Effect::TextInput::alignment(input.alignmentSelect.value);
    s.vertical = align.vertical;
    s.lineAlignment = align.justification;
    // Round joins and plain white have to agree with what an otherwise untouched text object
    // draws, or each comparison with this picture would report differences.
    s.roundJoins = true;
    s.textColor = {1, 1, 1, 1};
    s.edgeColor = {1, 1, 1, 1};
    Media::TextDraw engine(s);
    // The layout comes before the size is read, and the buffer is then made to exactly that size.
    engine.layout(nullptr);
    Picture p{engine.imageWidth(), engine.imageHeight(), {}};
    Media::ResourceBuffer image(p.width, p.height);
    const float clear[4] = {0, 0, 0, 0};
    // Pixels the text does not touch must be transparent black, the same value the comparison
    // expects outside the picture.
    image.clear(clear);
    engine.drawToResource(image);
    p.pixels = readPixels(image.texture.get());
    return p;
  }

  // Differing channels when the picture's rows [fromRow, height) sit with their first row at
  // (left, top) of the frame and everything else of the frame is clear.
  static int differences(const FrameResult& f, const Picture& p, int32_t left, int32_t top, uint32_t fromRow = 0) {
    int wrong = 0;
    for (uint32_t y = 0; y < f.height; ++y) {
      for (uint32_t x = 0; x < f.width; ++x) {
        const int32_t px = static_cast<int32_t>(x) - left;
        // With top 45 and fromRow 10, frame row 45 maps to picture row 10 and row 44 to picture
        // row 9, which counts as outside. The arithmetic is signed so that positions left of or
        // above the picture become negative instead of wrapping.
        const int32_t py = static_cast<int32_t>(y) - top + static_cast<int32_t>(fromRow);
        const bool inside = px >= 0 && py >= static_cast<int32_t>(fromRow) && px < static_cast<int32_t>(p.width) &&
                            py < static_cast<int32_t>(p.height);
        const Pixel& want = inside ? p.at(static_cast<uint32_t>(px), static_cast<uint32_t>(py)) : kClear;
        for (int c = 0; c < 4; ++c) {
          // Channels are counted, not pixels, so one wrong pixel adds up to 4.
          if (std::abs(f.at(x, y)[c] - want[c]) > kDrawTolerance) ++wrong;
        }
      }
    }
    return wrong;
  }
  // Pixels are paired by their index alone, so both frames must have the same width and height.
  static int differences(const FrameResult& a, const FrameResult& b) {
    int wrong = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
      for (int c = 0; c < 4; ++c) {
        if (std::abs(a.pixels[i][c] - b.pixels[i][c]) > kDrawTolerance) ++wrong;
      }
    }
    return wrong;
  }
  static int litPixels(const FrameResult& f) {
    int lit = 0;
    // Only alpha counts, and without a tolerance: the faintest edge pixel is lit, while colour is
    // ignored.
    for (const Pixel& p : f.pixels) lit += p[3] > 0 ? 1 : 0;
    return lit;
  }
};

TEST_F(TextObjectTest, TheWholeTextSitsWithTheAlignmentsAnchorOnThePosition) {
  struct Case {
    int32_t alignment;
    const wchar_t* name;
  };
  const Case cases[] = {{0, L"左寄せ[上]"}, {4, L"中央揃え[中]"}, {8, L"右寄せ[下]"}, {10, L"縦書 中央[右]"}};
  const std::wstring text = L"Kp\nWide line";
  for (const Case& k : cases) {
    const Effect::TextInput::Alignment& align = Effect::TextInput::alignment(k.alignment);
    // Stops the test if an index no longer means the alignment this case was written for.
    ASSERT_EQ(std::wstring(align.name), k.name);
    auto input = textObject(text, k.alignment);
    const Picture p = reference(*input, text);
    // An empty picture would match an empty frame and prove nothing.
    ASSERT_GT(p.width, 0u);
    // The picture's top-left corner lies (0.5 + anchor) of its size before the frame's centre; an
    // odd scene side keeps it on whole pixels when that is half a pixel.
    const double left = -(0.5 + align.anchorX) * p.width;
    const double top = -(0.5 + align.anchorY) * p.height;
    // For example, with anchor 0 and a picture 51 wide, left is -25.5; a scene 161 wide has its
    // centre at 80.5, so the picture starts at column 55 exactly. A width of 50 gives -25 and
    // needs the even 160.
    const uint32_t sw = std::floor(left) == left ? 160 : 161;
    const uint32_t sh = std::floor(top) == top ? 90 : 91;
    place(scene(sw, sh), input);
    const FrameResult f = frame();
    ASSERT_TRUE(f.completed);
    EXPECT_EQ(differences(f, p, static_cast<int32_t>(sw / 2.0 + left), static_cast<int32_t>(sh / 2.0 + top)), 0)
        << "alignment " << k.alignment;
    project.clear();
  }
}

// A centred text wider than a picture can be keeps its middle where its anchor is: nine "W" on
// each side of a space, at size 1000, lay out over 18000 pixels, and the frame's middle shows the
// space (its advance is 318 pixels in this font), with "W" ink on both sides past it. One WARN
// line says the picture was cut.
TEST_F(TextObjectTest, ATextWiderThanThePictureLimitKeepsItsMiddleOnTheAnchor) {
  const std::wstring text = std::wstring(9, L'W') + L" " + std::wstring(9, L'W');
  auto input = textObject(text, 4);
  input->size.setValue(1000, 0);
  place(scene(1280, 160), input);
  const FrameResult f = frame();
  ASSERT_TRUE(f.completed);
  // Counts the pixels with some alpha in columns from up to, but not including, to, over the full
  // height.
  auto inkInColumns = [&](uint32_t from, uint32_t to) {
    int ink = 0;
    for (uint32_t y = 0; y < f.height; ++y) {
      for (uint32_t x = from; x < to; ++x) ink += f.at(x, y)[3] > 0 ? 1 : 0;
    }
    return ink;
  };
  // These 240 columns are narrower than the 318 pixel space, which reaches 159 to each side of
  // column 640, so 39 clear columns remain as a margin on either side.
  EXPECT_EQ(inkInColumns(640 - 120, 640 + 120), 0) << "the space lies on the anchor";
  // Starting 200 columns from the middle skips the space's edge at 159.
  EXPECT_GT(inkInColumns(640 - 600, 640 - 200), 1000) << "the W left of the space";
  EXPECT_GT(inkInColumns(640 + 200, 640 + 600), 1000) << "the W right of the space";
  const std::vector<std::string> warnings = linesOf("Effect::Filter::growWithinLimit");
  ASSERT_EQ(warnings.size(), 1u);
  // Only the width of the cut picture is checked; the height that follows depends on the font.
  EXPECT_NE(warnings[0].find(" is cut to 16384 x "), std::string::npos) << warnings[0];
}

TEST_F(TextObjectTest, CharactersAsPartsReproduceTheWholeTextAndEachGetsItsIndex) {
  auto whole = textObject(L"Hello");
  place(scene(), whole);
  const FrameResult expected = frame();
  // Without ink here, the later comparison could pass on two empty frames.
  ASSERT_GT(litPixels(expected), 0);
  project.clear();

  // A filter that notes the part it was run for.
  struct Seen : RenderTest::TestEffect {
    // The filter hands its picture on unchanged, so the split text can still be compared with the
    // whole one while the filter records its calls.
    Seen() : TestEffect(L"seen", Effect::EffectKind::Filter, Effect::EffectMedia::Video, "", nullptr) {}
    std::shared_ptr<Media::ResourceBuffer> filterVideo(Effect::EffectContext& context,
                                                       std::shared_ptr<Media::ResourceBuffer> picture) override {
      parts.emplace_back(context.index, context.num);
      return picture;
    }
    std::vector<std::pair<int32_t, int32_t>> parts;
  };
  auto seen = std::make_shared<Seen>();
  auto parts = textObject(L"Hello");
  parts->perCharacter.value = true;
  place(scene(), parts, {seen});
  const FrameResult split = frame();
  EXPECT_EQ(differences(split, expected), 0);
  // Comparing the whole vector also checks the order, and that the filter ran exactly once for
  // each of the five letters.
  const std::vector<std::pair<int32_t, int32_t>> want{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}};
  EXPECT_EQ(seen->parts, want);
}

TEST_F(TextObjectTest, ATwoLineScrollLosesItsTopRowsLinearlyAndIsGoneAtTheLastFrame) {
  const std::wstring text = L"First\nSecond";
  auto input = textObject(text);
  input->autoScroll.value = true;
  const Picture p = reference(*input, text);
  // 300 frames at 30 per second: at frame k round(H * k / 300) rows are gone.
  place(scene(), input, {}, 299);
  for (const int32_t at : {0, 100, 150}) {
    // For a picture 58 rows high, frame 100 gives 5800 / 300 = 19.33, so 19 rows are gone; frame
    // 150 gives 29.
    const auto gone = static_cast<uint32_t>(std::round(p.height * at / 300.0));
    const FrameResult f = frame(at);
    ASSERT_TRUE(f.completed);
    // The kept rows keep the top-left anchor on the position.
    EXPECT_EQ(differences(f, p, 80, 45, gone), 0) << "frame " << at;
  }
  // The same formula leaves nothing at this frame for a picture this low: with 58 rows, 58 * 299 /
  // 300 = 57.8 rounds to all 58.
  EXPECT_EQ(litPixels(frame(299)), 0);
}

TEST_F(TextObjectTest, AnEmptyTextOrAFontWithoutAnEntryDrawsNothing) {
  auto input = textObject(L"");
  place(scene(), input);
  EXPECT_EQ(litPixels(frame()), 0);
  // With no text to show, the name falls back to a fixed label.
  EXPECT_EQ(input->getDisplayName(), L"テキスト");

  input->text.text = L"x";
  input->font.value = 99;
  Render::RenderObject context;
  EXPECT_THROW(
      {
        try {
          // Called directly instead of through the video worker, so the exception reaches the
          // test. The inner handler checks how the message begins, then rethrows, because
          // EXPECT_THROW must still see the exception.
          input->inputVideo(context);
        } catch (const std::exception& e) {
          EXPECT_EQ(std::string(e.what()).rfind("invalid map<K, T> key", 0), 0u) << e.what();
          throw;
        }
      },
      std::exception);
}

TEST_F(TextObjectTest, TheLengthAdjustmentSetsTheDisplayTime) {
  EXPECT_EQ(Effect::TextInput::framesForSeconds(0.5, 30, 1), 15);
  // The fraction of a frame is dropped, not rounded.
  EXPECT_EQ(Effect::TextInput::framesForSeconds(1.0 / 3, 30000, 1001), 9);  // 9.99 frames
  EXPECT_EQ(Effect::TextInput::framesForSeconds(0.3, 10, 1), 3);            // 2.9999999999999996 is 3

  // The scene is held by a shared pointer because the update section below takes it as one.
  // Nothing is rendered here, so its size is left alone.
  std::shared_ptr<Edit::Scene> owned = project.findOrCreateScene(1);
  Edit::Scene& s = *owned;
  auto input = textObject(L"abcde");
  input->speed.setValue(10, 0);  // 0.1 s a character: 0.5 s in all
  auto object = place(s, input);
  Effect::EffectItemEvent event;
  event.kind = Effect::ItemEventKind::Changed;
  event.item = &input->text;
  event.object = object;
  {
    // event.scope points at this local object, so the handler calls stay inside the block.
    Edit::UpdateSection scope(owned, nullptr);
    event.scope = &scope;
    EXPECT_FALSE(input->onItemEvent(event)) << "the check is off";
    input->fitLength.value = true;
    EXPECT_TRUE(input->onItemEvent(event));
    EXPECT_EQ(object->start, 0);
    // 5 characters at 0.1 s are 0.5 s, or 15 frames at 30 per second: frames 0 to 14. The object
    // ended at 99 before.
    EXPECT_EQ(object->end, 14);

    // A drag of the start moves the start instead.
    object->start = 10;
    object->end = 40;
    event.kind = Effect::ItemEventKind::DragStart;
    EXPECT_TRUE(input->onItemEvent(event));
    // The end stays at 40 and the length is again 15 frames, so the start becomes 40 - 15 + 1 =
    // 26.
    EXPECT_EQ(object->start, 26);
    EXPECT_EQ(object->end, 40);

    object->sectionOffsets = {5};
    EXPECT_FALSE(input->onItemEvent(event)) << "an object with section points keeps its length";
    // Cleared so that the next refusal can only come from the speed of 0.
    object->sectionOffsets.clear();
    input->speed.setValue(0, 0);
    EXPECT_FALSE(input->onItemEvent(event)) << "all at once takes no time";
  }
}

TEST_F(TextObjectTest, DisplayNamesDropsAndItemStates) {
  const std::wstring hundred(100, L'a');
  struct Case {
    std::wstring text;
    std::wstring name;
  };
  // Exactly 100 characters stay whole; the 101st makes the name the first 100 plus three dots. A
  // line break turns into a return symbol and a tab into a space.
  const Case cases[] = {
      {L"plain", L"plain"},
      {hundred, hundred},
      {hundred + L"b", hundred + L"..."},
      {L"two\nlines\tand tab", L"two\u23CElines and tab"},
  };
  auto input = textObject(L"");
  for (const Case& k : cases) {
    EXPECT_EQ(Effect::TextInput::displayNameOf(k.text), k.name);
    input->text.text = k.text;
    Effect::EffectItemEvent changed;
    changed.kind = Effect::ItemEventKind::Changed;
    changed.item = &input->text;
    // The event drops the cached name; without it getDisplayName() would still return the previous
    // case's.
    input->onItemEvent(changed);
    EXPECT_EQ(input->getDisplayName(), k.name);
  }
  // The cache lasts until an item event or an undo clears it.
  input->text.text = L"other";
  EXPECT_EQ(input->getDisplayName(), L"two\u23CElines and tab");
  input->valuesRestored = true;
  EXPECT_EQ(input->getDisplayName(), L"other");
  // Reading the name used up the flag, so the next read can use the cache again.
  EXPECT_FALSE(input->valuesRestored);

  // The extension is matched without regard to case.
  EXPECT_TRUE(input->acceptDropFile(L"/x/notes.TXT"));
  EXPECT_FALSE(input->acceptDropFile(L"/x/notes.svg"));
  const std::filesystem::path folder = TestSupport::makeScratchFolder("text-drop");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // event reads it.
  std::ofstream(folder / "notes.TXT") << "dropped text";
  Effect::EffectItemEvent given;
  given.kind = Effect::ItemEventKind::FileGiven;
  given.filePath = (folder / "notes.TXT").wstring();
  EXPECT_TRUE(input->onItemEvent(given));
  EXPECT_EQ(input->text.text, L"dropped text");
  given.filePath = (folder / "missing.txt").wstring();
  // A file that cannot be read is refused, and the text from the earlier drop stays.
  EXPECT_FALSE(input->onItemEvent(given));
  EXPECT_EQ(input->text.text, L"dropped text");

  input->updateItemState();
  // The two items exclude each other: the path item is available only with one part per character,
  // and scrolling only without.
  EXPECT_TRUE(input->onPath.disabled);
  EXPECT_FALSE(input->autoScroll.disabled);
  input->perCharacter.value = true;
  input->updateItemState();
  EXPECT_FALSE(input->onPath.disabled);
  EXPECT_TRUE(input->autoScroll.disabled);
}

TEST_F(TextObjectTest, ScriptBlocksDrawWhatTheyWriteAndAFailingOneNothing) {
  struct Case {
    std::wstring withBlocks;
    std::wstring plain;
    size_t exceptions;
  };
  // A block with "=" inserts its value, and mes() adds text where its block stands. A failing
  // block leaves nothing but the rest is still drawn, and an opening without a close is plain
  // text. A global reaches later blocks of the same text, a local does not.
  const Case cases[] = {
      {L"<?=1+2?>", L"3", 0},
      {L"a<?mes(\"b\") obj.mes(\"c\")?>d<?=\"e\"?>", L"abcde", 0},
      {L"<?error(\"broken\")?>A", L"A", 1},
      {L"open <? only", L"open <? only", 0},
      {L"S:X<?a=5?>Y<?=tostring(a)?>Z", L"S:XY5Z", 0},
      {L"<?local hidden = 1?><?=tostring(hidden)?>", L"nil", 0},
  };
  for (const Case& k : cases) {
    place(scene(), textObject(k.plain));
    const FrameResult expected = frame();
    project.clear();
    // Log lines pile up over the cases, so only the increase belongs to this one.
    const size_t before = linesOf("Effect::TextInput::expandScript").size();
    place(scene(), textObject(k.withBlocks));
    const FrameResult f = frame();
    ASSERT_GT(litPixels(expected), 0);
    EXPECT_EQ(differences(f, expected), 0) << System::toNarrow(k.withBlocks);
    EXPECT_EQ(linesOf("Effect::TextInput::expandScript").size() - before, k.exceptions)
        << System::toNarrow(k.withBlocks);
    project.clear();
  }
}

TEST_F(TextObjectTest, EachCharacterPartRunsTheScriptsWithItsIndexAndTheCount) {
  auto parts = textObject(L"IIIII");
  // The extra spacing leaves clear columns between the letters, which the scan below needs to tell
  // them apart.
  parts->spacing.setValue(12, 0);
  parts->perCharacter.value = true;
  auto edit = std::make_shared<Effect::ScriptEdit>();
  edit->createResource();
  ScriptTest::useEngineUnderTest(*edit);
  // Index 0 gives alpha 0.2 and index 4 gives 1. A wrong count gives 0 for the part, so it would
  // be missing from the runs.
  edit->script.text = L"obj.alpha = obj.num == 5 and (obj.index + 1) / 5 or 0";
  place(scene(), parts, {edit});
  const FrameResult f = frame();
  ASSERT_TRUE(f.completed);
  // The strongest alpha of each lit run of columns, left to right.
  std::vector<float> runs;
  bool inRun = false;
  for (uint32_t x = 0; x < f.width; ++x) {
    float column = 0;
    for (uint32_t y = 0; y < f.height; ++y) column = std::max(column, f.at(x, y)[3]);
    // The threshold lies far below the weakest expected alpha of 0.2. Taking the maximum of a run
    // passes over the fainter pixels at a letter's edges.
    if (column > 0.02f) {
      if (!inRun) runs.push_back(0);
      runs.back() = std::max(runs.back(), column);
    }
    inRun = column > 0.02f;
  }
  ASSERT_EQ(runs.size(), 5u);
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(runs[i], (i + 1) / 5.0, 0.02) << "part " << i;
}

TEST_F(TextObjectTest, TheBlocksOfOneTextShareNothingWithOtherTextsOrFrames) {
  // Two texts in one frame, 80 pixels apart; the second reads what the first assigned, and each
  // reads its own assignment before making it.
  auto twoTexts = [&](const std::wstring& left, const std::wstring& right) {
    Edit::Scene& s = scene();
    const std::wstring texts[] = {left, right};
    for (int32_t i = 0; i < 2; ++i) {
      auto output = std::make_shared<Effect::VideoOutput>();
      output->x.setValue(i == 0 ? -40 : 40, 0);
      // Alignment 4 centres each text on its own position, so the two stay 80 pixels apart
      // whatever their widths.
      addObject(s, i, {textObject(texts[i], 4), output});
    }
  };
  // Plain text spells out what the blocks should give: the left one reads nil before its
  // assignment and 1 after it, and the right one reads nil.
  twoTexts(L"nil 1", L"nil");
  const FrameResult expected = frame();
  ASSERT_GT(litPixels(expected), 0);
  project.clear();
  twoTexts(L"<?=tostring(shared)?> <?shared = 1?><?=tostring(shared)?>", L"<?=tostring(shared)?>");
  // The second frame would show "1 1" on the left if the assignment outlived the first.
  for (int32_t at = 0; at < 2; ++at) {
    const FrameResult f = frame(at);
    ASSERT_TRUE(f.completed);
    EXPECT_EQ(differences(f, expected), 0) << "frame " << at;
  }
  // A block that failed would have logged a line here, so the nil values come from reads that
  // worked.
  EXPECT_TRUE(linesOf("Effect::TextInput::expandScript").empty());
}

}  // namespace
