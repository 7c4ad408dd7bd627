#pragma once

// The controls of the fault layer (VulkanFaultLayer.cpp) in the copy of the library the Vulkan
// loader uses. Made before the device: it adds the layer to every instance made while it exists
// (the environment is as it was once it goes).
// The test program is built with KINELO_FAULT_LAYER_DIR and KINELO_FAULT_LAYER_PATH. Results are
// VkResult codes as numbers, so that tests above the platform layer can use it too.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace TestSupport {

class FaultLayer {
 public:
  FaultLayer() {
    for (Variable& v : saved_) {
      const char* value = std::getenv(v.name);
      v.set = value != nullptr;
      if (value) v.value = value;
    }
    setenv("VK_ADD_LAYER_PATH", KINELO_FAULT_LAYER_DIR, 1);
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KINELO_fault_injection", 1);
    handle_ = dlopen(KINELO_FAULT_LAYER_PATH, RTLD_NOW);
    if (!handle_) return;
    arm_ = reinterpret_cast<bool (*)(const char*, int, int)>(dlsym(handle_, "kineloFaultArm"));
    count_ = reinterpret_cast<unsigned (*)(const char*)>(dlsym(handle_, "kineloFaultCount"));
  }
  ~FaultLayer() {
    if (arm_) arm_(nullptr, 0, 0);
    if (handle_) dlclose(handle_);
    for (const Variable& v : saved_) {
      if (v.set) {
        setenv(v.name, v.value.c_str(), 1);
      } else {
        unsetenv(v.name);
      }
    }
  }
  FaultLayer(const FaultLayer&) = delete;
  FaultLayer& operator=(const FaultLayer&) = delete;

  bool loaded() const { return arm_ && count_; }
  // The call fails once it has passed `skip` more times, and from then on until disarmed.
  bool arm(const char* call, int skip, int result) { return arm_(call, skip, result); }
  void disarm() { arm_(nullptr, 0, 0); }
  unsigned count(const char* call) const { return count_(call); }

 private:
  struct Variable {
    const char* name;
    std::string value;
    bool set = false;
  };
  Variable saved_[2] = {{"VK_ADD_LAYER_PATH", {}}, {"VK_INSTANCE_LAYERS", {}}};
  void* handle_ = nullptr;
  bool (*arm_)(const char*, int, int) = nullptr;
  unsigned (*count_)(const char*) = nullptr;
};

}  // namespace TestSupport
