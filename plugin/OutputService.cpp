/*
 * Runs one file output at a time, from the choice of a writer to the closing message. outputFile
 * gets an output object from the writer, stores it in current_, queues runOutput on the worker and
 * locks the interface. The worker saves and posts the end event, whose handler outputFileEnd waits
 * for the remaining work, unlocks the interface, reports the result and clears current_. Aborting
 * only sets a flag on the output, and the run then ends by the same path. At shutdown stopThreads
 * does this without waiting for the event.
 */
#include "plugin/OutputService.h"

#include <cstring>
#include <limits>

#include "foundation/Application.h"
#include "foundation/EventService.h"
#include "foundation/Exception.h"
#include "foundation/FileName.h"
#include "foundation/Log.h"
#include "foundation/MessageBox.h"
#include "foundation/TranslateService.h"
#include "graphics/AudioBuffer.h"
#include "graphics/XAudio2Service.h"
#include "platform/window/Menu.h"
#include "platform/window/Window.h"
#include "plugin/ExternalOutputPlugin.h"
#include "plugin/ModuleService.h"
#include "plugin/OutputWriters.h"
#include "plugin/WaveFileReader.h"
#include "project/EditService.h"
#include "project/Scene.h"
#include "render/CacheService.h"
#include "render/RenderService.h"

namespace Plugin {

namespace {

constexpr char kEndPlace[] = "Plugin::OutputService::outputFileEnd";
constexpr int32_t kMenuBarEntries = 5;
constexpr uint32_t kAbortItem = 1;

std::wstring translated(Translate::TranslateService::Table table, const wchar_t* text) {
  if (!Translate::TranslateService::isActive()) return text;
  return Translate::TranslateService::get().translateText(table, text);
}

}  // namespace

// The order of these calls sets each writer's position and default order: the built-in ones come
// first, then the files found by the scan. The end handler captures this, so the destructor has to
// remove it.
OutputService::OutputService() {
  registerPlugin<AviFileSave>();
  registerPlugin<PngFileSave>();
  registerPlugin<JpgFileSave>();
  registerPlugin<SequentialFileSave>();
  if (ModuleService* modules = ModuleService::instance()) {
    modules->scanPluginFolder(L"%Plugin%", L"kno2", [this](const std::wstring& path) { registerPlugin(path); });
  }
  if (Event::EventService* events = Event::EventService::instance()) {
    events->setCommandHandler(Event::EventCommandType::OutputFileEnd, [this](intptr_t) { outputFileEnd(); });
  }
}

OutputService::~OutputService() {
  if (Event::EventService* events = Event::EventService::instance()) {
    events->setCommandHandler(Event::EventCommandType::OutputFileEnd, nullptr);
  }
  // An exception leaving a destructor would terminate the program, so a failed stop is only
  // logged.
  try {
    stopThreads();
  } catch (const std::exception& e) {
    System::Log::error("Plugin::OutputService::~OutputService", "%s", e.what());
  }
}

void OutputService::stopThreads() {
  abortAndWait();
  // The worker ends before the caches because its task pulls frames and sound through them.
  worker_.stop();
  videoCache_.stop();
  audioCache_.stop();
}

// The writer enters the list before its settings load and is taken out again if loading throws.
// The index counts up even then, so the next writer gets a new default order although it takes the
// free position.
std::shared_ptr<OutputPlugin> OutputService::registerPlugin(std::shared_ptr<OutputPlugin> writer) {
  if (!writer) return nullptr;
  try {
    System::Log::info("Plugin::OutputService::registerPlugin", L"register output plugin [%ls]", writer->name.c_str());
    writers_.push_back(writer);
    writer->initializeSetting(registrationCount_++);
    return writer;
  } catch (const std::exception& e) {
    // The comparison tells a failed load from a failed push_back, after which the last entry is
    // some other writer.
    if (!writers_.empty() && writers_.back() == writer) writers_.pop_back();
    // typeid through a reference to a polymorphic class yields the concrete writer's class, which
    // the message then names.
    const OutputPlugin& held = *writer;
    Dialog::showError("failed to register output plugin. [%s]\n\n%s", className(typeid(held)).c_str(), e.what());
    return nullptr;
  }
}

std::shared_ptr<OutputPlugin> OutputService::registerPlugin(const std::wstring& path) {
  return registerPlugin<ExternalOutputPlugin>(path);
}

std::shared_ptr<OutputPlugin> OutputService::registerPlugin(const OUTPUT_PLUGIN_TABLE* table) {
  return registerPlugin<ExternalOutputPlugin>(table);
}

std::vector<std::wstring> OutputService::getPluginNames() const {
  std::vector<std::wstring> names;
  names.reserve(writers_.size());
  for (const auto& writer : writers_) names.push_back(writer->name);
  return names;
}

std::vector<OutputService::PluginInfo> OutputService::getPluginInfoList() const {
  std::vector<PluginInfo> list;
  for (const auto& writer : writers_) {
    if (writer->information.empty()) continue;
    list.push_back({writer->name, writer->information, L"出力プラグイン", L"", 7});
  }
  return list;
}

void OutputService::outputFile(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= writers_.size()) {
    throw System::makeException("Plugin::OutputService::outputFile", "not found output plugin.");
  }
  // A running output makes this a silent no-op, checked before the picker opens; a bad index
  // throws even then.
  if (current_) return;
  std::shared_ptr<OutputFile> output = writers_[static_cast<size_t>(index)]->createOutputFile();
  if (!output) return;
  if (Edit::EditService* edit = Edit::EditService::instance(); edit && edit->currentScene) {
    // The scene remembers the path, and getDefaultFileName starts the next picker from it.
    // Variables are expanded in the scene's copy, not in the output's own name.
    edit->currentScene->outputFile = output->fileName;
    System::FileName::expandVariable(edit->currentScene->outputFile);
  }
  System::Log::info("Plugin::OutputService::outputFile", L"export file start : %ls", output->fileName.c_str());
  // Published before the task is queued: the task may end (and its end be handled) at once.
  current_ = output;
  setRunning(true);
  output->startTick = monotonicTickCount();
  // The task captures its own reference, so the output object outlives a reset of current_ for as
  // long as the task needs it.
  worker_.pushTask(0, [this, output] { runOutput(output); });
  setOutputMode(false, [this](Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return hookOutputMessage(window, message, wParam, lParam);
  });
  output->showProgress();
  progressTimer_.set(500, [this] {
    if (current_) current_->showProgress();
  });
}

