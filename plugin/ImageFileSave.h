#pragma once

#include <cstdint>
#include <string>

#include "plugin/AviFileSave.h"

namespace Plugin {

// The PNG frame format: 87 (premultiplied BGRA, kept as alpha) with transparency, else 88 (BGRX).
int32_t pngFrameFormat(bool transparent);

// Writes the frame at the source's start as a PNG file; false when the render delivered none.
// Encoding and file errors are exceptions (a partly written file is removed).
bool savePngFrame(const OutputFrameSource& source, const std::wstring& path, bool transparent);
// The same as a JPEG file of the given quality (1 to 100).
bool saveJpegFrame(const OutputFrameSource& source, const std::wstring& path, int32_t quality);

// Every frame of the source's range as a numbered PNG or JPEG file beside the chosen name: shot.png
// over 250 frames gives shot000.png to shot249.png, numbered from 0 within the range.
class SequentialFileSaveFile {
 public:
  enum class Kind { Png = 1, Jpeg = 2 };

  SequentialFileSaveFile(std::wstring chosenName, OutputFrameSource source, bool transparent, int32_t quality);

  // Picks the kind from the extension ("png" or "jpg" in any case) and the numbering from the frame
  // count, then asks once before overwriting the first file that exists. False when the extension is
  // another (after saying so) or the overwrite is declined.
  bool prepareFileNames();
  // The file of the index k within the range.
  std::wstring getFileName(int32_t k) const;
  // True when every file was written, false when a frame was not delivered (the files before it stay).
  bool save();

  Kind kind() const { return kind_; }

 private:
  std::wstring chosenName_;
  OutputFrameSource source_;
  bool transparent_;
  int32_t quality_;
  std::wstring prefix_;
  std::wstring extension_;
  int32_t digits_ = 1;
  Kind kind_ = Kind::Png;
};

}  // namespace Plugin
