// The scene section of project and scene files, and the scene header of legacy object files.
#include <algorithm>
#include <cmath>

#include "effect/ItemText.h"
#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/Text.h"
#include "project/DefaultNames.h"
#include "project/Scene.h"
#include "project/SectionLines.h"

namespace Edit {

namespace {

using System::IniFile;
namespace Lines = SectionLines;

constexpr int32_t kMaxFrameSize = 16384;
constexpr int32_t kMaxAudioRate = 3072000;

// Turns a channel of 0 to 1 into a byte: 0.5 gives 127.5 and so 128, 1.2 gives 306 and is cut to
// 255. NaN is replaced by 0 first, because clamp would let it through and converting it to an
// integer is undefined.
uint8_t colorByte(float channel) {
  const float scaled = std::round(channel * 255.0f);  // halves away from zero
  return static_cast<uint8_t>(std::clamp(std::isnan(scaled) ? 0.0f : scaled, 0.0f, 255.0f));
}

// A value from a file brought into the limits the scene dialog allows, with a warning.
void keepWithin(int32_t& value, int32_t low, int32_t high, const char* key, const char* place) {
  const int32_t kept = std::clamp(value, low, high);
  // A value already within the limits passes without a warning. A width of 20000 becomes 16384 and
  // one of 0 becomes 1, each with a warning.
  if (kept == value) return;
  System::Log::warn(place, "scene value out of range. key=%s value=%d -> %d", key, value, kept);
  value = kept;
}

// The limits every scene read from a file is held to: no frame size, rate or sample rate that the
// renderer or the frame arithmetic cannot take (a scale of 0 would divide by zero).
void keepSceneValuesValid(Scene& scene, const char* place) {
  keepWithin(scene.width, 1, kMaxFrameSize, "video.width", place);
  keepWithin(scene.height, 1, kMaxFrameSize, "video.height", place);
  // INT32_MAX as the upper limit leaves just the lower bound working: a rate or scale of 0 or less
  // becomes 1.
  keepWithin(scene.videoRate, 1, INT32_MAX, "video.rate", place);
  keepWithin(scene.videoScale, 1, INT32_MAX, "video.scale", place);
  keepWithin(scene.audioRate, 1, kMaxAudioRate, "audio.rate", place);
  // The output sizes start at 0, not 1, because 0 stands for no resize.
  keepWithin(scene.outputWidth, 0, kMaxFrameSize, "output.width", place);
  keepWithin(scene.outputHeight, 0, kMaxFrameSize, "output.height", place);
}

// A missing and an empty name are treated alike, which fits the writer: it leaves the key out for
// an empty name. The id must be the scene's final one, as the default name is made from it.
std::wstring readName(const IniFile::VALUE& value, int32_t id) {
  std::wstring name = System::toWide(value.text);
  return name.empty() ? defaultSceneName(id) : name;
}

// The new-project grid and tempo settings a section without those keys takes.
struct ViewDefaults {
  std::wstring gridX;
  std::wstring gridY;
  int32_t gridWidth, gridHeight;
  float gridStep, gridRange, tempoBpm;
  int32_t tempoBeat;
  float tempoOffset;
  // Whether gridX and gridY hold texts from the setting service. While false they are just blank,
  // and readGridList must not parse them, or it would empty the scene's lists.
  bool fromSettings = false;
};

// Starts from the scene's present values, so that without a setting service a missing key leaves
// its field as it is. With the service, its values replace all of them.
ViewDefaults viewDefaults(const Scene& scene) {
  ViewDefaults d{{},
                 {},
                 scene.gridWidth,
                 scene.gridHeight,
                 scene.gridStep,
                 scene.gridRange,
                 scene.tempoBpm,
                 scene.tempoBeat,
                 scene.tempoOffset};
  if (const Setting::SettingService* settings = Setting::SettingService::instance()) {
    d.gridX = settings->GridX;
    d.gridY = settings->GridY;
    d.gridWidth = settings->GridWidth;
    d.gridHeight = settings->GridHeight;
    d.gridStep = settings->GridStep;
    d.gridRange = settings->GridRange;
    d.tempoBpm = settings->TempoBeatPerMinute;
    d.tempoBeat = settings->TempoBeatTime;
    d.tempoOffset = settings->TempoOffsetTime;
    d.fromSettings = true;
  }
  return d;
}

void readGridList(const IniFile::SectionRef& section, const char* key, const std::wstring& defaultText, bool hasDefault,
                  std::vector<int32_t>& list) {
  // A key that is present wins even when its text is empty: the writer saves an empty list that
  // way, and it must read back empty instead of taking the default. With neither key nor default
  // the list stays unchanged.
  if (const IniFile::VALUE* value = section.keys().find(key)) {
    list = parseIntList(value->text);
  } else if (hasDefault) {
    list = parseIntList(System::toNarrow(defaultText));
  }
}

}  // namespace

// Cuts the text at each comma and stops at the first piece readInt refuses, keeping what came
// before. For "8," the second piece starts at the end of the text, where substr still gives an
// empty piece, so the result is 8.
std::vector<int32_t> parseIntList(std::string_view text) {
  std::vector<int32_t> list;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view piece =
        text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    int32_t value = 0;
    if (Effect::ItemText::readInt(piece, value) != Effect::ItemText::ParseResult::ok) break;
    list.push_back(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return list;
}

std::string formatIntList(const std::vector<int32_t>& list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) text += ',';
    Lines::appendInt(text, list[i]);
  }
  return text;
}

