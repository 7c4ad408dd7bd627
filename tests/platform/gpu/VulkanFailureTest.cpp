// The GPU layer when Vulkan calls fail. A test layer (support/VulkanFaultLayer.cpp) sits between
// the layer and the driver and makes one chosen call fail; the device otherwise is the real one.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gpu/GpuDevice.h"

namespace {

namespace Gpu = Platform::Gpu;

// The layer's own controls, reached in the copy of the library the loader uses.
class FaultLayer {
 public:
  FaultLayer() {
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
  }
  bool loaded() const { return arm_ && count_; }
  bool arm(const char* call, int skip, VkResult result) { return arm_(call, skip, result); }
  void disarm() { arm_(nullptr, 0, 0); }
  unsigned count(const char* call) const { return count_(call); }

 private:
  void* handle_ = nullptr;
  bool (*arm_)(const char*, int, int) = nullptr;
  unsigned (*count_)(const char*) = nullptr;
};

// A render target cleared and copied to a staging texture: one submission and one read-back.
struct Workload {
  Gpu::Texture2DPtr target;
  Gpu::RenderTargetViewPtr view;
  Gpu::Texture2DPtr staging;

  Gpu::Result create(Gpu::Device& device) {
    Gpu::Texture2DDesc desc;
    desc.width = 16;
    desc.height = 16;
    desc.format = Gpu::Format::R8G8B8A8_UNORM;
    desc.bindFlags = Gpu::BindRenderTarget | Gpu::BindShaderResource;
    Gpu::Result result = device.createTexture2D(desc, nullptr, target);
    if (result == Gpu::kOk) result = device.createRenderTargetView(target, view);
    desc.bindFlags = 0;
    desc.usage = Gpu::Usage::Staging;
    desc.cpuAccessFlags = Gpu::CpuAccessRead;
    if (result == Gpu::kOk) result = device.createTexture2D(desc, nullptr, staging);
    return result;
  }

  void record(Gpu::DeviceContext& context, float red) {
    const float color[4] = {red, 0, 0, 1};
    context.clearRenderTargetView(view.get(), color);
    context.copyResource(staging.get(), target.get());
  }
};

class VulkanFailureTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(layer.loaded()) << dlerror(); }

  Gpu::Result createDevice() { return Gpu::createDevice(Gpu::DeviceOptions{}, device); }

  FaultLayer layer;
  std::unique_ptr<Gpu::Device> device;
};

TEST_F(VulkanFailureTest, AFailedDeviceCreationLeavesNoDeviceAndReturnsTheCode) {
  ASSERT_TRUE(layer.arm("vkCreateDevice", 0, VK_ERROR_INITIALIZATION_FAILED));
  EXPECT_EQ(createDevice(), VK_ERROR_INITIALIZATION_FAILED);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(layer.count("vkCreateDevice"), 1u);
  // Nothing of the failed attempt stays in the way of the next one.
  layer.disarm();
  EXPECT_EQ(createDevice(), Gpu::kOk);
  ASSERT_NE(device, nullptr);
}

TEST_F(VulkanFailureTest, ATextureWithoutMemoryIsNotMadeAndTheContextGoesOn) {
  ASSERT_EQ(createDevice(), Gpu::kOk);
  Gpu::Texture2DDesc desc;
  desc.width = 4096;  // larger than any block kept from earlier allocations
  desc.height = 4096;
  desc.format = Gpu::Format::R32G32B32A32_FLOAT;
  desc.bindFlags = Gpu::BindShaderResource;
  Gpu::Texture2DPtr texture;
  ASSERT_TRUE(layer.arm("vkAllocateMemory", 0, VK_ERROR_OUT_OF_DEVICE_MEMORY));
  EXPECT_EQ(device->createTexture2D(desc, nullptr, texture), VK_ERROR_OUT_OF_DEVICE_MEMORY);
  EXPECT_EQ(texture, nullptr);
  EXPECT_GE(layer.count("vkAllocateMemory"), 1u);
  // A failed creation is the caller's to handle; the context itself has not failed.
  layer.disarm();
  Workload work;
  ASSERT_EQ(work.create(*device), Gpu::kOk);
  work.record(device->immediateContext(), 1);
  Gpu::MappedSubresource mapped;
  ASSERT_EQ(device->immediateContext().map(work.staging.get(), mapped), Gpu::kOk);
  EXPECT_EQ(static_cast<const uint8_t*>(mapped.data)[0], 255);
}

// A failure of the recording or the submission: flush, map and finish report the failing call's
// code, nothing more is submitted (later work included), and no wait hangs on a fence that nothing
// will signal.
struct RecordingFailure {
  const char* call;
  VkResult result;
  Gpu::Result flushed;  // what the first flush returns
};

class VulkanRecordingFailureTest : public VulkanFailureTest, public testing::WithParamInterface<RecordingFailure> {};

TEST_P(VulkanRecordingFailureTest, StopsSubmittingForGoodAndReportsTheCode) {
  const RecordingFailure& failure = GetParam();
  ASSERT_EQ(createDevice(), Gpu::kOk);
  Gpu::DeviceContext& context = device->immediateContext();
  Workload work;
  ASSERT_EQ(work.create(*device), Gpu::kOk);
  ASSERT_EQ(context.finish(), Gpu::kOk);

  ASSERT_TRUE(layer.arm(failure.call, 0, failure.result));
  work.record(context, 1);
  EXPECT_EQ(context.flush(), failure.flushed);
  const unsigned submitted = layer.count("vkQueueSubmit");
  Gpu::MappedSubresource mapped;
  EXPECT_EQ(context.map(work.staging.get(), mapped), failure.result);
  EXPECT_EQ(mapped.data, nullptr);
  EXPECT_EQ(context.finish(), failure.result);
  EXPECT_GE(layer.count(failure.call), 1u);

  // The device recovers nothing by itself: with the fault gone, later work is still not submitted.
  layer.disarm();
  work.record(context, 0.5f);
  EXPECT_EQ(context.flush(), failure.result);
  EXPECT_EQ(context.map(work.staging.get(), mapped), failure.result);
  EXPECT_EQ(context.finish(), failure.result);
  EXPECT_EQ(layer.count("vkQueueSubmit"), 0u);
  EXPECT_EQ(layer.count("vkBeginCommandBuffer"), 0u);
  EXPECT_LE(submitted, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, VulkanRecordingFailureTest,
    testing::Values(RecordingFailure{"vkBeginCommandBuffer", VK_ERROR_OUT_OF_HOST_MEMORY, VK_ERROR_OUT_OF_HOST_MEMORY},
                    RecordingFailure{"vkEndCommandBuffer", VK_ERROR_OUT_OF_DEVICE_MEMORY,
                                     VK_ERROR_OUT_OF_DEVICE_MEMORY},
                    RecordingFailure{"vkQueueSubmit", VK_ERROR_DEVICE_LOST, VK_ERROR_DEVICE_LOST},
                    // The submission goes through; the wait for it is what fails.
                    RecordingFailure{"vkWaitForFences", VK_ERROR_DEVICE_LOST, Gpu::kOk}),
    [](const testing::TestParamInfo<RecordingFailure>& info) { return std::string(info.param.call + 2); });

}  // namespace
