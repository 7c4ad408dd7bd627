/*
 * Builds the program's settings pages. Each show adds rows holding the current values with their
 * accepted ranges, runs create, and copies the rows back once the page is accepted; a cancelled
 * page returns false before anything is written. Most pages read and write the live services
 * directly, while the AVI, JPEG and sequence pages work on references from the caller. List rows
 * are tied to stored values by position, so the order in which rows are added is part of the
 * stored format.
 */
#include "ui/dialog/SettingPages.h"

#include <algorithm>
#include <cwchar>
#include <mutex>

#include "foundation/Log.h"
#include "foundation/SettingService.h"
#include "foundation/TranslateService.h"
#include "graphics/Direct3DService.h"
#include "graphics/YUVformat.h"
#include "platform/system/Encoding.h"
#include "plugin/InputService.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderService.h"
#include "ui/dialog/DialogItems.h"
#include "ui/dialog/FileDialog.h"

namespace Dialog {

namespace {

// The position is the level: the log page stores the selected row number, so choosing WARN stores
// 3. Reordering these names would change what saved levels mean.
const wchar_t* const kLevels[] = {L"NONE", L"VERBOSE", L"INFO", L"WARN", L"ERROR"};

// A grid list field: refuses a text with a piece that is no integer.
class GridListItem final : public DialogItemText {
 public:
  bool submit() override {
    // The field's text has to be taken over first, since the parse below reads text. A good parse
    // leaves its numbers in list, which GridDialog::show reads after the dialog closes.
    if (!submitText()) return false;
    if (GridDialog::parseGridText(text, list)) return true;
    showItemToolTip(*edit_, L"値が不正です");
    return false;
  }
  std::vector<int32_t> list;
};

// Gives the comma-separated form that parseGridText reads back, used both for the fields and for
// the saved settings.
std::wstring joined(const std::vector<int32_t>& list) {
  return Platform::Encoding::utf8ToWide(Edit::formatIntList(list));
}

}  // namespace

// ---- cache ----

int32_t CacheSizeDialog::memoryLimit(int32_t installedMegabytes) {
  // Upper limit for the main memory caches, in megabytes. An unknown size, passed as 0, allows up
  // to 16384; a known 8192 is used as it is.
  return installedMegabytes > 0 ? installedMegabytes : 16384;
}

// Never below 4096, so an adapter reporting 2048, or none at all (0), still allows values up to
// 4096.
int32_t CacheSizeDialog::gpuMemoryLimit(int32_t adapterMegabytes) { return std::max(adapterMegabytes, 4096); }

bool CacheSizeDialog::show() {
  Cache::CacheService& caches = Cache::CacheService::get();
  Plugin::InputService* input = Plugin::InputService::instance();
  Render::RenderService* render = Render::RenderService::instance();
  const Setting::SettingService* settings = Setting::SettingService::instance();
  const Media::Direct3DService* d3d = System::Singleton<Media::Direct3DService>::instance();
  const int32_t m = memoryLimit(settings ? settings->memoryMegabytes : 0);
  const int32_t g = gpuMemoryLimit(d3d ? d3d->gpuMemory : 0);
  DialogItemInteger* image = addInteger(L"画像キャッシュサイズ [MB]", caches.image.setting.megabytes, 100, m);
  DialogItemInteger* audio = addInteger(L"音声キャッシュサイズ [MB]", caches.audio.setting.megabytes, 10, m);
  DialogItemInteger* waveform = addInteger(L"音声波形キャッシュサイズ [MB]", caches.waveform.setting.megabytes, 10, m);
  DialogItemInteger* model = addInteger(L"モデルデータキャッシュサイズ [MB]", caches.model.setting.megabytes, 10, m);
  DialogItemInteger* vram = addInteger(L"VRAMデータキャッシュサイズ [MB]", caches.vram.setting.megabytes, 0, g);
  DialogItemInteger* files = addInteger(L"ファイルハンドルキャッシュ数", input ? input->fileHandleMax() : 20, 5, 200);
  DialogItemInteger* buffer = addInteger(L"プレビュー再生のバッファリング時間 [ms]",
                                         render ? render->player.settings.BufferTime : 500, 100, 30000);
  if (!create(0)) return false;
  caches.image.setCacheSize(image->value);
  caches.audio.setCacheSize(audio->value);
  caches.waveform.setCacheSize(waveform->value);
  caches.model.setCacheSize(model->value);
  caches.vram.setCacheSize(vram->value);
  // Trimmed under the open-file cache's lock by the input service.
  if (input) input->setFileHandleMax(files->value);
  // Taken at the next start of playback.
  if (render) render->player.settings.BufferTime = buffer->value;
  return true;
}

// ---- backup and display ----

bool BackupDialog::show() {
  Edit::EditService& edit = Edit::EditService::get();
  // Filled in the order of the list below: 0 is the resume switch, 1 the automatic backup. The
  // write-back after create relies on these positions.
  std::vector<DialogItemListBox*> switches;
  for (const auto& [label, value] :
       {std::pair{L"編集レジューム", edit.EditResume}, {L"自動バックアップ", edit.AutoBackup}}) {
    DialogItemListBox* list = addListBox(label, value != 0 ? 1 : 0);
    list->addItem(L"無効");
    list->addItem(L"有効");
    switches.push_back(list);
  }
  DialogItemInteger* interval = addInteger(L"バックアップの間隔(分)", edit.AutoBackupInterval, 1, 1000);
  DialogItemInteger* backups = addInteger(L"バックアップファイルの最大数", edit.AutoBackupFileMax, 1, 100);
  DialogItemInteger* history = addInteger(L"ファイル履歴の最大数", edit.HistoryFileMax, 1, 100);
  if (!create(0)) return false;
  edit.EditResume = switches[0]->selected;
  edit.AutoBackup = switches[1]->selected;
  edit.AutoBackupInterval = interval->value;
  edit.AutoBackupFileMax = backups->value;
  edit.HistoryFileMax = history->value;
  // Runs after the new maximum is stored, so that the limits are applied with it.
  edit.applyHistoryLimits();
  // Stopped when switched off, else started again from a count of 0 minutes.
  edit.backupHistory.restartTimer();
  return true;
}

bool DislpaySettingDialog::show() {
  Media::Direct3DService* d3d = System::Singleton<Media::Direct3DService>::instance();
  // Without the graphics service the first row is shown, and the choice is dropped on OK.
  DialogItemListBox* mode = addListBox(L"高DPI表示", d3d && d3d->HighDpiMode != 0 ? 1 : 0);
  mode->addItem(L"固定サイズ表示");
  mode->addItem(L"拡大サイズ表示");
  addStatic(L"アプリケーションの再起動後に反映されます");
  if (!create(0)) return false;
  if (d3d) d3d->HighDpiMode = mode->selected;
  Edit::EditService& edit = Edit::EditService::get();
  // Sets the cursor to the frame it already has, so its position does not change; skipped when
  // there is no scene.
  if (edit.currentScene) edit.setCursorFrame(edit.currentScene->cursorFrame);
  return true;
}

// ---- log ----

bool LogSettingDialog::show() {
  System::Log::Logger& logger = System::Singleton<System::Log::Logger>::get();
  std::vector<DialogItemListBox*> levels;
  // The order here decides the indexes used after create: 0 the log window, 1 the log file, 2 the
  // debugger output.
  for (auto [label, level] : {std::pair{L"ログウィンドウの表示対象レベル", logger.ViewLogLevel},
                              std::pair{L"ログファイルの記録対象レベル", logger.FileLogLevel},
                              std::pair{L"OutputDebugStringの出力対象レベル", logger.DebuggerLogLevel}}) {
    DialogItemListBox* list = addListBox(label, level);
    for (const wchar_t* name : kLevels) list->addItem(name);
    levels.push_back(list);
  }
  DialogItemInteger* lines = addInteger(L"ログウィンドウの最大行数", logger.MaxViewLine, 1, 10000);
  DialogItemInteger* files = addInteger(L"ログファイルの最大ファイル数", logger.MaxFileNum, 1, 100);
  // The logger's lock is taken only after the dialog has closed. Held across create, it would
  // stall other threads that log while the page is open.
  if (!create(0)) return false;
  // Other threads read the levels for every line they write, under the logger's mutex.
  const std::lock_guard lock(logger.mutex());
  logger.ViewLogLevel = levels[0]->selected;
  logger.FileLogLevel = levels[1]->selected;
  logger.DebuggerLogLevel = levels[2]->selected;
  logger.MaxViewLine = lines->value;
  logger.MaxFileNum = files->value;
  return true;
}

// ---- grid ----

bool GridDialog::parseGridText(const std::wstring& text, std::vector<int32_t>& list) {
  list.clear();
  // An empty field is a valid empty list. Without this exit the loop would meet an empty piece and
  // refuse it.
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    // Cuts out the piece up to the next comma. For "10,20" the first pass takes "10" and moves
    // start to 3; the second finds no comma, takes "20" and returns true with both numbers. A
    // trailing comma, as in "10,", leaves an empty last piece and is refused.
    const size_t end = text.find(L',', start);
    const std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    int32_t value = 0;
    wchar_t* stop = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    // Parsed wider than the result, so that 3000000000 arrives intact and is refused by the range
    // test instead of being cut down to 32 bits.
    const long long parsed = std::wcstoll(piece.c_str(), &stop, 10);
    // The whole piece (blanks around it aside) must be the number.
    while (stop && *stop == L' ') ++stop;
    if (piece.empty() || stop == piece.c_str() || *stop != 0 || errno == ERANGE || parsed < INT32_MIN ||
        parsed > INT32_MAX) {
      // Numbers already taken are discarded, so a failure gives an empty list and not a part of
      // one: "5,x" leaves nothing.
      list.clear();
      return false;
    }
    value = static_cast<int32_t>(parsed);
    list.push_back(value);
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

bool GridDialog::show() {
  Edit::EditService& edit = Edit::EditService::get();
  // Own reference to the scene: it stays alive while the dialog runs, and the results go to the
  // scene whose values were shown even if the current one changes meanwhile.
  const std::shared_ptr<Edit::Scene> scene = edit.currentScene;
  // With no scene there is nothing to edit; the result is the same false as for Cancel.
  if (!scene) return false;
  DialogItemInteger* gridWidth = addInteger(L"横幅", scene->gridWidth, 8, 10000);
  DialogItemInteger* gridHeight = addInteger(L"縦幅", scene->gridHeight, 8, 10000);
  auto x = std::make_unique<GridListItem>();
  x->label = L"任意X軸";
  x->text = joined(scene->gridX);
  // append takes over the row; the typed pointer it returns gives access to the parsed list later.
  GridListItem* gridX = append(std::move(x));
  auto y = std::make_unique<GridListItem>();
  y->label = L"任意Y軸";
  y->text = joined(scene->gridY);
  GridListItem* gridY = append(std::move(y));
  if (!create(0)) return false;
  // Opened only after OK, so Cancel begins no edit, and held to the end of the function so that
  // the writes below fall inside it.
  Edit::UpdateSection scope = edit.beginEdit();
  scope.updateTimeSetting = true;
  scope.notifyObjectChanged = true;
  scene->gridX = gridX->list;
  scene->gridY = gridY->list;
  scene->gridWidth = gridWidth->value;
  scene->gridHeight = gridHeight->value;
  // The grid is also kept in the settings when that service exists, with the two axis lists as
  // text.
  if (Setting::SettingService* settings = Setting::SettingService::instance()) {
    settings->GridX = joined(gridX->list);
    settings->GridY = joined(gridY->list);
    settings->GridWidth = gridWidth->value;
    settings->GridHeight = gridHeight->value;
  }
  return true;
}

// ---- AVI ----

const std::vector<std::wstring>& AviFileSaveDialog::videoFormats() {
  // The names serve as both the rows and the stored values, so renaming one means that a type
  // stored earlier no longer matches a row.
  static const std::vector<std::wstring> formats{L"RGB24bit", L"RGBA32bit", L"YUY2"};
  return formats;
}

const std::vector<std::wstring>& AviFileSaveDialog::audioFormats() {
  static const std::vector<std::wstring> formats{L"PCM16bit", L"PCM(float)32bit"};
  return formats;
}

bool AviFileSaveDialog::show(Platform::WindowHandle owner, std::wstring& videoType, std::wstring& audioType) {
  DialogItemListBox* video = addListBox(L"Video", 0);
  for (const std::wstring& f : videoFormats()) video->addItem(f);
  // Row 0 is preset above, and a stored type that matches no row leaves it selected.
  video->selectItem(videoType);
  DialogItemListBox* audio = addListBox(L"Audio", 0);
  for (const std::wstring& f : audioFormats()) audio->addItem(f);
  audio->selectItem(audioType);
  if (!create(0, owner)) return false;
  // The rows were added from the same vectors in the same order, so the selected row indexes them
  // directly.
  videoType = videoFormats()[static_cast<size_t>(video->selected)];
  audioType = audioFormats()[static_cast<size_t>(audio->selected)];
  return true;
}

// ---- image files ----

bool JpgFileSaveDialog::show(Platform::WindowHandle owner, int32_t& quality) {
  // Clamped so that the field opens with a value inside its own range: 0 shows as 1 and 150 as
  // 100. The caller's value changes only on OK.
  DialogItemInteger* item = addInteger(L"JPEG品質", std::clamp(quality, 1, 100), 1, 100);
  if (!create(0, owner)) return false;
  quality = item->value;
  return true;
}

bool SequentialFileSaveDialog::show(Platform::WindowHandle owner, int32_t& transparent, int32_t& quality) {
  DialogItemListBox* transparency = addListBox(L"PNG透明色", transparent ? 1 : 0);
  transparency->addItem(L"なし");
  transparency->addItem(L"あり");
  DialogItemInteger* item = addInteger(L"JPEG品質", std::clamp(quality, 1, 100), 1, 100);
  if (!create(0, owner)) return false;
  // Stored as exactly 0 or 1, so another nonzero value passed in comes back as 1 when the row is
  // left alone.
  transparent = transparency->selected != 0 ? 1 : 0;
  quality = item->value;
  return true;
}

// ---- language ----

std::wstring LanguageDialog::chosenLanguage(const std::vector<std::wstring>& list, int32_t index) {
  // Row 0 is "Default" and is stored as an empty name, as is an index outside the list. With three
  // rows, 1 and 2 give their names, while 0 and 3 give the empty one.
  if (index <= 0 || index >= static_cast<int32_t>(list.size())) return {};
  return list[static_cast<size_t>(index)];
}

bool LanguageDialog::show() {
  Translate::TranslateService& translate = Translate::TranslateService::get();
  // One copy of the list both fills the rows and turns the selected row back into a name, so the
  // two cannot drift apart.
  const std::vector<std::wstring> languages = translate.getLanguageList();
  DialogItemListBox* list = addListBox(L"言語", 0);
  for (const std::wstring& name : languages) list->addItem(name);
  // "*" (not chosen yet), an empty setting and a file that is gone leave "Default" selected.
  list->selectItem(translate.Language);
  okMode = 1;
  if (!create(0)) return false;
  // Copied before the overwrite so that a real change can be told from a confirmed old choice.
  // Going from "*" to "Default" counts as a change, because the stored text becomes empty.
  const std::wstring before = translate.Language;
  translate.Language = chosenLanguage(languages, list->selected);
  if (translate.Language != before) translate.noteLanguageChanged();
  // Loads the tables again and builds the menus and texts on the screen in the new language.
  translate.retranslateMenus();
  return true;
}

// ---- general ----

bool GeneralSettingDialog::show() {
  Edit::EditService& edit = Edit::EditService::get();
  Setting::SettingService& settings = Setting::SettingService::get();
  // Adds a list whose row number is the stored setting, so the texts must stay in the order of the
  // values 0, 1 and so on.
  const auto choice = [this](const wchar_t* label, int32_t value, std::initializer_list<const wchar_t*> texts) {
    DialogItemListBox* list = addListBox(label, value);
    for (const wchar_t* text : texts) list->addItem(text);
    return list;
  };
  DialogItemListBox* selectRange = choice(L"フレーム移動時の範囲選択", edit.MoveFrameSelectRangeMode,
                                          {L"しない", L"Shiftキーを押しながらフレーム移動した時"});
  DialogItemListBox* enterSubmit =
      choice(L"ダイアログをEnterキーで決定", settings.EnableEnterSubmit, {L"決定ボタンが無い時のみ", L"する"});
  DialogItemListBox* altClick =
      choice(L"Alt+左クリックドラックで右クリックドラック操作", edit.AltLeftClickToRightClick, {L"しない", L"する"});
  DialogItemInteger* scrollRatio = addInteger(L"ドラッグ時の自動スクロール速度", settings.DragAutoScrollRatio, 5, 500);
  addSeparator();
  DialogItemInteger* moveDelta = addInteger(L"メディア移動量(ショートカットキー)", edit.MediaMoveDelta, 1, 1000);
  DialogItemInteger* zoomDelta = addInteger(L"メディア拡大量(ショートカットキー)", edit.MediaZoomDelta, 1, 1000);
  DialogItemInteger* rotateDelta = addInteger(L"メディア回転量(ショートカットキー)", edit.MediaRotateDelta, 1, 1000);
  addSeparator();
  // The custom moves are edited and stored as text, which keeps the difference between seconds and
  // frames: "5f" stays "5f" and is not turned into a number here.
  DialogItemMoveFrameText* customA = addMoveFrameText(L"カスタムフレーム移動A", edit.CustomMoveFrameA);
  DialogItemMoveFrameText* customB = addMoveFrameText(L"カスタムフレーム移動B", edit.CustomMoveFrameB);
  DialogItemMoveFrameText* customC = addMoveFrameText(L"カスタムフレーム移動C", edit.CustomMoveFrameC);
  DialogItemMoveFrameText* customD = addMoveFrameText(L"カスタムフレーム移動D", edit.CustomMoveFrameD);
  addStatic(L"移動量は秒数もしくはフレーム数(\"5f\")で指定出来ます");
  if (!create(0)) return false;
  // The values go to two owners, the edit service and the setting service, so a new row must be
  // written back to the one it was read from.
  edit.MoveFrameSelectRangeMode = selectRange->selected;
  settings.EnableEnterSubmit = enterSubmit->selected;
  edit.AltLeftClickToRightClick = altClick->selected;
  settings.DragAutoScrollRatio = scrollRatio->value;
  edit.MediaMoveDelta = moveDelta->value;
  edit.MediaZoomDelta = zoomDelta->value;
  edit.MediaRotateDelta = rotateDelta->value;
  edit.CustomMoveFrameA = customA->text;
  edit.CustomMoveFrameB = customB->text;
  edit.CustomMoveFrameC = customC->text;
  edit.CustomMoveFrameD = customD->text;
  return true;
}

// ---- file output ----

std::vector<std::wstring> OutputFileSettingDialog::colorSpaceNames() {
  // The names follow the order of the conversion table's entries, which fixes the row order on the
  // output page.
  std::vector<std::wstring> names;
  for (const Media::YUVformat::Entry& entry : Media::YUVformat::rgbToYuv().entries) names.push_back(entry.name);
  return names;
}

int32_t OutputFileSettingDialog::findColorSpaceIndex(const std::vector<std::wstring>& names, const std::wstring& name) {
  // The result is a row number, one above the position in names because row 0 is the automatic
  // choice. With names A and B, B gives 2. An empty or unknown name falls back to 0.
  if (name.empty()) return 0;
  const auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? 0 : static_cast<int32_t>(it - names.begin()) + 1;
}

std::wstring OutputFileSettingDialog::colorSpaceName(const std::vector<std::wstring>& names, int32_t index) {
  // The reverse of findColorSpaceIndex: row 2 reads names[1]. The last valid row equals the size
  // of names, hence the test with > where chosenLanguage uses >=.
  if (index <= 0 || index > static_cast<int32_t>(names.size())) return {};
  return names[static_cast<size_t>(index - 1)];
}

bool OutputFileSettingDialog::show() {
  Edit::EditService& edit = Edit::EditService::get();
  Media::Direct3DService* d3d = System::Singleton<Media::Direct3DService>::instance();
  const std::vector<std::wstring> names = colorSpaceNames();

  auto file = std::make_unique<DialogItemFile>();
  file->label = L"ファイル出力完了時のサウンド";
  file->buttonText = L"ファイル";
  file->text = edit.OutputCompleteSoundFile;
  file->required = false;
  DialogItemFile* sound = append(std::move(file));
  // The browse button's record: no button of its own, its id given to the file row's button.
  sound->buttonId = kFirstButtonId + static_cast<int32_t>(buttons.size());
  // The id above was computed from the size before this push, so it equals the first id plus this
  // record's own index. Pushing first would put it one too high.
  buttons.push_back({nullptr, [sound] {
                       // Starts from the text typed so far when the edit control exists. If the
                       // picker is cancelled, the row keeps what it had.
                       std::wstring path = sound->edit() ? sound->edit()->text : sound->text;
                       if (!selectOpenFile(path, L"WavFile (*.wav)\0*.wav\0")) return;
                       sound->text = path;
                       sound->update();
                     }});
  addMargin(2);
  // The list is filled after the selection is given: the automatic row first, then the names,
  // which matches the shift by one in findColorSpaceIndex.
  DialogItemListBox* space = addListBox(L"YUV色空間", findColorSpaceIndex(names, d3d ? d3d->OutputYUVColorSpace : L""));
  space->addItem(L"自動");
  for (const std::wstring& name : names) space->addItem(name);
  DialogItemListBox* range = addListBox(L"YUVレンジ", d3d && d3d->OutputYUVColorRange != 0 ? 1 : 0);
  range->addItem(L"Limited");
  range->addItem(L"Full");
  addStatic(L"ファイル出力時にYUVが利用される場合の設定です");
  if (!create(0)) return false;
  // The sound belongs to the edit service and is stored in either case; the two YUV choices need
  // the graphics service and are dropped without it.
  edit.OutputCompleteSoundFile = sound->text;
  if (d3d) {
    d3d->OutputYUVColorSpace = colorSpaceName(names, space->selected);
    d3d->OutputYUVColorRange = range->selected;
  }
  return true;
}

}  // namespace Dialog
