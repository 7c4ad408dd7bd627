/*
 * Pulls frames from an OutputFrameSource and writes them as PNG or JPEG files. Two functions save
 * just the frame at the source's start; the class saves the range as numbered files. There
 * prepareFileNames must return true before save runs, because it sets the kind, prefix, digit
 * count and extension that save and getFileName build on. A frame the source cannot deliver makes
 * each of these saves return false.
 */
#include "plugin/ImageFileSave.h"

#include <cwctype>

#include "foundation/File.h"
#include "foundation/FileName.h"
#include "foundation/MessageBox.h"
#include "graphics/ImageBuffer.h"
#include "graphics/ImageService.h"

namespace Plugin {
namespace {

// A source without the callback counts as not aborted.
bool aborted(const OutputFrameSource& source) { return source.isAborted && source.isAborted(); }

void writePng(const Media::ImageBuffer& image, const std::wstring& path, bool transparent) {
  Media::ImageService::get().saveToFile(
      path, image.data(), image.width, static_cast<uint32_t>(image.height), static_cast<uint32_t>(image.pitch),
      transparent ? Media::ImageService::PixelFormat::PBGRA32 : Media::ImageService::PixelFormat::BGR32,
      Media::ImageService::ContainerFormat::Png);
}

}  // namespace

// The flag must be the one later given to writePng, so that the requested frame format and the
// encoder's pixel format agree.
int32_t pngFrameFormat(bool transparent) { return transparent ? 87 : 88; }

bool savePngFrame(const OutputFrameSource& source, const std::wstring& path, bool transparent) {
  const auto image = source.getVideoFrame ? source.getVideoFrame(source.start, pngFrameFormat(transparent)) : nullptr;
  if (!image) return false;
  writePng(*image, path, transparent);
  return true;
}

bool saveJpegFrame(const OutputFrameSource& source, const std::wstring& path, int32_t quality) {
  const auto image = source.getVideoFrame ? source.getVideoFrame(source.start, 88) : nullptr;
  if (!image) return false;
  image->saveJpegFile(path, quality);
  return true;
}

SequentialFileSaveFile::SequentialFileSaveFile(std::wstring chosenName, OutputFrameSource source, bool transparent,
                                               int32_t quality)
    : chosenName_(std::move(chosenName)), source_(std::move(source)), transparent_(transparent), quality_(quality) {}

bool SequentialFileSaveFile::prepareFileNames() {
  std::wstring name = chosenName_;
  System::FileName::expandVariable(name);
  const size_t slash = name.find_last_of(L"/\\");
  const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  const size_t dot = name.rfind(L'.');
  // A dot counts only within the last path component: "a.b/shot" has no extension and ends in the
  // warning below.
  const bool hasDot = dot != std::wstring::npos && dot >= nameStart;
  extension_ = hasDot ? name.substr(dot + 1) : std::wstring();
  std::wstring lower = extension_;
  // Only the comparison uses lower case; extension_ keeps the typed spelling for the file names.
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  if (lower == L"png") {
    kind_ = Kind::Png;
  } else if (lower == L"jpg") {
    kind_ = Kind::Jpeg;
  } else {
    Dialog::showWarning(L"対応していないファイル拡張子です");
    return false;
  }
  // One digit more than the frame count's tens exponent; an empty range still numbers with one.
  digits_ = 1;
  // 99 frames give two digits and 100 give three, numbered 000 to 099.
  for (int32_t count = source_.frameCount; count >= 10; count /= 10) ++digits_;
  prefix_ = name.substr(0, hasDot ? dot : name.size());

  // The first existing file settles the question for the whole sequence, so the user is asked at
  // most once.
  for (int32_t k = 0; k < source_.frameCount && !aborted(source_); ++k) {
    if (System::File::exists(getFileName(k)))
      return Dialog::showConfirm(L"同名のファイルが存在しています\n上書きしますか？", false);
  }
  return true;
}

std::wstring SequentialFileSaveFile::getFileName(int32_t k) const {
  // With three digits, k = 7 becomes "007"; a longer number is kept whole.
  std::wstring number = std::to_wstring(k);
  if (number.size() < static_cast<size_t>(digits_))
    number.insert(0, static_cast<size_t>(digits_) - number.size(), L'0');
  return prefix_ + number + L"." + extension_;
}

bool SequentialFileSaveFile::save() {
  const int32_t format = kind_ == Kind::Png ? pngFrameFormat(transparent_) : 88;
  // File numbers start at 0 whatever the range: with start 30, frame 30 goes to number 0. An abort
  // ends the loop and still returns true, and files already written stay.
  for (int32_t k = 0; k < source_.frameCount && !aborted(source_); ++k) {
    if (source_.setProgress) source_.setProgress(k, source_.frameCount);
    const std::wstring path = getFileName(k);
    const auto image = source_.getVideoFrame ? source_.getVideoFrame(source_.start + k, format) : nullptr;
    if (!image) return false;
    if (kind_ == Kind::Png) {
      writePng(*image, path, transparent_);
    } else {
      image->saveJpegFile(path, quality_);
    }
  }
  return true;
}

}  // namespace Plugin
