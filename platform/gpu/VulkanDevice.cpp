/*
 * Brings up Vulkan and creates the objects that drawing code holds through shared pointers:
 * textures, buffers, views, states, shaders and layouts. A new device goes through initialize
 * once, which ends by starting the context that records and submits work. Destroying an object
 * does not free its Vulkan handles at once: its destructor queues a closure tagged with the
 * current recording serial, and collectGarbage runs that closure when told the serial has
 * completed. Released textures then pass into a size-limited pool that createTexture2D searches
 * before it allocates. The retire queue, the id list, the pool, the state tables and the layout
 * cache share one mutex.
 */
#include "platform/gpu/VulkanDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/gpu/SpirvPatch.h"
#include "platform/gpu/VulkanContext.h"
#include "platform/system/Encoding.h"

namespace Platform::Gpu {

namespace {

// Ids start at 1, so 0 is not handed out unless the 32-bit counter wraps. Relaxed ordering is
// enough because the ids only have to be unique; no other data is published through this counter.
std::atomic<uint32_t> g_nextObjectId{1};

bool hasExtension(const std::vector<VkExtensionProperties>& list, const char* name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const VkExtensionProperties& e) { return std::strcmp(e.extensionName, name) == 0; });
}

VKAPI_ATTR VkBool32 VKAPI_CALL debugMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                            VkDebugUtilsMessageTypeFlagsEXT,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  // The severity bits grow with importance (info is 0x10, warning 0x100, error 0x1000), so
  // comparing with >= sorts them into levels. The messenger made in initialize subscribes to
  // warnings and errors only, so it delivers levels 1 and 2.
  const int level = severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT     ? 2
                    : severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT ? 1
                                                                                  : 0;
  // The user pointer is the device that registered the messenger. It must stay alive until the
  // messenger is destroyed, which the device's own destructor does just before it destroys the
  // instance.
  static_cast<const VulkanDevice*>(user)->message(level, data->pMessage ? data->pMessage : "");
  // VK_FALSE lets the Vulkan call that caused the message carry on; VK_TRUE would make it fail.
  return VK_FALSE;
}

template <typename Desc>
std::string descKey(const Desc& desc) {
  // The key is the raw memory of the whole struct, padding included, so two descriptions share a
  // key only if every byte matches. For instance, 0.0f and -0.0f compare equal as numbers but give
  // different keys.
  return std::string(reinterpret_cast<const char*>(&desc), sizeof(desc));
}

// One table serves both the colour and the alpha equation, because Vulkan takes the alpha
// component when a colour factor is used for alpha. There is no default case; a value outside the
// enum falls out of the switch and becomes ONE.
VkBlendFactor blendFactor(Blend blend) {
  switch (blend) {
    case Blend::Zero: return VK_BLEND_FACTOR_ZERO;
    case Blend::One: return VK_BLEND_FACTOR_ONE;
    case Blend::SrcColor: return VK_BLEND_FACTOR_SRC_COLOR;
    case Blend::InvSrcColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case Blend::InvSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case Blend::InvDestAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return VK_BLEND_FACTOR_DST_COLOR;
    case Blend::InvDestColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case Blend::Src1Color: return VK_BLEND_FACTOR_SRC1_COLOR;
    case Blend::InvSrc1Color: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case Blend::Src1Alpha: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case Blend::InvSrc1Alpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
  }
  return VK_BLEND_FACTOR_ONE;
}

VkBlendOp blendOp(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return VK_BLEND_OP_ADD;
    case BlendOp::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOp::RevSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOp::Min: return VK_BLEND_OP_MIN;
    case BlendOp::Max: return VK_BLEND_OP_MAX;
  }
  return VK_BLEND_OP_ADD;
}

VkSamplerAddressMode addressMode(AddressMode mode) {
  switch (mode) {
    case AddressMode::Wrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case AddressMode::Mirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case AddressMode::Clamp: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case AddressMode::Border: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case AddressMode::MirrorOnce: return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
  }
  return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
}

VkCompareOp compareOp(ComparisonFunc func) {
  // A func of 1 becomes 0, VK_COMPARE_OP_NEVER, and 8 becomes 7, VK_COMPARE_OP_ALWAYS. Zero is not
  // a usable input, since the unsigned subtraction would wrap; the sampler code calls this only
  // when the filter asks for comparison.
  return static_cast<VkCompareOp>(static_cast<uint32_t>(func) - 1);  // the same order, one lower
}

// The three border colours Vulkan has without the custom-colour extension.
bool standardBorder(const float (&c)[4], VkBorderColor& out) {
  // The comparison is exact, because a fixed border colour can only stand in for the very same
  // value. {0, 0, 0, 1} gives opaque black, while {0, 0, 0, 0.5} matches nothing, returns false
  // and leaves out untouched for the caller to decide.
  if (c[0] == 0 && c[1] == 0 && c[2] == 0 && (c[3] == 0 || c[3] == 1)) {
    out = c[3] == 0 ? VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK : VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    return true;
  }
  if (c[0] == 1 && c[1] == 1 && c[2] == 1 && c[3] == 1) {
    out = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
    return true;
  }
  return false;
}

}  // namespace

Object::Object() : id_(g_nextObjectId.fetch_add(1, std::memory_order_relaxed)) {}

// ---- object destructors: handles go back once the GPU is done with them ----

VulkanTexture::~VulkanTexture() {
  VulkanDevice& d = device;
  // bound is set only once the image or staging buffer has its memory, so it tells a complete
  // texture from one whose creation stopped halfway. Only complete ones may enter the pool,
  // because takePooledImage hands entries out as ready to use.
  if (bound) {
    // The closure copies the description and handles, since the texture itself is gone when it
    // runs. The device is held by reference and so must outlive each object it made. Going through
    // retire means the image reaches the pool, and a new owner, only after the GPU has finished
    // with it.
    d.retire([&d, desc = desc_, image = image, buffer = stagingBuffer, memory = memory] {
      d.recycleImage(desc, image, buffer, memory);
    });
    return;
  }
  // This path cleans up after a failed createTexture2D, where one handle or both may still be
  // null, hence the checks inside the closure.
  d.retire([&d, image = image, buffer = stagingBuffer, memory = memory] {
    if (image) vkDestroyImage(d.device, image, nullptr);
    if (buffer) vkDestroyBuffer(d.device, buffer, nullptr);
    d.allocator.free(memory);
  });
}

VulkanBuffer::~VulkanBuffer() {
  // There is no Vulkan buffer for versioned buffers, which live in their shadow copy, nor when
  // vkCreateBuffer failed.
  if (!buffer) return;
  VulkanDevice& d = device;
  d.retire([&d, buffer = buffer, memory = memory] {
    vkDestroyBuffer(d.device, buffer, nullptr);
    d.allocator.free(memory);
  });
}

ViewHandles::~ViewHandles() {
  VulkanDevice& d = device;
  if (view) d.retire([&d, v = view] { vkDestroyImageView(d.device, v, nullptr); });
}

