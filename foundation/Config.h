#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace System {

class IniFile;

// A group of typed options of one owner, named after a section of the user settings file. Each
// parameter is bound to one of the owner's variables; the binding fills them when it is built and
// writes them back when it is destroyed. Used on the thread that builds and destroys the owner.
class Config {
 public:
  class Parameter {
   public:
    explicit Parameter(const char* key) : key(key) {}
    virtual void read(const std::string& text) = 0;
    virtual void write(std::string& text) const = 0;
    virtual void reset() = 0;
    const char* key;

   protected:
    ~Parameter() = default;
  };

  template <typename T>
  class Value {
   public:
    Value(T* target, T defaultValue) : target(target), defaultValue(std::move(defaultValue)) {}
    T* target;
    T defaultValue;
  };

  class Int final : public Parameter, public Value<int32_t> {
   public:
    Int(Config& group, const char* key, int32_t* target, int32_t defaultValue);
    void read(const std::string& text) override;
    void write(std::string& text) const override;
    void reset() override { *target = defaultValue; }
  };

  class Float final : public Parameter, public Value<float> {
   public:
    // format: how the value is written ("%f" unless a caller needs more digits back).
    Float(Config& group, const char* key, float* target, float defaultValue, const char* format = "%f");
    void read(const std::string& text) override;
    void write(std::string& text) const override;
    void reset() override { *target = defaultValue; }
    const char* format;
  };

  class String final : public Parameter, public Value<std::wstring> {
   public:
    String(Config& group, const char* key, std::wstring* target, std::wstring defaultValue);
    void read(const std::string& text) override;
    void write(std::string& text) const override;
    void reset() override { *target = defaultValue; }
  };

  // Loads on construction and saves on destruction.
  class Binding {
   public:
    Binding(Config& group, IniFile& file);
    ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    Config& group_;
    IniFile& file_;
  };

  explicit Config(const char* section) : section(section) {}
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  void load(const IniFile& file);
  void save(IniFile& file) const;
  void add(Parameter& parameter) { parameters_.push_back(&parameter); }
  const std::vector<Parameter*>& parameters() const { return parameters_; }

  // Null switches the group off; the text must live as long as the group.
  const char* section;

 private:
  std::vector<Parameter*> parameters_;
};

}  // namespace System
