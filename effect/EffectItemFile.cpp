/*
 * Stores a file or folder path and passes it through variable expansion on the ways in: the
 * constructor, fromString and, for files, setFilePath. Copying and comparing can therefore use the
 * path as it stands. Text is narrow outside and wide inside, converted in toString and fromString.
 */
#include "effect/EffectItemFile.h"

#include "effect/EffectItemControlFactory.h"
#include "foundation/FileName.h"
#include "foundation/Text.h"

namespace Effect {

namespace {
// Takes the path by value because expandVariable edits its argument in place; the caller's string
// stays unchanged.
std::wstring expanded(std::wstring path) {
  System::FileName::expandVariable(path);
  return path;
}
}  // namespace

// The filter is kept as a pointer, not copied, so its text must outlive the item and its clones.
EffectItemFile::EffectItemFile(EffectItemList& owner, std::wstring label, std::wstring defaultPath,
                               const wchar_t* filter)
    : EffectItem(owner, 9, std::move(label)), filter(filter), path(expanded(std::move(defaultPath))) {}

// Moves the path alone; filter and emptyText belong to the row and are carried over by clone, not
// here.
void EffectItemFile::copyValue(const EffectItem& other) { path = other.to<EffectItemFile>().path; }

bool EffectItemFile::equals(const EffectItem& other) const { return path == other.to<EffectItemFile>().path; }

std::unique_ptr<EffectItem> EffectItemFile::clone() const { return std::make_unique<EffectItemFile>(*this); }

// Writes the expanded path, so a variable given on input does not reappear in the stored text.
std::string EffectItemFile::toString() const { return System::toNarrow(path); }

void EffectItemFile::fromString(const std::string& text) { path = expanded(System::toWide(text)); }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFile::createControl(EffectItemControlFactory& factory) {
  return factory.createFileControl(*this);
}

// Points into path's own buffer: an empty path gives an empty text, not null, and the pointer must
// not be kept across a change of path.
const wchar_t* EffectItemFile::getFilePath() const { return path.c_str(); }

void EffectItemFile::setFilePath(const std::wstring& newPath) { path = expanded(newPath); }

// A folder leaves getFilePath and setFilePath at the base versions, so the first returns null and
// the second throws; code that handles folders has to use path itself.
EffectItemFolder::EffectItemFolder(EffectItemList& owner, std::wstring label, std::wstring defaultPath)
    : EffectItem(owner, 23, std::move(label)), path(expanded(std::move(defaultPath))) {}

void EffectItemFolder::copyValue(const EffectItem& other) { path = other.to<EffectItemFolder>().path; }

bool EffectItemFolder::equals(const EffectItem& other) const { return path == other.to<EffectItemFolder>().path; }

std::unique_ptr<EffectItem> EffectItemFolder::clone() const { return std::make_unique<EffectItemFolder>(*this); }

std::string EffectItemFolder::toString() const { return System::toNarrow(path); }

void EffectItemFolder::fromString(const std::string& text) { path = expanded(System::toWide(text)); }

std::shared_ptr<Component::EffectItemBaseControl> EffectItemFolder::createControl(EffectItemControlFactory& factory) {
  return factory.createFolderControl(*this);
}

}  // namespace Effect
