/*
 * Moves option values between an owner's variables and one section of an IniFile. Parameters add
 * themselves to their group as they are built; a Binding then loads them all and saves them all
 * when it goes. An owner must therefore build its parameters before the Binding and keep them and
 * their variables alive until the Binding is destroyed.
 */
#include "foundation/Config.h"

#include "foundation/IniFile.h"
#include "foundation/NumberText.h"
#include "foundation/Text.h"

namespace System {

Config::Int::Int(Config& group, const char* key, int32_t* target, int32_t defaultValue)
    : Parameter(key), Value(target, defaultValue) {
  // The group keeps this object's address, so a parameter must stay where it was built.
  group.add(*this);
}

void Config::Int::read(const std::string& text) {
  const auto v = NumberText::parseInt32(text.c_str());
  *target = v ? *v : defaultValue;
}

void Config::Int::write(std::string& text) const { text = std::to_string(*target); }

Config::Float::Float(Config& group, const char* key, float* target, float defaultValue, const char* format)
    : Parameter(key), Value(target, defaultValue), format(format) {
  group.add(*this);
}

void Config::Float::read(const std::string& text) {
  const auto v = NumberText::parseFloat(text.c_str());
  *target = v ? *v : defaultValue;
}

void Config::Float::write(std::string& text) const {
  // With "%f" six decimals are kept: 0.1234567 is written as 0.123457 and comes back as that.
  text = NumberText::formatDouble(format, static_cast<double>(*target));
}

Config::String::String(Config& group, const char* key, std::wstring* target, std::wstring defaultValue)
    : Parameter(key), Value(target, std::move(defaultValue)) {
  group.add(*this);
}

void Config::String::read(const std::string& text) { *target = toWide(text); }

void Config::String::write(std::string& text) const { text = toNarrow(*target); }

Config::Binding::Binding(Config& group, IniFile& file) : group_(group), file_(file) { group_.load(file_); }

Config::Binding::~Binding() { group_.save(file_); }

void Config::load(const IniFile& file) {
  // A switched-off group leaves the variables as they are; not even the defaults are set.
  if (!section) return;
  const auto* entry = file.sections().findEntry(section);
  if (!entry) {
    for (Parameter* p : parameters_) p->reset();
    return;
  }
  const IniFile::KeyTable& keys = entry->second;
  for (Parameter* p : parameters_) {
    try {
      if (const IniFile::VALUE* v = keys.find(p->key)) {
        p->read(v->text);
      } else {
        p->reset();
      }
    } catch (const std::exception&) {
      // Caught for each parameter, so one unreadable value falls back to its default and the rest
      // still load.
      p->reset();
    }
  }
}

// Changes the IniFile object only; it does not itself put the file on disk.
void Config::save(IniFile& file) const {
  if (!section) return;
  // The section exists after a save even for a group without parameters.
  file.getOrAddSection(section);
  for (const Parameter* p : parameters_) {
    IniFile::VALUE& v = file.getOrAddValue(section, p->key);
    p->write(v.text);
  }
}

}  // namespace System
