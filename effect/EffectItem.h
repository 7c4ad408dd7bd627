#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Component {
class EffectItemBaseControl;
}

namespace Effect {

class EffectItem;
class EffectItemControlFactory;
class EffectItemNumber;

// The list of item pointers an effect keeps in display order; each item appends itself.
using EffectItemList = std::vector<EffectItem*>;

// What the object's section-point commands sample for each number item at a frame.
struct ValueMapEntry {
  double value = 0;
  int32_t section = -1;  // the section a speed-timed movement has reached, or -1
};
using ValueMap = std::unordered_map<const EffectItemNumber*, ValueMapEntry>;

// One parameter of an effect: a value of one kind, its one-line text form for the project, scene,
// alias and default-effect files, copy and comparison for the undo records, and the control that
// edits it in the settings panel.
// Threads: values change on the UI thread inside the edit scope (or while a file loads); the render
// workers read them under the model's shared lock. Items hold no lock.
class EffectItem {
 public:
  // Stores the code and the label and appends the item to the owner's list.
  EffectItem(EffectItemList& owner, uint8_t type, std::wstring label);
  virtual ~EffectItem() = default;
  EffectItem& operator=(const EffectItem&) = delete;

  // The value part only (never the type, the label or the three flags).
  virtual void copyValue(const EffectItem& other) = 0;
  virtual bool equals(const EffectItem& other) const = 0;
  // A copy with the same type, label, flags and value, owned by no effect.
  virtual std::unique_ptr<EffectItem> clone() const = 0;
  virtual std::string toString() const = 0;
  virtual void fromString(const std::string& text) = 0;
  // A number a script passes for the parameter.
  virtual void fromScriptNumber(const std::string& text);
  // A parameter of a legacy object file or of an old script name.
  virtual void fromLegacyParameter(const std::string& value, const std::wstring& key, const wchar_t* effectName,
                                   bool isNumber);
  // The object's section points changed: a point was inserted inside a section, a point (1-based)
  // was removed, the object was split (point and its sampled value), or it now has n sections.
  virtual void insertSectionValue(int32_t section, const ValueMap* values);
  virtual void removeSectionValue(int32_t point);
  virtual void setSectionValue(int32_t point, const ValueMap* values, int32_t sourceSection);
  virtual void setSectionCount(int32_t sections);
  // The settings panel's row for the item; none by default.
  virtual std::shared_ptr<Component::EffectItemBaseControl> createControl(EffectItemControlFactory& factory);
  virtual const wchar_t* getFilePath() const;
  virtual void setFilePath(const std::wstring& path);

  // The checked downcast for code that has just tested type.
  template <typename T>
  T& to() {
    if (T* item = dynamic_cast<T*>(this)) return *item;
    throwInvalidType();
  }
  template <typename T>
  const T& to() const {
    if (const T* item = dynamic_cast<const T*>(this)) return *item;
    throwInvalidType();
  }

  uint8_t type;
  std::wstring label;          // the key in the effect section and the row title
  bool reportsEvents = false;  // control changes go to the effect's item-event operation
  bool notStored = false;      // the section writer and reader skip the value key
  bool hidden = false;         // the row is hidden; stored as "<label>.hide=1"
  bool disabled = false;       // the row is shown greyed (the effect's updateItemState decides)

 protected:
  // Copies for clone(): the same fields, appended to no list.
  EffectItem(const EffectItem&) = default;

 private:
  [[noreturn]] static void throwInvalidType();
};

}  // namespace Effect