void OutputService::setRunning(bool running) {
  // The release store pairs with the acquire load in isOutputRunning, which other threads may
  // call.
  running_.store(running, std::memory_order_release);
  // The waveform cache's builds wait while an output has the render workers.
  if (Cache::CacheService* cache = Cache::CacheService::instance()) cache->waveform.setOutputRunning(running);
}

// Both a false result and an exception set the failure flag before the end event is posted. The
// event has to follow in either case: without it current_ would stay set, the interface locked and
// further outputs refused.
void OutputService::runOutput(const std::shared_ptr<OutputFile>& output) {
  try {
    if (!output->save()) output->failed.store(true, std::memory_order_relaxed);
  } catch (const std::exception& e) {
    output->failed.store(true, std::memory_order_relaxed);
    Dialog::postException(e);
  }
  Event::HandOffQueue::instance().post(Event::EventCommandType::OutputFileEnd, 0);
}

void OutputService::waitForOutputTasks() {
  // The output task is awaited first because it is what requests frames. The caches are emptied
  // last: their keys are frame numbers, so an entry left behind could answer for the same number
  // in the next output.
  worker_.waitTasks();
  if (Render::RenderService* render = Render::RenderService::instance()) {
    render->videoWorker.renderThread().waitTasks();
    render->audioWorker.renderThread().waitTasks();
  }
  videoCache_.clear();
  audioCache_.clear();
}

