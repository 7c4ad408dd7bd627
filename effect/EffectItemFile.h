#pragma once

#include "effect/EffectItem.h"

namespace Effect {

// A file path (code 9). Paths are kept with their path variables expanded.
class EffectItemFile : public EffectItem {
 public:
  // filter: the file dialog's filter list of the control (pairs of NUL-terminated texts).
  EffectItemFile(EffectItemList& owner, std::wstring label, std::wstring defaultPath, const wchar_t* filter);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;
  const wchar_t* getFilePath() const override;
  void setFilePath(const std::wstring& path) override;

  const wchar_t* filter;
  std::wstring path;
  std::wstring emptyText;  // what the row shows while the path is empty; none: the usual text
};

// A folder path (code 23).
class EffectItemFolder : public EffectItem {
 public:
  EffectItemFolder(EffectItemList& owner, std::wstring label, std::wstring defaultPath);

  void copyValue(const EffectItem& other) override;
  bool equals(const EffectItem& other) const override;
  std::unique_ptr<EffectItem> clone() const override;
  std::string toString() const override;
  void fromString(const std::string& text) override;
  std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory) override;

  std::wstring path;
  std::wstring emptyText;  // what the row shows while the path is empty; none: the usual text
};

}  // namespace Effect
