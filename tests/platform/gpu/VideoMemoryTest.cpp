// The device-local memory figures of the GPU layer on the real device: the driver's budget where
// the device reports one (VK_EXT_memory_budget), else the layer's own allocations and the heap.

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace {

namespace Gpu = Platform::Gpu;

// Whether the first physical device, the one the layer takes, lists the extension.
bool firstDeviceHasMemoryBudget() {
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  VkInstance instance = VK_NULL_HANDLE;
  if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) return false;
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());
  bool has = false;
  if (count > 0) {
    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(devices[0], nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> extensions(extensionCount);
    vkEnumerateDeviceExtensionProperties(devices[0], nullptr, &extensionCount, extensions.data());
    has = std::any_of(extensions.begin(), extensions.end(), [](const VkExtensionProperties& e) {
      return std::strcmp(e.extensionName, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME) == 0;
    });
  }
  vkDestroyInstance(instance, nullptr);
  return has;
}

Gpu::Texture2DPtr makeTexture(Gpu::Device& device, uint32_t side) {
  Gpu::Texture2DDesc desc;
  desc.width = side;
  desc.height = side;
  desc.format = Gpu::Format::R8G8B8A8_UNORM;
  desc.bindFlags = Gpu::BindShaderResource;
  Gpu::Texture2DPtr texture;
  EXPECT_EQ(device.createTexture2D(desc, nullptr, texture), Gpu::kOk);
  return texture;
}

TEST(VideoMemoryTest, TheFiguresComeFromTheDriversBudgetWhereTheDeviceReportsOne) {
  const bool driverBudget = firstDeviceHasMemoryBudget();
  RecordProperty("memory_budget", driverBudget ? "yes" : "no");
  struct Case {
    bool useBudget;   // the device option
    bool fromDriver;  // what the figures must come from
  };
  for (const Case c : {Case{true, driverBudget}, Case{false, false}}) {
    SCOPED_TRACE(c.useBudget ? "the extension used where present" : "the extension left out");
    Gpu::DeviceOptions options;
    options.memoryBudget = c.useBudget;
    std::unique_ptr<Gpu::Device> device;
    ASSERT_EQ(Gpu::createDevice(options, device), Gpu::kOk);
    const uint64_t heap = device->adapter().dedicatedVideoMemory;
    ASSERT_GT(heap, 0u);
    const Gpu::VideoMemoryInfo before = device->queryVideoMemoryInfo();
    EXPECT_EQ(before.reportedByDriver, c.fromDriver);
    EXPECT_GT(before.budget, 0u);
    EXPECT_LE(before.budget, heap) << "a budget never exceeds its heap";
    const Gpu::Texture2DPtr texture = makeTexture(*device, 1024);  // 4 MB
    const Gpu::VideoMemoryInfo after = device->queryVideoMemoryInfo();
    if (c.fromDriver) {
      EXPECT_LE(after.usage, heap);
      continue;
    }
    // The layer's own figures: what it holds, against the whole heap.
    EXPECT_EQ(before.budget, heap);
    EXPECT_EQ(after.usage, device->allocatedMemory());
    EXPECT_GE(after.usage, before.usage + 4u * 1024 * 1024);
  }
}

}  // namespace