void OutputService::outputFileEnd() {
  // abortAndWait calls this directly while the task still posts its event; that event then finds
  // current_ empty and returns here.
  if (!current_) return;
  waitForOutputTasks();
  // Stopping the timer before clearing the footer keeps a later tick from putting the progress
  // text back.
  progressTimer_.clear();
  if (hooks.setProgress) hooks.setProgress(L"", nullptr, 0);
  setOutputMode(true, {});
  // finishOutput reads *current_, so it has to run before the reset. The running state falls last,
  // after the result has been reported.
  finishOutput();
  current_.reset();
  setRunning(false);
}

void OutputService::finishOutput() {
  const OutputFile& output = *current_;
  // An abort takes precedence over a failure: an output that stopped early because of the flag is
  // logged as cancelled even if it also counts as failed.
  if (output.abortFlag.load(std::memory_order_relaxed)) {
    System::Log::info(kEndPlace, "export file cancel");
    return;
  }
  if (output.failed.load(std::memory_order_relaxed)) {
    if (const std::string frames = output.pluginErrorFrames(); !frames.empty()) {
      System::Log::error(kEndPlace, "frames a plug-in failed to render: %s", frames.c_str());
    }
    System::Log::error(kEndPlace, "export file failed");
    return;
  }
  if (output.notify) {
    if (hooks.showTrayNotification) {
      // The notification and the sound are guarded separately, so a failure of one doesn't
      // suppress the other. An exception escaping here would also skip the reset of current_ in
      // outputFileEnd.
      try {
        hooks.showTrayNotification(
            translated(Translate::TranslateService::Table::Message, L"ファイル出力が完了しました"));
      } catch (const std::exception& e) {
        System::Log::error(kEndPlace, "%s", e.what());
      }
    }
    try {
      playCompleteSound();
    } catch (const std::exception& e) {
      System::Log::error(kEndPlace, "%s", e.what());
    }
  }
  System::Log::info(kEndPlace, "export file complete");
}

void OutputService::playCompleteSound() {
  const Edit::EditService* edit = Edit::EditService::instance();
  if (edit && !edit->OutputCompleteSoundFile.empty()) playSoundFile(edit->OutputCompleteSoundFile);
}

void OutputService::playSoundFile(std::wstring path) {
  System::FileName::expandVariable(path);
  std::vector<float> samples;
  uint32_t sampleRate = 0;
  try {
    WaveFileReader::WavFileInput input;
    if (!input.open(path) || input.sampleRate == 0) throw System::makeException(kEndPlace, "PlaySound");
    sampleRate = input.sampleRate;
    // The player takes the sound as one buffer of interleaved float pairs whose byte count is 32
    // bits: a longer sound is refused whole, before any of it is read.
    constexpr auto kMostSamples = static_cast<int64_t>(std::numeric_limits<uint32_t>::max() / (2 * sizeof(float)));
    // The limit is 4294967295 / 8 = 536870911 samples, or 4294967288 bytes, which still fits in 32
    // bits.
    if (input.sampleCount > kMostSamples) {
      throw System::makeFormatException(kEndPlace, "sound too long to play.", L"%ls: %lld samples, at most %lld",
                                        path.c_str(), static_cast<long long>(input.sampleCount),
                                        static_cast<long long>(kMostSamples));
    }
    const auto total = static_cast<size_t>(input.sampleCount);
    samples.reserve(total * 2);
    // The vector holds two floats per sample, hence total * 2. A missing or empty block ends the
    // loop early, and what was read until then is played. The inner test cuts the last block: with
    // 1000 samples in blocks of 735, the second adds 265.
    for (int32_t block = 0; samples.size() < total * 2; ++block) {
      const auto sound = input.readAudio(block);
      if (!sound || sound->samples == 0) break;
      const float* left = sound->getChannel(0);
      const float* right = sound->getChannel(1);
      for (uint32_t i = 0; i < sound->samples && samples.size() < total * 2; ++i) {
        samples.push_back(left[i]);
        samples.push_back(right[i]);
      }
    }
  } catch (const std::exception& e) {
    // Errors from opening and reading, including the length refusal above, leave as "PlaySound"
    // with the cause as detail.
    throw System::makeException(kEndPlace, "PlaySound", e.what());
  }
  // A hook replaces the program's sound output entirely and takes over the samples.
  if (hooks.playSound) {
    hooks.playSound(std::move(samples), sampleRate);
    return;
  }
  Media::XAudio2Service* audio = Media::XAudio2Service::instance();
  if (!audio) throw System::makeException(kEndPlace, "PlaySound");
  auto buffer = std::make_unique<System::AlignedBuffer>();
  // At most two floats for each of kMostSamples samples: the count fits.
  const auto bytes = static_cast<uint32_t>(uint64_t{samples.size()} * sizeof(float));
  buffer->allocMemory(bytes);
  buffer->setSize(bytes);
  std::memcpy(buffer->data(), samples.data(), bytes);
  audio->createPlayer(sampleRate);
  audio->submitBuffer(std::move(buffer));
  audio->play();
}