VulkanBlendState::VulkanBlendState(VulkanDevice& device, const BlendDesc& desc) : BlendState(desc), device(device) {
  const RenderTargetBlendDesc& rt = desc.renderTarget;
  attachment.blendEnable = rt.blendEnable ? VK_TRUE : VK_FALSE;
  attachment.srcColorBlendFactor = blendFactor(rt.srcBlend);
  attachment.dstColorBlendFactor = blendFactor(rt.destBlend);
  attachment.colorBlendOp = blendOp(rt.blendOp);
  attachment.srcAlphaBlendFactor = blendFactor(rt.srcBlendAlpha);
  attachment.dstAlphaBlendFactor = blendFactor(rt.destBlendAlpha);
  attachment.alphaBlendOp = blendOp(rt.blendOpAlpha);
  // The mask is passed on bit for bit: Vulkan's R, G, B and A are 1, 2, 4 and 8, so 0x7 writes
  // colour and leaves alpha alone. Higher bits are cut off because Vulkan defines only these four.
  attachment.colorWriteMask = rt.renderTargetWriteMask & 0xF;
  // A single second-source factor among the four is enough to set the flag, which is why the
  // results are or-ed together. The flag looks at the factors alone and is set even when blending
  // is disabled.
  for (Blend b : {rt.srcBlend, rt.destBlend, rt.srcBlendAlpha, rt.destBlendAlpha}) {
    dualSource |=
        b == Blend::Src1Color || b == Blend::InvSrc1Color || b == Blend::Src1Alpha || b == Blend::InvSrc1Alpha;
  }
}

// Blend and rasterizer states own no Vulkan object, so there is nothing to defer. Only the id is
// reported, for whoever collects the list through takeRetiredIds.
VulkanBlendState::~VulkanBlendState() { device.retireObjectId(id()); }
VulkanRasterizerState::~VulkanRasterizerState() { device.retireObjectId(id()); }

VulkanSamplerState::~VulkanSamplerState() {
  VulkanDevice& d = device;
  d.retireObjectId(id());
  d.retire([&d, sampler = sampler] { vkDestroySampler(d.device, sampler, nullptr); });
}

namespace {
// Shared by the three shader destructors. The id is listed immediately, while the module waits in
// the retire queue like other handles.
void retireModule(VulkanDevice& d, uint32_t id, VkShaderModule module) {
  d.retireObjectId(id);
  d.retire([&d, module] { vkDestroyShaderModule(d.device, module, nullptr); });
}
}  // namespace

VulkanVertexShader::VulkanVertexShader(VulkanDevice& device, ShaderCode code) : device(device), code(std::move(code)) {
  // The parameter has the same name as the member and was moved from in the initializer list, so
  // this-> is needed to read the member that now holds the data. The pixel and compute
  // constructors do the same.
  reflection_ = this->code.info.reflection;
}
VulkanVertexShader::~VulkanVertexShader() { retireModule(device, id(), code.module); }

VulkanPixelShader::VulkanPixelShader(VulkanDevice& device, ShaderCode code) : device(device), code(std::move(code)) {
  reflection_ = this->code.info.reflection;
}
VulkanPixelShader::~VulkanPixelShader() { retireModule(device, id(), code.module); }

VulkanComputeShader::VulkanComputeShader(VulkanDevice& device, ShaderCode code)
    : device(device), code(std::move(code)) {
  reflection_ = this->code.info.reflection;
}
VulkanComputeShader::~VulkanComputeShader() {
  retireModule(device, id(), code.module);
  VulkanDevice& d = device;
  // The pipeline is null when createComputeShader failed after the shader object existed but
  // before its pipeline did.
  if (pipeline) d.retire([&d, p = pipeline] { vkDestroyPipeline(d.device, p, nullptr); });
}

VulkanInputLayout::~VulkanInputLayout() { device.retireObjectId(id()); }

// ---- device ----