// The default view is recognised by exact comparison with the initial eye and target of
// CameraView, so these numbers must change together with those. The up vector, roll and focal
// distance take no part in the test or the text.
std::string Scene::writeCameraText() const {
  const auto& eye = cameraView.eye;
  const auto& target = cameraView.target;
  if (eye[0] == 0.0f && eye[1] == 0.0f && eye[2] == -1024.0f && target[0] == 0.0f && target[1] == 0.0f &&
      target[2] == 0.0f) {
    return {};
  }
  std::string text;
  const float values[] = {eye[0], eye[1], eye[2], target[0], target[1], target[2]};
  for (size_t i = 0; i < 6; ++i) {
    if (i > 0) text += ',';
    text += System::NumberText::formatDouble("%f", values[i]);
  }
  return text;
}

void Scene::readCameraText(std::string_view text) {
  const std::vector<std::string> pieces = System::splitString(text, ',');
  // The count is checked before anything is stored. Empty text, as written for the default view,
  // leaves the present view alone.
  if (text.empty() || pieces.size() != 6) return;
  float* targets[] = {&cameraView.eye[0],    &cameraView.eye[1],    &cameraView.eye[2],
                      &cameraView.target[0], &cameraView.target[1], &cameraView.target[2]};
  for (size_t i = 0; i < 6; ++i) {
    const auto value = System::NumberText::parseFloat(pieces[i].c_str());
    // Values are stored one by one, so "1,2,3,x,5,6" sets the eye to 1, 2, 3 and leaves the target
    // as it was.
    if (!value) return;
    *targets[i] = *value;
  }
}

// Collects all keys in one string and hands it to the writer in a single call. Keys left out under
// a condition rely on the reader's fallback for the same value, so a change to one side needs the
// matching change on the other: no "output.audio" key, for instance, reads back as on.
void Scene::writeSceneSection(System::File& writer, int32_t sceneId) const {
  std::string out;
  out.reserve(1024);
  Lines::addInt(out, "scene", sceneId);
  if (!name.empty()) Lines::add(out, "name", System::toNarrow(name));
  Lines::addInt(out, "video.width", width);
  Lines::addInt(out, "video.height", height);
  Lines::addInt(out, "video.rate", videoRate);
  Lines::addInt(out, "video.scale", videoScale);
  // With an alpha of 0 no key is written and the reader falls back to transparent black, so the
  // red, green and blue of such a background are not kept.
  if (background[3] > 0.0f) {
    // An opaque colour keeps the six-digit form older files have; a translucent one needs its alpha.
    const uint8_t alpha = colorByte(background[3]);
    // The choice of form below goes by the rounded byte: an alpha of 0.999 gives 255 and is
    // written as opaque, 0.5 gives 128 and keeps its alpha.
    const uint8_t r = colorByte(background[0]), g = colorByte(background[1]), b = colorByte(background[2]);
    Lines::add(out, "video.background",
               alpha == 255 ? System::toColorHexText(r, g, b) : System::toColorHexText(r, g, b, alpha));
  }
  Lines::addInt(out, "audio.rate", audioRate);
  if (outputWidth > 0) Lines::addInt(out, "output.width", outputWidth);
  if (outputHeight > 0) Lines::addInt(out, "output.height", outputHeight);
  if (!outputAudio) Lines::addInt(out, "output.audio", 0);
  if (!outputFile.empty()) Lines::add(out, "output.file", System::toNarrow(outputFile));
  Lines::addInt(out, "cursor.frame", cursorFrame);
  Lines::addInt(out, "cursor.layer", cursorLayer);
  Lines::addInt(out, "preview.frame", previewFrame);
  Lines::addInt(out, "display.frame", displayFrame);
  Lines::addInt(out, "display.layer", displayLayer);
  if (displayLayerHeight > 0) Lines::addInt(out, "display.layer.height", displayLayerHeight);
  Lines::addInt(out, "display.zoom", zoom.value);
  Lines::addInt(out, "display.order", displayOrder);
  Lines::add(out, "display.camera", writeCameraText());
  Lines::add(out, "display.grid.x", formatIntList(gridX));
  Lines::add(out, "display.grid.y", formatIntList(gridY));
  Lines::addInt(out, "display.grid.width", gridWidth);
  Lines::addInt(out, "display.grid.height", gridHeight);
  Lines::addFloat(out, "display.grid.step", gridStep);
  Lines::addFloat(out, "display.grid.range", gridRange);
  Lines::addFloat(out, "display.tempo.bpm", tempoBpm);
  Lines::addInt(out, "display.tempo.beat", tempoBeat);
  Lines::addFloat(out, "display.tempo.offset", tempoOffset);
  writer.write(out);
}

