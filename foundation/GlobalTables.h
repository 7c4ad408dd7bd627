#pragma once

#include <array>
#include <cstdint>
#include <regex>
#include <string>

// Process-wide tables fixed at build time, and texts and expressions built before the entry point.
// The fixed tables are constants and are read from any thread without locking.
namespace Global {

// The eight named colours the default palette is built from.
struct ColorName {
  float red, green, blue, alpha;
  const wchar_t* name;
};
inline constexpr std::array<ColorName, 8> ColorNames = {{
    {1, 1, 1, 1, L"white"},
    {1, 0, 0, 1, L"red"},
    {1, 1, 0, 1, L"yellow"},
    {0, 1, 0, 1, L"green"},
    {0, 1, 1, 1, L"aqua"},
    {0, 0, 1, 1, L"blue"},
    {1, 0, 1, 1, L"magenta"},
    {0, 0, 0, 1, L"black"},
}};

// Labels of the module kinds, indexed by the kind number; kind 0 has none.
inline constexpr std::array<const wchar_t*, 10> ModuleKindLabels = {
    L"",
    L"フィルタ効果",
    L"オブジェクト",
    L"カメラ効果",
    L"トラックバー",
    L"スクリプトモジュール",
    L"入力プラグイン",
    L"出力プラグイン",
    L"フィルタプラグイン",
    L"汎用プラグイン",
};

// Zoom levels of the timeline in 1/10000 pixel per frame, smallest first.
inline constexpr std::array<int32_t, 27> FrameZoomSteps = {
    20,   30,   40,   50,   75,   100,   150,   200,   300,   400,   500,   750,   1000,  1500,
    2000, 3000, 4000, 5000, 7500, 10000, 15000, 20000, 30000, 40000, 50000, 75000, 100000};

// Zoom levels of the edit preview in percent, smallest first.
inline constexpr std::array<int32_t, 18> PreviewZoomSteps = {10,  15,  20,  30,  50,   75,   100,  150,  200,
                                                             300, 400, 600, 800, 1200, 1600, 2400, 3200, 4000};

// Where a window sits until the user moves it: fractions of the main window's client area, the dock
// area and whether it is shown at first.
struct WindowPlacement {
  float left, top, right, bottom;
  int32_t area;
  bool shown;
};
namespace Placement {
inline constexpr WindowPlacement FirstExplorer{0.0f, 0.0f, 0.2f, 0.7f, 0, true};
inline constexpr WindowPlacement FurtherExplorer{0.0f, 0.0f, 0.2f, 0.7f, 0, false};
inline constexpr WindowPlacement SceneList{0.0f, 0.7f, 0.2f, 1.0f, 0, true};
inline constexpr WindowPlacement ObjectList{0.8f, 0.0f, 1.0f, 0.3f, 1, true};
inline constexpr WindowPlacement ObjectSettings{0.8f, 0.3f, 1.0f, 0.7f, 1, true};
inline constexpr WindowPlacement ColorSetting{0.8f, 0.7f, 1.0f, 1.0f, 1, false};
inline constexpr WindowPlacement EditPreview{0.2f, 0.0f, 0.8f, 0.7f, 2, true};
inline constexpr WindowPlacement Timeline{0.2f, 0.7f, 0.5f, 1.0f, 3, true};
inline constexpr WindowPlacement TimeSetting{0.5f, 0.7f, 0.8f, 1.0f, 3, false};
inline constexpr WindowPlacement TextSetting{0.5f, 0.7f, 0.8f, 1.0f, 3, false};
inline constexpr WindowPlacement LayerSetting{0.5f, 0.7f, 0.8f, 1.0f, 3, false};
inline constexpr WindowPlacement Log{0.0f, 0.7f, 1.0f, 1.0f, 4, false};
// Histogram, scene preview, system information and plug-in windows share this one.
inline constexpr WindowPlacement Tool{0.0f, 0.7f, 1.0f, 1.0f, 4, false};
}  // namespace Placement

// Names of the file-dialog filters.
inline constexpr const wchar_t* ProjectFileFilterName = L"ProjectFile (*.knp2)";
inline constexpr const wchar_t* SceneFileFilterName = L"SceneFile (*.scene)";
inline constexpr const wchar_t* SvgFileFilterName = L"SvgFile (*.svg)";
inline constexpr const wchar_t* ObjFileFilterName = L"ObjFile (*.obj)";
inline constexpr const wchar_t* PngFileFilterName = L"PngFile (*.png)";
inline constexpr const wchar_t* AllFileFilterName = L"AllFile (*.*)";

// Script blocks "<? ... ?>" inside the text of text objects.
extern const std::wregex ScriptBlockPattern;
// The characters that dialog input fields accept.
extern const std::wregex InputCharacterPattern;

// The data folder handed to plug-ins; start-up fills it.
extern std::wstring PluginDataFolder;

}  // namespace Global