void OutputService::abortAndWait() {
  if (!current_) return;
  // The flag is set first because outputFileEnd waits for the task; without it the wait could last
  // for the rest of the output.
  current_->abortFlag.store(true, std::memory_order_relaxed);
  outputFileEnd();
}

void OutputService::setOutputMode(bool enabled, System::Application::InputHook hook) {
  // The hook is replaced even when the input state already matches; in that case the menu bar is
  // left alone.
  System::Application::setInputHook(std::move(hook));
  if (enabled == System::Application::inputEnabled()) return;
  System::Application::setInputEnabled(enabled);
  const Platform::WindowHandle window = hooks.mainWindow ? hooks.mainWindow() : nullptr;
  if (Platform::MenuHandle bar = window ? Platform::getWindowMenu(window) : nullptr) {
    // A bar with fewer entries limits the loop: with 3 entries, only positions 0 to 2 are
    // switched.
    const int32_t entries = std::min(kMenuBarEntries, Platform::getMenuItemCount(bar));
    for (int32_t i = 0; i < entries; ++i) {
      if (!Platform::enableMenuItemByPosition(bar, i, enabled)) {
        System::Log::warn("Plugin::OutputService::setOutputMode", "menu entry %d not switched", i);
      }
    }
  }
}

// Every path returns false, so the message is never reported as taken. Once an abort has been
// requested, the right button opens no menu.
bool OutputService::hookOutputMessage(Platform::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == Platform::Message::Close ||
      (message == Platform::Message::KeyDown && wParam == Platform::VirtualKey::Escape)) {
    confirmAbort();
  } else if (message == Platform::Message::RButtonUp && current_ &&
             !current_->abortFlag.load(std::memory_order_relaxed)) {
    Platform::MenuHandle menu = Platform::createPopupMenu();
    if (menu) {
      Platform::appendMenuItem(menu, kAbortItem,
                               translated(Translate::TranslateService::Table::Menu, L"ファイル出力を中断"), 0);
      const uint32_t chosen = trackPopupMenu(menu, Platform::getCursorPos());
      Platform::destroyMenu(menu);
      // The popup runs a message loop, during which the output may end; confirmAbort therefore
      // tests current_ again.
      if (chosen == kAbortItem) confirmAbort();
    }
  }
  return false;
}

uint32_t OutputService::trackPopupMenu(Platform::MenuHandle menu, Platform::Point screen) const {
  return hooks.trackPopupMenu ? hooks.trackPopupMenu(menu, screen) : Platform::trackPopupMenu(menu, screen);
}

void OutputService::confirmAbort() {
  // One question at a time: the box spins the loop, where Escape or a close request may come again.
  if (!current_ || current_->abortFlag.load(std::memory_order_relaxed) || asking_) return;
  // The output can end while the question is open. The local reference keeps the object alive and
  // ties the answer to the output that was asked about.
  const std::shared_ptr<OutputFile> output = current_;
  asking_ = true;
  bool abort = false;
  try {
    abort = Dialog::showConfirm(L"ファイル出力を中断しますか？");
  } catch (...) {
    // Without this reset an exception from the dialog would leave asking_ set and block every
    // later question.
    asking_ = false;
    throw;
  }
  asking_ = false;
  if (abort) output->abortFlag.store(true, std::memory_order_relaxed);
}

}  // namespace Plugin