void Scene::readSceneSection(const IniFile::SectionRef& section) {
  name = readName(section.findValue("name"), id);
  // The four video keys are read with getValue and are required. The other keys go through
  // findValue, which lets each name its own fallback.
  width = section.getValue("video.width").toInt();
  height = section.getValue("video.height").toInt();
  videoRate = section.getValue("video.rate").toInt();
  videoScale = section.getValue("video.scale").toInt();
  const System::ColorRGBA color = section.findValue("video.background").toRGBA(System::ColorRGBA{0, 0, 0, 0});
  background = {color.r, color.g, color.b, color.a};
  audioRate = section.findValue("audio.rate").toInt(48000);
  outputWidth = section.findValue("output.width").toInt(0);
  outputHeight = section.findValue("output.height").toInt(0);
  outputAudio = section.findValue("output.audio").toInt(1) != 0;
  outputFile = System::toWide(section.findValue("output.file").text);
  System::FileName::expandVariable(outputFile);
  cursorFrame = section.findValue("cursor.frame").toInt(0);
  cursorLayer = section.findValue("cursor.layer").toInt(0);
  previewFrame = section.findValue("preview.frame").toInt(0);
  displayFrame = section.findValue("display.frame").toInt(0);
  displayLayer = section.findValue("display.layer").toInt(0);
  displayLayerHeight = section.findValue("display.layer.height").toInt(0);
  // The fallback is the present zoom, and it passes through defaultLimit just as a value from the
  // file does.
  zoom.setValue(FrameZoom::defaultLimit(section.findValue("display.zoom").toInt(zoom.value)));
  displayOrder = section.findValue("display.order").toInt(id);
  readCameraText(section.findValue("display.camera").text);

  // Taken before any grid or tempo field is assigned, since it may hold copies of the scene's
  // present values.
  const ViewDefaults d = viewDefaults(*this);
  readGridList(section, "display.grid.x", d.gridX, d.fromSettings, gridX);
  readGridList(section, "display.grid.y", d.gridY, d.fromSettings, gridY);
  gridWidth = section.findValue("display.grid.width").toInt(d.gridWidth);
  gridHeight = section.findValue("display.grid.height").toInt(d.gridHeight);
  gridStep = section.findValue("display.grid.step").toFloat(d.gridStep);
  gridRange = section.findValue("display.grid.range").toFloat(d.gridRange);
  tempoBpm = section.findValue("display.tempo.bpm").toFloat(d.tempoBpm);
  tempoBeat = section.findValue("display.tempo.beat").toInt(d.tempoBeat);
  tempoOffset = section.findValue("display.tempo.offset").toFloat(d.tempoOffset);
  // Works on the fields and not on the keys, so it must follow the last assignment to a size or
  // rate.
  keepSceneValuesValid(*this, "Edit::Scene::readSceneSection");
}

// Sets the name, picture size and rates; the grid, camera, output and view fields keep what the
// scene already has. Width, height, rate and scale are required, while a missing "audio_rate"
// means 48000.
void Scene::readCuoSceneHeader(const IniFile::SectionRef& section, const std::wstring& sceneName) {
  name = sceneName.empty() ? defaultSceneName(id) : sceneName;
  width = section.getValue("width").toInt();
  height = section.getValue("height").toInt();
  videoRate = section.getValue("rate").toInt();
  videoScale = section.getValue("scale").toInt();
  audioRate = section.findValue("audio_rate").toInt(48000);
  keepSceneValuesValid(*this, "Edit::Scene::readCuoSceneHeader");
}

}  // namespace Edit
