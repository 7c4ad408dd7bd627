// The GPU layer when Vulkan calls fail. A test layer (support/VulkanFaultLayer.cpp) sits between
// the layer and the driver and makes one chosen call fail; the device otherwise is the real one.

#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gpu/GpuDevice.h"
#include "tests/platform/support/FaultLayerControl.h"

namespace {

namespace Gpu = Platform::Gpu;

// A render target cleared and copied to a staging texture: one submission and one read-back.
struct Workload {
  Gpu::Texture2DPtr target;
  Gpu::RenderTargetViewPtr view;
  Gpu::Texture2DPtr staging;

  Gpu::Result create(Gpu::Device& device, uint32_t width = 16, uint32_t height = 16) {
    Gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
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

  TestSupport::FaultLayer layer;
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

TEST_F(VulkanFailureTest, ATextureMadeAfterARefusedOneOfItsDescriptionHasMemoryOfItsOwn) {
  ASSERT_EQ(createDevice(), Gpu::kOk);
  // Half a memory block each: allocations of their own, which the armed fault refuses.
  constexpr uint32_t kWidth = 4096;
  constexpr uint32_t kHeight = 2048;
  Workload refused;
  ASSERT_TRUE(layer.arm("vkAllocateMemory", 0, VK_ERROR_OUT_OF_DEVICE_MEMORY));
  EXPECT_EQ(refused.create(*device, kWidth, kHeight), VK_ERROR_OUT_OF_DEVICE_MEMORY);
  EXPECT_GE(layer.count("vkAllocateMemory"), 1u);
  EXPECT_EQ(refused.target, nullptr);
  layer.disarm();
  // What the device let go of is reused from here on.
  ASSERT_EQ(device->immediateContext().finish(), Gpu::kOk);
  Workload work;
  ASSERT_EQ(work.create(*device, kWidth, kHeight), Gpu::kOk);
  work.record(device->immediateContext(), 1);
  Gpu::MappedSubresource mapped;
  ASSERT_EQ(device->immediateContext().map(work.staging.get(), mapped), Gpu::kOk);
  const auto* bytes = static_cast<const uint8_t*>(mapped.data);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[size_t{kHeight - 1} * mapped.rowPitch + (kWidth - 1) * 4], 255);
  device->immediateContext().unmap(work.staging.get());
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
