#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Config.h"
#include "plugin/AviFileSave.h"
#include "plugin/OutputPlugin.h"

namespace Plugin {

// The built-in writers, registered in this order. Each keeps its own keys in its "Output." section
// beside "order". UI thread only; their output objects run on the output worker.

// "AVIファイル出力": the range as an uncompressed AVI file with the chosen picture and sound layouts.
class AviFileSave final : public OutputPlugin {
 public:
  AviFileSave();
  ~AviFileSave() override;
  using OutputPlugin::createOutputFile;
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) override;
  void showSetting(void* owner) override;
  std::wstring getSettingText() const override;

  std::wstring videoType = L"RGB24bit";
  std::wstring audioType = L"PCM16bit";
  // Where a RIFF chunk ends and an "AVIX" part begins.
  int64_t riffLimit = AviFileSaveFile::kRiffLimit;
  // The read-ahead count of its outputs: rendering the next frames overlaps writing this one (at
  // 1080p the read-back alone takes about as long as the writing).
  int32_t readAhead = 4;

 private:
  System::Config::String videoParameter_;
  System::Config::String audioParameter_;
};

// "PNGファイル出力": the cursor frame as a PNG file, with or without its transparency.
class PngFileSave final : public OutputPlugin {
 public:
  PngFileSave();
  ~PngFileSave() override;
  using OutputPlugin::createOutputFile;
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) override;
  void showSetting(void* owner) override;
  std::wstring getSettingText() const override;

  int32_t transparent = 1;

 private:
  System::Config::Int transparentParameter_;
};

// "JPEGファイル出力": the cursor frame as a JPEG file of the chosen quality.
class JpgFileSave final : public OutputPlugin {
 public:
  JpgFileSave();
  ~JpgFileSave() override;
  using OutputPlugin::createOutputFile;
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) override;
  void showSetting(void* owner) override;
  std::wstring getSettingText() const override;

  int32_t quality = 90;

 private:
  System::Config::Int qualityParameter_;
};

// "連番ファイル出力": every frame of the range as a numbered PNG or JPEG file.
class SequentialFileSave final : public OutputPlugin {
 public:
  SequentialFileSave();
  ~SequentialFileSave() override;
  // Asks again while the chosen name is refused (its extension, or the overwrite question).
  std::shared_ptr<OutputFile> createOutputFile() override;
  // The output for a chosen name; empty when prepareFileNames refuses it.
  std::shared_ptr<OutputFile> createOutputFile(const std::wstring& path) override;
  void showSetting(void* owner) override;
  std::wstring getSettingText() const override;

  int32_t transparent = 1;
  int32_t quality = 90;

 private:
  System::Config::Int transparentParameter_;
  System::Config::Int qualityParameter_;
  std::wstring lastName_;
};

}  // namespace Plugin