VulkanDevice::~VulkanDevice() {
  // At the end a failure has nothing left to stop: it was logged when it happened.
  if (context_) (void)context_->finish();
  // The context goes while the device and its queues still work, so that anything it retires on
  // the way out is picked up by collectGarbage below.
  context_.reset();
  if (device) vkDeviceWaitIdle(device);
  // The largest serial matches every entry, so the whole queue runs. That is allowed only because
  // the device is idle by now.
  collectGarbage(UINT64_MAX);
  // This must follow collectGarbage: the closures of finished textures do not destroy their images
  // but push them into the pool. Emptying the pool first would leave those images behind when the
  // device is destroyed.
  destroyPooledImages(0);
  if (device) {
    // Layouts are not sent through retire; the cache keeps them for the device's whole life, and
    // this is where they are freed.
    for (auto& [key, layout] : layouts_) {
      vkDestroyPipelineLayout(device, layout->layout, nullptr);
      vkDestroyDescriptorSetLayout(device, layout->setLayout, nullptr);
    }
    layouts_.clear();
    if (dummyView) vkDestroyImageView(device, dummyView, nullptr);
    if (dummyImage) vkDestroyImage(device, dummyImage, nullptr);
    if (dummyBuffer) vkDestroyBuffer(device, dummyBuffer, nullptr);
    if (defaultSampler) vkDestroySampler(device, defaultSampler, nullptr);
    if (pipelineCache) vkDestroyPipelineCache(device, pipelineCache, nullptr);
    allocator.destroy();
    // Everything made from the device has to be gone before this call, and the messenger and the
    // device before the instance. The null checks let the destructor also clean up after an
    // initialize that stopped at any step.
    vkDestroyDevice(device, nullptr);
  }
  if (messenger_) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger_, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

void VulkanDevice::message(int level, const std::string& text) const {
  if (options_.messageSink) options_.messageSink(level, text.c_str());
}

// Each step returns at the first error without undoing earlier ones; the destructor releases
// whatever exists by then. Vulkan error codes are passed through as they are, next to the module's
// own result values.
Result VulkanDevice::initialize(const DeviceOptions& options) {
  options_ = options;

  // ---- instance ----
  uint32_t layerCount = 0;
  vkEnumerateInstanceLayerProperties(&layerCount, nullptr);
  std::vector<VkLayerProperties> layers(layerCount);
  vkEnumerateInstanceLayerProperties(&layerCount, layers.data());
  const char* validationLayer = "VK_LAYER_KHRONOS_validation";
  // Validation is switched on only if the layer is installed, because naming an absent layer makes
  // vkCreateInstance fail. Asking for it on a machine without the layer therefore simply runs
  // without validation.
  const bool validation = options.validation && std::any_of(layers.begin(), layers.end(), [&](auto& l) {
                            return std::strcmp(l.layerName, validationLayer) == 0;
                          });
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "kinelo2";
  app.apiVersion = VK_API_VERSION_1_3;
  VkInstanceCreateInfo instanceInfo{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  instanceInfo.pApplicationInfo = &app;
  const char* debugExtension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
  if (validation) {
    instanceInfo.enabledLayerCount = 1;
    instanceInfo.ppEnabledLayerNames = &validationLayer;
    instanceInfo.enabledExtensionCount = 1;
    instanceInfo.ppEnabledExtensionNames = &debugExtension;
  }
  VkResult result = vkCreateInstance(&instanceInfo, nullptr, &instance);
  if (result != VK_SUCCESS) return result;
  if (validation) {
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
    VkDebugUtilsMessengerCreateInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = debugMessage;
    info.pUserData = this;
    // The messenger is optional: if the function is missing or the call fails, startup goes on and
    // messenger_ stays null, which the destructor checks.
    if (create) create(instance, &info, nullptr, &messenger_);
  }

  // ---- the first physical device ----
  uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance, &count, nullptr);
  if (count == 0) return VK_ERROR_INITIALIZATION_FAILED;
  std::vector<VkPhysicalDevice> devices(count);
  vkEnumeratePhysicalDevices(instance, &count, devices.data());
  physical = devices[0];
  VkPhysicalDeviceDriverProperties driver{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES};
  VkPhysicalDeviceProperties2 properties2{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2};
  // Chaining the driver struct gets the driver's identity from the same query; it is needed below
  // to recognise the CPU implementation.
  properties2.pNext = &driver;
  vkGetPhysicalDeviceProperties2(physical, &properties2);
  properties = properties2.properties;
  // Version 1.3 is required because dynamic rendering and synchronization2 are used from the core,
  // not through extensions.
  if (properties.apiVersion < VK_API_VERSION_1_3) return VK_ERROR_INCOMPATIBLE_DRIVER;

  adapter_.description = Encoding::utf8ToWide(properties.deviceName);
  adapter_.vendorId = properties.vendorID;
  adapter_.deviceId = properties.deviceID;
  adapter_.software = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU;
  VkPhysicalDeviceMemoryProperties memory;
  vkGetPhysicalDeviceMemoryProperties(physical, &memory);
  // Picks the largest device-local heap and remembers its index for queryVideoMemoryInfo. With
  // heaps of 8 GiB local, 16 GiB host and 256 MiB local, the first wins: the second lacks the flag
  // and the third is smaller. On equal sizes the earlier heap stays.
  for (uint32_t i = 0; i < memory.memoryHeapCount; ++i) {
    if ((memory.memoryHeaps[i].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) &&
        memory.memoryHeaps[i].size > adapter_.dedicatedVideoMemory) {
      adapter_.dedicatedVideoMemory = memory.memoryHeaps[i].size;
      localHeap_ = i;
    }
  }
  // The CPU implementation shades the fragments of one pixel in primitive order on one thread
  // (tests/graphics/gpu/RasterOrderTest.cpp checks it), which is what ordered views give.
  features.orderedFragments = driver.driverID == VK_DRIVER_ID_MESA_LLVMPIPE && options.fragmentOrdering;

  uint32_t familyCount = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, nullptr);
  std::vector<VkQueueFamilyProperties> families(familyCount);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &familyCount, families.data());
  queueFamily = UINT32_MAX;
  for (uint32_t i = 0; i < familyCount; ++i) {
    const VkQueueFlags need = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    // Both bits must be present, since the one queue created below takes graphics and compute work
    // alike. Testing for non-zero instead would accept a family that can only do compute.
    if ((families[i].queueFlags & need) == need) {
      queueFamily = i;
      break;
    }
  }
  if (queueFamily == UINT32_MAX) return VK_ERROR_INITIALIZATION_FAILED;

  uint32_t extensionCount = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &extensionCount, nullptr);
  std::vector<VkExtensionProperties> available(extensionCount);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &extensionCount, available.data());
  // Push descriptors have no fallback: pipelineLayout creates each set layout with the push
  // descriptor flag, so the device is refused without them.
  if (!hasExtension(available, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME)) return VK_ERROR_EXTENSION_NOT_PRESENT;
  std::vector<const char*> extensions{VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
  if (options.memoryBudget && hasExtension(available, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME)) {
    extensions.push_back(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);
    memoryBudget_ = true;
  }

  // ---- features: what the drawing code relies on, each only where the device has it ----
  VkPhysicalDeviceRobustness2FeaturesEXT robustness{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
  VkPhysicalDeviceCustomBorderColorFeaturesEXT border{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT};
  VkPhysicalDeviceFragmentShaderInterlockFeaturesEXT interlock{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADER_INTERLOCK_FEATURES_EXT};
  VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  VkPhysicalDeviceFeatures2 supported{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  supported.pNext = &v13;
  // tail points at the pNext field where the next struct is to be linked. A struct joins the query
  // only if its extension is available; the others stay zeroed and so read as unsupported further
  // down.
  void** tail = &v13.pNext;
  const bool hasRobustness = hasExtension(available, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
  const bool hasBorder = hasExtension(available, VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
  const bool hasInterlock = hasExtension(available, VK_EXT_FRAGMENT_SHADER_INTERLOCK_EXTENSION_NAME);
  if (hasRobustness) {
    *tail = &robustness;
    tail = &robustness.pNext;
  }
  if (hasBorder) {
    *tail = &border;
    tail = &border.pNext;
  }
  if (hasInterlock) {
    *tail = &interlock;
    tail = &interlock.pNext;
  }
  vkGetPhysicalDeviceFeatures2(physical, &supported);
  // These two are switched on unconditionally below, so their absence ends the setup here with a
  // clear error.
  if (!v13.dynamicRendering || !v13.synchronization2) return VK_ERROR_FEATURE_NOT_PRESENT;

  VkPhysicalDeviceFeatures2 enabled{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
  const VkPhysicalDeviceFeatures& has = supported.features;
  VkPhysicalDeviceFeatures& on = enabled.features;
  // Flags are copied from what the device reports, because requesting an unsupported feature makes
  // vkCreateDevice fail. The few that callers must know about are mirrored in the device's own
  // features struct.
  on.dualSrcBlend = has.dualSrcBlend;
  on.fillModeNonSolid = has.fillModeNonSolid;
  on.depthClamp = has.depthClamp;
  on.fragmentStoresAndAtomics = has.fragmentStoresAndAtomics;
  on.shaderStorageImageWriteWithoutFormat = has.shaderStorageImageWriteWithoutFormat;
  on.samplerAnisotropy = has.samplerAnisotropy;
  // Vulkan demands robustBufferAccess whenever robustBufferAccess2 is enabled, so the two are tied
  // together here and again below. The basic form is not enabled on its own when the stronger one
  // is absent.
  on.robustBufferAccess = hasRobustness && robustness.robustBufferAccess2 ? has.robustBufferAccess : VK_FALSE;
  features.dualSourceBlend = has.dualSrcBlend;
  features.fillModeNonSolid = has.fillModeNonSolid;
  features.depthClamp = has.depthClamp;

  VkPhysicalDeviceVulkan13Features on13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
  on13.dynamicRendering = VK_TRUE;
  on13.synchronization2 = VK_TRUE;
  enabled.pNext = &on13;
  // The second chain is built like the first, but holds only what is really enabled. Each optional
  // block adds its extension name and its struct together, since a feature struct is valid only
  // with its extension enabled.
  tail = &on13.pNext;
  VkPhysicalDeviceRobustness2FeaturesEXT onRobustness{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT};
  if (hasRobustness) {
    // Loads outside a texture read zero, as the drawing code expects.
    onRobustness.robustImageAccess2 = robustness.robustImageAccess2;
    onRobustness.robustBufferAccess2 = on.robustBufferAccess ? robustness.robustBufferAccess2 : VK_FALSE;
    onRobustness.nullDescriptor = robustness.nullDescriptor;
    features.nullDescriptor = robustness.nullDescriptor;
    extensions.push_back(VK_EXT_ROBUSTNESS_2_EXTENSION_NAME);
    *tail = &onRobustness;
    tail = &onRobustness.pNext;
  }
  VkPhysicalDeviceCustomBorderColorFeaturesEXT onBorder{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_CUSTOM_BORDER_COLOR_FEATURES_EXT};
  // The format-less variant is required as well, because a sampler is created here before anyone
  // knows which texture it will read, and createSamplerState leaves the custom colour's format
  // unset.
  if (hasBorder && border.customBorderColors && border.customBorderColorWithoutFormat) {
    onBorder.customBorderColors = VK_TRUE;
    onBorder.customBorderColorWithoutFormat = VK_TRUE;
    features.customBorderColor = true;
    extensions.push_back(VK_EXT_CUSTOM_BORDER_COLOR_EXTENSION_NAME);
    *tail = &onBorder;
    tail = &onBorder.pNext;
  }
  VkPhysicalDeviceFragmentShaderInterlockFeaturesEXT onInterlock{
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FRAGMENT_SHADER_INTERLOCK_FEATURES_EXT};
  // The fragmentOrdering option governs both this and orderedFragments above; with it off, neither
  // is reported and createShaderCode adds no interlock.
  if (hasInterlock && interlock.fragmentShaderPixelInterlock && options.fragmentOrdering) {
    onInterlock.fragmentShaderPixelInterlock = VK_TRUE;
    features.fragmentShaderInterlock = true;
    extensions.push_back(VK_EXT_FRAGMENT_SHADER_INTERLOCK_EXTENSION_NAME);
    *tail = &onInterlock;
    tail = &onInterlock.pNext;
  }

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queueInfo.queueFamilyIndex = queueFamily;
  queueInfo.queueCount = 1;
  queueInfo.pQueuePriorities = &priority;
  VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  deviceInfo.pNext = &enabled;
  deviceInfo.queueCreateInfoCount = 1;
  deviceInfo.pQueueCreateInfos = &queueInfo;
  deviceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  deviceInfo.ppEnabledExtensionNames = extensions.data();
  result = vkCreateDevice(physical, &deviceInfo, nullptr, &device);
  if (result != VK_SUCCESS) return result;
  vkGetDeviceQueue(device, queueFamily, 0, &queue);
  // The function belongs to an extension, so its address is fetched from the device rather than
  // linked.
  cmdPushDescriptorSet =
      reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(device, "vkCmdPushDescriptorSetKHR"));
  if (!cmdPushDescriptorSet) return VK_ERROR_EXTENSION_NOT_PRESENT;

  allocator.initialize(physical, device);
  VkPipelineCacheCreateInfo cacheInfo{VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO};
  result = vkCreatePipelineCache(device, &cacheInfo, nullptr, &pipelineCache);
  if (result != VK_SUCCESS) return result;
  // The order matters: the placeholders take memory from the allocator, and the context is started
  // last, on a device whose allocator, pipeline cache and placeholders are ready.
  result = createDummies();
  if (result != VK_SUCCESS) return result;
  context_ = std::make_unique<VulkanContext>(*this);
  return context_->initialize();
}

VideoMemoryInfo VulkanDevice::queryVideoMemoryInfo() const {
  VideoMemoryInfo info;
  // Without the budget extension the figures are estimates: this program's own allocations against
  // the full size of the chosen heap. reportedByDriver is set only on the other path, so callers
  // can tell the two apart.
  if (!memoryBudget_) {
    info.usage = allocatedMemory();
    info.budget = adapter_.dedicatedVideoMemory;
    return info;
  }
  VkPhysicalDeviceMemoryBudgetPropertiesEXT budget{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT};
  VkPhysicalDeviceMemoryProperties2 memory{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2};
  memory.pNext = &budget;
  vkGetPhysicalDeviceMemoryProperties2(physical, &memory);
  // The driver reports per heap; the index is the one initialize chose, so usage, budget and
  // dedicatedVideoMemory describe the same heap.
  info.usage = budget.heapUsage[localHeap_];
  info.budget = budget.heapBudget[localHeap_];
  info.reportedByDriver = true;
  return info;
}

VkResult VulkanDevice::createDummies() {
  // The sampler of an empty slot: linear filtering, clamped, as the desktop interface's default.
  VkSamplerCreateInfo sampler{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
  sampler.magFilter = sampler.minFilter = VK_FILTER_LINEAR;
  sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
  sampler.maxLod = VK_LOD_CLAMP_NONE;
  VkResult result = vkCreateSampler(device, &sampler, nullptr, &defaultSampler);
  // The default sampler is always needed, since null descriptors do not cover samplers. The image
  // and buffer below are made only when the device cannot bind null descriptors.
  if (result != VK_SUCCESS || features.nullDescriptor) return result;

  VkImageCreateInfo image{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  image.imageType = VK_IMAGE_TYPE_2D;
  image.format = VK_FORMAT_R16G16B16A16_SFLOAT;
  image.extent = {1, 1, 1};
  image.mipLevels = image.arrayLayers = 1;
  image.samples = VK_SAMPLE_COUNT_1_BIT;
  // Sampled and storage usage together let one image fill either kind of empty slot; the buffer
  // below likewise serves as both uniform and storage buffer.
  image.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  result = vkCreateImage(device, &image, nullptr, &dummyImage);
  if (result != VK_SUCCESS) return result;
  VkMemoryRequirements requirements;
  vkGetImageMemoryRequirements(device, dummyImage, &requirements);
  result = allocator.allocate(requirements, MemoryUse::DeviceImage, dummyImageMemory);
  if (result != VK_SUCCESS) return result;
  vkBindImageMemory(device, dummyImage, dummyImageMemory.memory, dummyImageMemory.offset);
  VkImageViewCreateInfo view{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  view.image = dummyImage;
  view.viewType = VK_IMAGE_VIEW_TYPE_2D;
  view.format = image.format;
  view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  result = vkCreateImageView(device, &view, nullptr, &dummyView);
  if (result != VK_SUCCESS) return result;

  VkBufferCreateInfo buffer{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  buffer.size = 256;
  buffer.usage = VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  result = vkCreateBuffer(device, &buffer, nullptr, &dummyBuffer);
  if (result != VK_SUCCESS) return result;
  vkGetBufferMemoryRequirements(device, dummyBuffer, &requirements);
  result = allocator.allocate(requirements, MemoryUse::HostBuffer, dummyBufferMemory);
  if (result != VK_SUCCESS) return result;
  // An empty buffer slot thus reads zeros. The size has to match the one given at creation, and
  // the write relies on HostBuffer memory being mapped.
  std::memset(dummyBufferMemory.mapped, 0, 256);
  return vkBindBufferMemory(device, dummyBuffer, dummyBufferMemory.memory, dummyBufferMemory.offset);
}

// The context exists only after initialize has reached its last step, so this must not be called
// earlier. createDevice hands out only devices that got that far.
DeviceContext& VulkanDevice::immediateContext() { return *context_; }

Result VulkanDevice::checkFormatSupport(Format format, uint32_t& support) const {
  support = 0;
  const FormatInfo* info = findFormat(format);
  if (!info) return kFormatNotSupported;
  VkFormatProperties properties;
  vkGetPhysicalDeviceFormatProperties(physical, info->vkFormat, &properties);
  const VkFormatFeatureFlags f = properties.optimalTilingFeatures;
  // Support bits add up from independent driver flags, and several of them imply SupportTexture2D.
  // A format that can be sampled but not filtered, as is usual for integer formats, gets
  // SupportTexture2D without SupportShaderSample.
  if (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) support |= SupportTexture2D;
  // Sampling with a filter, as the shaders do: integer formats can only be loaded, never sampled.
  if ((f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT) && (f & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT)) {
    support |= SupportShaderSample;
  }
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) support |= SupportTexture2D | SupportRenderTarget;
  if (f & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) support |= SupportBlendable;
  if (f & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) support |= SupportTexture2D | SupportTypedUnorderedAccessView;
  if (properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) support |= SupportBuffer;
  return kOk;
}

// ---- resources ----

Result VulkanDevice::createTexture2D(const Texture2DDesc& desc, const SubresourceData* initial, Texture2DPtr& out) {
  out.reset();
  const FormatInfo* format = findFormat(desc.format);
  // Textures have a single level, layer and sample. Zero passes for those three fields and is
  // treated as one, while a zero width or height is refused. An unknown format is reported as such
  // even if the size is wrong too.
  if (desc.width == 0 || desc.height == 0 || desc.mipLevels > 1 || desc.arraySize > 1 || desc.sampleDesc.count > 1 ||
      !format) {
    return format ? kInvalidArgument : kFormatNotSupported;
  }
  if (desc.width > properties.limits.maxImageDimension2D || desc.height > properties.limits.maxImageDimension2D) {
    return kInvalidArgument;
  }
  auto texture = std::make_shared<VulkanTexture>(*this, desc, *format);
  VkMemoryRequirements requirements;
  if (desc.usage == Usage::Staging) {
    VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Rows are packed without padding. The width is widened first so that the product is computed
    // in 64 bits: 32768 by 32768 texels of 4 bytes make 4294967296, which would wrap to 0 in 32
    // bits.
    info.size = VkDeviceSize{desc.width} * desc.height * format->deviceBytes;
    info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    // A staging texture is a plain buffer, so the image slot of the pool call is a throwaway. It
    // stays null because sameImage compares the usage, and staging entries are pooled with no
    // image.
    VkImage none = VK_NULL_HANDLE;
    if (!takePooledImage(desc, none, texture->stagingBuffer, texture->memory)) {
      VkResult result = vkCreateBuffer(device, &info, nullptr, &texture->stagingBuffer);
      if (result != VK_SUCCESS) return result;
      vkGetBufferMemoryRequirements(device, texture->stagingBuffer, &requirements);
      result = allocator.allocate(requirements, MemoryUse::Readback, texture->memory);
      if (result != VK_SUCCESS) return result;
      result = vkBindBufferMemory(device, texture->stagingBuffer, texture->memory.memory, texture->memory.offset);
      if (result != VK_SUCCESS) return result;
    }
    texture->bound = true;
    out = std::move(texture);
    return kOk;
  }

  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format->vkFormat;
  info.extent = {desc.width, desc.height, 1};
  info.mipLevels = info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (desc.bindFlags & BindShaderResource) info.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if (desc.bindFlags & BindRenderTarget) info.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (desc.bindFlags & BindUnorderedAccess) info.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  VkImageFormatProperties limits;
  // The driver is asked about this exact mix of format, tiling and usage, as a format may allow
  // sampling but not storage, or allow only smaller sizes. Checking first gives a plain error
  // instead of an invalid vkCreateImage call.
  if (vkGetPhysicalDeviceImageFormatProperties(physical, info.format, info.imageType, info.tiling, info.usage, 0,
                                               &limits) != VK_SUCCESS ||
      desc.width > limits.maxExtent.width || desc.height > limits.maxExtent.height) {
    return kFormatNotSupported;
  }
  VkBuffer noBuffer = VK_NULL_HANDLE;
  if (!takePooledImage(desc, texture->image, noBuffer, texture->memory)) {
    VkResult result = vkCreateImage(device, &info, nullptr, &texture->image);
    if (result != VK_SUCCESS) return result;
    // Counts images really created; a hit in the pool skips this whole block and so does not raise
    // the number.
    createdImages_.fetch_add(1, std::memory_order_relaxed);
    vkGetImageMemoryRequirements(device, texture->image, &requirements);
    result = allocator.allocate(requirements, MemoryUse::DeviceImage, texture->memory);
    if (result != VK_SUCCESS) return result;
    result = vkBindImageMemory(device, texture->image, texture->memory.memory, texture->memory.offset);
    if (result != VK_SUCCESS) return result;
  }
  // From here on the destructor will recycle the image instead of destroying it, so this must stay
  // after the bind has succeeded.
  texture->bound = true;
  if (initial && initial->data) {
    context_->updateTexture(texture.get(), nullptr, initial->data, initial->rowPitch);
  } else {
    // New memory is undefined and a pooled image still holds its former owner's pixels, so the
    // texture is marked to be zeroed before its contents count.
    texture->needsZero = true;
  }
  out = std::move(texture);
  return kOk;
}

Result VulkanDevice::createBuffer(const BufferDesc& desc, const SubresourceData* initial, BufferPtr& out) {
  out.reset();
  if (desc.byteWidth == 0 || desc.usage == Usage::Staging) return kInvalidArgument;
  auto buffer = std::make_shared<VulkanBuffer>(*this, desc);
  const void* data = initial ? initial->data : nullptr;
  const uint32_t storage = BindShaderResource | BindUnorderedAccess;
  // Small vertex and constant buffers that no shader accesses as storage get no Vulkan buffer,
  // only a zero-filled CPU shadow. Their handle stays null, which ~VulkanBuffer and makeBufferView
  // both rely on. Initial data must hold at least byteWidth bytes.
  if ((desc.bindFlags & (BindVertexBuffer | BindConstantBuffer)) && !(desc.bindFlags & storage) &&
      desc.byteWidth <= VulkanBuffer::kVersionedLimit) {
    buffer->versioned = true;
    buffer->shadow.assign(desc.byteWidth, 0);
    if (data) std::memcpy(buffer->shadow.data(), data, desc.byteWidth);
    out = std::move(buffer);
    return kOk;
  }
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = desc.byteWidth;
  info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  if (desc.bindFlags & BindVertexBuffer) info.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (desc.bindFlags & BindConstantBuffer) info.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (desc.bindFlags & storage) info.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  VkResult result = vkCreateBuffer(device, &info, nullptr, &buffer->buffer);
  if (result != VK_SUCCESS) return result;
  VkMemoryRequirements requirements;
  vkGetBufferMemoryRequirements(device, buffer->buffer, &requirements);
  result = allocator.allocate(requirements, MemoryUse::DeviceBuffer, buffer->memory);
  if (result != VK_SUCCESS) return result;
  result = vkBindBufferMemory(device, buffer->buffer, buffer->memory.memory, buffer->memory.offset);
  if (result != VK_SUCCESS) return result;
  context_->uploadBuffer(*buffer, data);
  out = std::move(buffer);
  return kOk;
}

Result VulkanDevice::createImageView(VulkanTexture& texture, bool sampled, VkImageView& out) {
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = texture.image;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = texture.format.vkFormat;
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  // Swizzles reproduce the channel rules of these formats when read in a shader: an A8 texel of
  // 0.5 reads as (0, 0, 0, 0.5), and the unused X byte reads as alpha 1. They apply to sampled
  // views only, since Vulkan requires identity swizzles for attachments and storage images.
  if (sampled && texture.desc().format == Format::A8_UNORM) {
    info.components = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                       VK_COMPONENT_SWIZZLE_A};
  } else if (sampled && texture.desc().format == Format::B8G8R8X8_UNORM) {
    info.components.a = VK_COMPONENT_SWIZZLE_ONE;
  }
  return vkCreateImageView(device, &info, nullptr, &out);
}

template <typename View, typename Out>
Result VulkanDevice::makeTextureView(const Texture2DPtr& texture, uint32_t bind, bool sampled, Out& out) {
  out.reset();
  auto* t = static_cast<VulkanTexture*>(texture.get());
  // The bind flag was turned into image usage at creation, so a view of a kind not asked for then
  // would be invalid. Staging textures have no image to view. The cast above expects a texture
  // made by this backend.
  if (!t || t->isStaging() || !(t->desc().bindFlags & bind)) return kInvalidArgument;
  auto view = std::make_shared<View>(*this);
  // The view holds a reference to its texture, so the image cannot be retired while a view of it
  // is alive.
  view->textureRef = texture;
  const Result result = createImageView(*t, sampled, view->view);
  if (result == kOk) out = std::move(view);
  return result;
}

template <typename View, typename Out>
Result VulkanDevice::makeBufferView(const BufferPtr& buffer, uint32_t bind, Out& out) {
  out.reset();
  auto* b = static_cast<VulkanBuffer*>(buffer.get());
  // A null handle here means a versioned buffer, which has nothing on the GPU that a descriptor
  // could point to.
  if (!b || !b->buffer || !(b->desc().bindFlags & bind)) return kInvalidArgument;
  auto view = std::make_shared<View>(*this);
  view->bufferRef = buffer;
  out = std::move(view);
  return kOk;
}

Result VulkanDevice::createShaderResourceView(const Texture2DPtr& texture, ShaderResourceViewPtr& out) {
  return makeTextureView<VulkanShaderResourceView>(texture, BindShaderResource, true, out);
}

Result VulkanDevice::createShaderResourceView(const BufferPtr& buffer, ShaderResourceViewPtr& out) {
  return makeBufferView<VulkanShaderResourceView>(buffer, BindShaderResource, out);
}

Result VulkanDevice::createRenderTargetView(const Texture2DPtr& texture, RenderTargetViewPtr& out) {
  return makeTextureView<VulkanRenderTargetView>(texture, BindRenderTarget, false, out);
}

Result VulkanDevice::createUnorderedAccessView(const Texture2DPtr& texture, UnorderedAccessViewPtr& out) {
  return makeTextureView<VulkanUnorderedAccessView>(texture, BindUnorderedAccess, false, out);
}

Result VulkanDevice::createUnorderedAccessView(const BufferPtr& buffer, UnorderedAccessViewPtr& out) {
  return makeBufferView<VulkanUnorderedAccessView>(buffer, BindUnorderedAccess, out);
}

// ---- states ----

template <typename Desc, typename Ptr, typename Make>
Result VulkanDevice::deduplicate(std::map<std::string, std::weak_ptr<typename Ptr::element_type>>& table,
                                 const Desc& desc, Ptr& out, Make make) {
  const std::string key = descKey(desc);
  // The lock covers both lookup and creation, so two threads asking for the same description at
  // once end up with one object.
  std::lock_guard lock(mutex_);
  auto& slot = table[key];
  // The table holds weak pointers and so keeps no state alive. Once the last user lets go, lock()
  // yields null and the same slot is filled with a new object, which has a new id.
  out = slot.lock();
  if (out) return kOk;
  const Result result = make(out);
  if (result == kOk) slot = out;
  return result;
}

Result VulkanDevice::createBlendState(const BlendDesc& desc, BlendStatePtr& out) {
  return deduplicate(blendStates_, desc, out, [&](BlendStatePtr& made) {
    made = std::make_shared<VulkanBlendState>(*this, desc);
    return kOk;
  });
}

Result VulkanDevice::createRasterizerState(const RasterizerDesc& desc, RasterizerStatePtr& out) {
  // Checked before the table is touched, so a refused description leaves no entry.
  if (desc.fillMode == FillMode::Wireframe && !features.fillModeNonSolid) return VK_ERROR_FEATURE_NOT_PRESENT;
  return deduplicate(rasterizerStates_, desc, out, [&](RasterizerStatePtr& made) {
    made = std::make_shared<VulkanRasterizerState>(*this, desc);
    return kOk;
  });
}

Result VulkanDevice::createSamplerState(const SamplerDesc& desc, SamplerStatePtr& out) {
  return deduplicate(samplerStates_, desc, out, [&](SamplerStatePtr& made) -> Result {
    const uint32_t filter = static_cast<uint32_t>(desc.filter);
    VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    // The filter value is a set of bits: 0x1 for mip, 0x4 for magnification, 0x10 for
    // minification, 0x40 for anisotropy and 0x80 for comparison. A value of 0x14 thus filters
    // linearly within a level but picks the nearest mip.
    info.mipmapMode = (filter & 0x1) ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.magFilter = (filter & 0x4) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = (filter & 0x10) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.addressModeU = addressMode(desc.addressU);
    info.addressModeV = addressMode(desc.addressV);
    info.addressModeW = addressMode(desc.addressW);
    info.mipLodBias = desc.mipLODBias;
    if ((filter & 0x40) && properties.limits.maxSamplerAnisotropy > 1) {
      info.anisotropyEnable = VK_TRUE;
      // A request of 0 is raised to 1, the least Vulkan accepts, and a request of 16 on a device
      // limited to 8 becomes 8.
      info.maxAnisotropy =
          std::clamp<float>(static_cast<float>(desc.maxAnisotropy), 1.0f, properties.limits.maxSamplerAnisotropy);
    }
    if (filter & 0x80) {
      info.compareEnable = VK_TRUE;
      info.compareOp = compareOp(desc.comparisonFunc);
    }
    info.minLod = desc.minLOD;
    // Descriptions use the largest float, about 3.4028e38, to mean no upper limit. Anything from
    // 3.4e38 up is turned into Vulkan's own constant for that.
    info.maxLod = desc.maxLOD >= 3.4e38f ? VK_LOD_CLAMP_NONE : desc.maxLOD;
    VkSamplerCustomBorderColorCreateInfoEXT custom{VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT};
    if (!standardBorder(desc.borderColor, info.borderColor)) {
      // Colours outside the fixed set need the extension. custom is declared outside this block
      // because info.pNext points to it until vkCreateSampler returns.
      if (features.customBorderColor) {
        info.borderColor = VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
        std::memcpy(custom.customBorderColor.float32, desc.borderColor, sizeof(desc.borderColor));
        info.pNext = &custom;
      } else {
        // Without the extension the alpha alone picks the closest fixed colour, so a red border
        // {1, 0, 0, 1} becomes opaque white and {1, 0, 0, 0.5} transparent black.
        info.borderColor =
            desc.borderColor[3] > 0.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
      }
    }
    auto sampler = std::make_shared<VulkanSamplerState>(*this, desc);
    const VkResult result = vkCreateSampler(device, &info, nullptr, &sampler->sampler);
    if (result != VK_SUCCESS) return result;
    made = std::move(sampler);
    return kOk;
  });
}

// ---- shaders ----

VkResult VulkanDevice::createShaderModule(const std::vector<uint32_t>& words, VkShaderModule& out) {
  // Only the copy given to the driver loses its semantics; the words kept in ShaderCode are
  // unchanged.
  const std::vector<uint32_t> code = Spirv::withoutSemantics(words);
  VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
  info.codeSize = code.size() * 4;
  info.pCode = code.data();
  return vkCreateShaderModule(device, &info, nullptr, &out);
}

Result VulkanDevice::createShaderCode(const void* code, size_t size, ShaderStage stage, ShaderCode& out) {
  // size counts bytes, and SPIR-V is made of 32-bit words, so it must divide by 4. The pointer is
  // read as uint32_t and needs matching alignment.
  if (!code || size % 4 != 0) return kInvalidArgument;
  const auto* words = static_cast<const uint32_t*>(code);
  // Reflection reads the caller's words before any patching, so a patch that changes what was
  // reflected has to update info too, as the vertex branch below does.
  Result result = reflectModule(words, size / 4, out.info);
  if (result != kOk) return result;
  if (out.info.reflection.stage != stage) return kInvalidArgument;
  out.words.assign(words, words + size / 4);
  Spirv::storageImagesAsHalfFloat(out.words);
  if (stage == ShaderStage::Pixel) {
    Spirv::rewriteDualSourceOutput(out.words);
    // The interlock is added only where it has an effect: the shader writes storage, the device
    // offers the feature, and fragments do not already run in order.
    if (out.info.writesStorage && features.fragmentShaderInterlock && !features.orderedFragments) {
      Spirv::addPixelInterlock(out.words);
    }
  } else if (stage == ShaderStage::Vertex) {
    // Vertex and pixel shaders may use the same binding numbers, and moving the vertex ones up by
    // a constant lets both share one descriptor set. The module and the reflected list must move
    // by the same amount, or descriptors would be bound to the wrong slots.
    Spirv::offsetBindings(out.words, kVertexBindingOffset);
    for (DescriptorBinding& b : out.info.bindings) b.binding += kVertexBindingOffset;
  }
  return createShaderModule(out.words, out.module);
}

template <typename Shader, typename Out>
Result VulkanDevice::makeShader(const void* code, size_t size, ShaderStage stage, Out& out) {
  out.reset();
  ShaderCode shader;
  const Result result = createShaderCode(code, size, stage, shader);
  if (result != kOk) {
    // Until the shader object exists no destructor owns the module, so it is destroyed here. This
    // can happen at once, because no command has used it yet.
    if (shader.module) vkDestroyShaderModule(device, shader.module, nullptr);
    return result;
  }
  out = std::make_shared<Shader>(*this, std::move(shader));
  return kOk;
}

Result VulkanDevice::createVertexShader(const void* code, size_t size, VertexShaderPtr& out) {
  return makeShader<VulkanVertexShader>(code, size, ShaderStage::Vertex, out);
}

Result VulkanDevice::createPixelShader(const void* code, size_t size, PixelShaderPtr& out) {
  return makeShader<VulkanPixelShader>(code, size, ShaderStage::Pixel, out);
}

Result VulkanDevice::createComputeShader(const void* code, size_t size, ComputeShaderPtr& out) {
  // The concrete type is needed to fill in layout and pipeline, so the shader is built in a local
  // and passed to out only when complete. On an early return its destructor retires the module.
  std::shared_ptr<VulkanComputeShader> cs;
  Result result = makeShader<VulkanComputeShader>(code, size, ShaderStage::Compute, cs);
  if (result != kOk) return result;
  std::vector<LayoutBinding> bindings;
  for (const DescriptorBinding& b : cs->code.info.bindings) bindings.push_back({b, ShaderStage::Compute});
  result = pipelineLayout(bindings, cs->layout);
  if (result != kOk) return result;
  // Compute pipelines depend on nothing but the shader, so they are made with it.
  VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
  info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = cs->code.module;
  info.stage.pName = cs->code.info.entryPoint.c_str();
  // The layout comes from the shared cache, so compute shaders with the same bindings in the same
  // order use the same one.
  info.layout = cs->layout->layout;
  result = vkCreateComputePipelines(device, pipelineCache, 1, &info, nullptr, &cs->pipeline);
  if (result != VK_SUCCESS) return result;
  out = std::move(cs);
  return kOk;
}

Result VulkanDevice::createInputLayout(const InputElementDesc* elements, uint32_t count, const void* vertexShaderCode,
                                       size_t size, InputLayoutPtr& out) {
  out.reset();
  // The vertex shader is needed because Vulkan attributes are tied to locations, while the
  // elements name semantics; reflection supplies the link. A null element list is fine when count
  // is zero.
  if (!vertexShaderCode || size % 4 != 0 || (count && !elements)) return kInvalidArgument;
  ModuleInfo info;
  Result result = reflectModule(static_cast<const uint32_t*>(vertexShaderCode), size / 4, info);
  if (result != kOk) return result;
  if (info.reflection.stage != ShaderStage::Vertex) return kInvalidArgument;
  auto layout = std::make_shared<VulkanInputLayout>(*this);
  uint32_t offset = 0;
  std::vector<bool> covered(info.inputs.size(), false);
  for (uint32_t i = 0; i < count; ++i) {
    const InputElementDesc& e = elements[i];
    const FormatInfo* format = findFormat(e.format);
    if (!format || e.inputSlot != 0) return kInvalidArgument;
    // An explicit offset restarts the running position, and an appended element follows the one
    // before it. Three appended elements of 12, 8 and 4 bytes land at 0, 12 and 20.
    if (e.alignedByteOffset != kAppendAlignedElement) offset = e.alignedByteOffset;
    std::string name;
    uint32_t index = 0;
    Spirv::splitSemantic(e.semanticName, name, index);
    // An index may come from the name, from the semanticIndex field or from both, and the two are
    // added. A name split into TEXCOORD and 1 with a semanticIndex of 2 is looked up as TEXCOORD3.
    const std::string semantic = name + std::to_string(index + e.semanticIndex);
    // The loop does not stop at the first match, so one element can feed several inputs with its
    // semantic. An element that matches none is ignored, but its size still advances the offset.
    for (size_t k = 0; k < info.inputs.size(); ++k) {
      if (info.inputs[k].semantic != semantic) continue;
      layout->attributes.push_back({info.inputs[k].location, 0, format->vkFormat, offset});
      covered[k] = true;
    }
    // All elements share slot 0 and therefore one step rate, so a single per-instance element
    // makes the whole layout per instance.
    layout->perInstance |= e.perInstance != 0;
    offset += format->deviceBytes;
  }
  // An input without an element would read undefined data, so a layout must cover all of them;
  // extra elements do no harm.
  if (std::find(covered.begin(), covered.end(), false) != covered.end()) return kInvalidArgument;
  out = std::move(layout);
  return kOk;
}

Result VulkanDevice::prepareGraphicsPipeline(const GraphicsPipelineDesc& desc) {
  return context_->prepareGraphicsPipeline(desc);
}

Result VulkanDevice::pipelineLayout(const std::vector<LayoutBinding>& bindings,
                                    std::shared_ptr<const PipelineLayout>& out) {
  std::string key;
  for (const LayoutBinding& b : bindings) {
    // Each binding adds four 32-bit fields, 16 bytes, to the key, so two bindings give 32. They
    // are taken in list order, and the same bindings in another order make a separate layout. The
    // stage is part of the key because it ends up in the layout's stage flags.
    const uint32_t fields[] = {b.binding.binding, static_cast<uint32_t>(b.binding.type), b.binding.count,
                               static_cast<uint32_t>(b.stage)};
    key.append(reinterpret_cast<const char*>(fields), sizeof(fields));
  }
  std::lock_guard lock(mutex_);
  auto it = layouts_.find(key);
  if (it != layouts_.end()) {
    out = it->second;
    return kOk;
  }
  auto layout = std::make_shared<PipelineLayout>();
  layout->bindings = bindings;
  std::vector<VkDescriptorSetLayoutBinding> vk;
  for (const LayoutBinding& b : bindings) {
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = b.binding.binding;
    binding.descriptorType = b.binding.type;
    binding.descriptorCount = b.binding.count;
    binding.stageFlags = b.stage == ShaderStage::Vertex  ? VK_SHADER_STAGE_VERTEX_BIT
                         : b.stage == ShaderStage::Pixel ? VK_SHADER_STAGE_FRAGMENT_BIT
                                                         : VK_SHADER_STAGE_COMPUTE_BIT;
    vk.push_back(binding);
    // The sum counts descriptors, not bindings: an array of 4 adds 4.
    layout->descriptorCount += b.binding.count;
  }
  VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  // Descriptors are written straight into the command buffer with cmdPushDescriptorSet, so no
  // pools or descriptor sets have to be managed.
  setInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
  setInfo.bindingCount = static_cast<uint32_t>(vk.size());
  setInfo.pBindings = vk.data();
  VkResult result = vkCreateDescriptorSetLayout(device, &setInfo, nullptr, &layout->setLayout);
  if (result != VK_SUCCESS) return result;
  VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
  info.setLayoutCount = 1;
  info.pSetLayouts = &layout->setLayout;
  result = vkCreatePipelineLayout(device, &info, nullptr, &layout->layout);
  if (result != VK_SUCCESS) {
    // The half-built layout is not in the cache yet, and the destructor frees only cached ones, so
    // the set layout is released by hand.
    vkDestroyDescriptorSetLayout(device, layout->setLayout, nullptr);
    return result;
  }
  layouts_[key] = layout;
  out = std::move(layout);
  return kOk;
}

// ---- deferred freeing ----

void VulkanDevice::retire(std::function<void()> destroy) {
  std::lock_guard lock(mutex_);
  // The tag is the serial being recorded, since those commands may be the last to use the handle.
  // Objects can be dropped on any thread, hence the lock.
  retired_.push_back({recordingSerial(), std::move(destroy)});
}

void VulkanDevice::retireObjectId(uint32_t id) {
  std::lock_guard lock(mutex_);
  retiredIds_.push_back(id);
}

std::vector<uint32_t> VulkanDevice::takeRetiredIds() {
  std::lock_guard lock(mutex_);
  // The list is swapped for an empty one under the lock, so each reported id is delivered exactly
  // once.
  return std::exchange(retiredIds_, {});
}

void VulkanDevice::collectGarbage(uint64_t completedSerial) {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard lock(mutex_);
    // Entries are queued in serial order, so the scan stops at the first one still pending. With
    // serials 3, 3 and 5 and a completed serial of 4, the first two are taken and the last waits.
    while (!retired_.empty() && retired_.front().serial <= completedSerial) {
      ready.push_back(std::move(retired_.front().destroy));
      retired_.pop_front();
    }
  }
  // The closures run after the lock is released because some need it themselves: those of finished
  // textures call recycleImage, which locks the same mutex.
  for (auto& destroy : ready) destroy();
}

// ---- reuse of released images ----

namespace {

// An image's size, format and usage are fixed at creation, so a pooled one may be reused only if
// all these fields agree. The bind flags count because they decided the Vulkan usage bits.
bool sameImage(const Texture2DDesc& a, const Texture2DDesc& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format && a.usage == b.usage &&
         a.bindFlags == b.bindFlags && a.cpuAccessFlags == b.cpuAccessFlags && a.miscFlags == b.miscFlags &&
         a.sampleDesc.count == b.sampleDesc.count && a.mipLevels == b.mipLevels && a.arraySize == b.arraySize;
}

}  // namespace

bool VulkanDevice::takePooledImage(const Texture2DDesc& desc, VkImage& image, VkBuffer& buffer, Allocation& memory) {
  std::lock_guard lock(mutex_);
  // The newest match: its memory is the most likely to be warm.
  for (auto it = imagePool_.rbegin(); it != imagePool_.rend(); ++it) {
    if (!sameImage(it->desc, desc)) continue;
    image = it->image;
    buffer = it->buffer;
    memory = it->memory;
    // The entry leaves the byte count together with the pool, and from here the new texture owns
    // the handles and memory.
    imagePoolBytes_ -= memory.size;
    // A reverse iterator's base() points one element past the one it refers to, so it is advanced
    // first. For the last of three entries, it.base() is end(), while std::next(it).base() is that
    // last entry.
    imagePool_.erase(std::next(it).base());
    return true;
  }
  return false;
}

void VulkanDevice::recycleImage(const Texture2DDesc& desc, VkImage image, VkBuffer buffer, const Allocation& memory) {
  {
    std::lock_guard lock(mutex_);
    imagePool_.push_back({desc, image, buffer, memory});
    imagePoolBytes_ += memory.size;
  }
  // Trimming happens after the lock above is released, as destroyPooledImages takes it again. An
  // image larger than the whole limit pushes out the rest and is then dropped itself.
  destroyPooledImages(kImagePoolBytes);
}

void VulkanDevice::destroyPooledImages(VkDeviceSize keepBytes) {
  std::vector<PooledImage> gone;
  {
    std::lock_guard lock(mutex_);
    // Drops the entries that were released longest ago until the rest fits. With three images of
    // 40 MiB and a limit of 100, the total of 120 loses one entry and stops at 80. A limit of 0
    // empties the pool.
    while (!imagePool_.empty() && imagePoolBytes_ > keepBytes) {
      imagePoolBytes_ -= imagePool_.front().memory.size;
      gone.push_back(imagePool_.front());
      imagePool_.pop_front();
    }
  }
  // No fence is needed here: entries reach the pool through the retire queue, so the GPU is done
  // with them. Destroying outside the lock keeps other threads from waiting on the driver.
  for (const PooledImage& p : gone) {
    if (p.image) vkDestroyImage(device, p.image, nullptr);
    if (p.buffer) vkDestroyBuffer(device, p.buffer, nullptr);
    allocator.free(p.memory);
  }
}

Result createDevice(const DeviceOptions& options, std::unique_ptr<Device>& out) {
  out.reset();
  auto device = std::make_unique<VulkanDevice>();
  const Result result = device->initialize(options);
  // On failure the local device is destroyed on return, which cleans up whatever initialize had
  // built, and out stays empty.
  if (result != kOk) return result;
  out = std::move(device);
  return kOk;
}

}  // namespace Platform::Gpu
