#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Effect {

class EffectBase;

// The built-in effects in the order the registry registers them (which is their default menu
// order). Each subsystem that holds effect classes provides their prototypes' constructors here at
// start-up, before the registry is built, one line per class:
//
//   Effect::provideBuiltinEffect<Effect::BokashiFilter>(L"ぼかし");
//
// A slot nobody provided is left out of the registry. Filled on the UI thread before the registry
// exists; read-only afterwards (then also from the render workers, through getDefaultEffect).
class BuiltinEffectTable {
 public:
  using Factory = std::function<std::shared_ptr<EffectBase>()>;
  struct Entry {
    const wchar_t* key;  // the registration name
    Factory make;        // empty until provided
    const std::type_info* type = nullptr;
  };

  // Every slot of the built-in set, none provided.
  BuiltinEffectTable();

  // The process-wide table that the start-up fills and the registry reads.
  static BuiltinEffectTable& instance();

  // Throws "unknown builtin effect." for a key that has no slot.
  void provide(std::wstring_view key, Factory make, const std::type_info& type);
  template <typename T>
  void provide(std::wstring_view key) {
    provide(
        key, [] { return std::make_shared<T>(); }, typeid(T));
  }

  const std::vector<Entry>& entries() const { return entries_; }
  // The key a class was provided under, or null.
  const wchar_t* keyOf(const std::type_info& type) const;

 private:
  std::vector<Entry> entries_;
};

template <typename T>
void provideBuiltinEffect(std::wstring_view key) {
  BuiltinEffectTable::instance().provide<T>(key);
}

}  // namespace Effect
