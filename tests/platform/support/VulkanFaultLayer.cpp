// A Vulkan layer that makes chosen calls fail, so that the tests can drive the GPU layer's failure
// paths on a device that never fails by itself. The loader finds it through the manifest the build
// writes next to it (VK_ADD_LAYER_PATH) and enables it by name (VK_INSTANCE_LAYERS); the tests load
// the same library and arm it through the two functions at the end.
//
// Only the calls of kCalls are intercepted; every other call goes straight to the next layer or the
// driver. One instance and its devices at a time is all the tests need, but the dispatch maps are
// keyed by the loader's dispatch key like any layer's.

#include <vulkan/vk_layer.h>
#include <vulkan/vulkan.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#define FAULT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum Call {
  kCreateDevice,
  kAllocateMemory,
  kBeginCommandBuffer,
  kEndCommandBuffer,
  kQueueSubmit,
  kWaitForFences,
  kCallCount
};
constexpr const char* kCalls[kCallCount] = {"vkCreateDevice",     "vkAllocateMemory", "vkBeginCommandBuffer",
                                            "vkEndCommandBuffer", "vkQueueSubmit",    "vkWaitForFences"};

// The armed fault: the call fails once it has passed `skip` more times; from then on it keeps
// failing until disarmed, as a lost device or exhausted memory would. While waits fail, fences also
// never read as signalled, so that the code under test does reach a wait however fast the device is.
struct Fault {
  std::atomic<int> call{-1};
  std::atomic<int> skip{0};
  std::atomic<int> result{VK_SUCCESS};
};
Fault fault;
std::atomic<unsigned> counts[kCallCount];

int callIndex(const char* name) {
  for (int i = 0; i < kCallCount; ++i) {
    if (std::strcmp(name, kCalls[i]) == 0) return i;
  }
  return -1;
}

// Counts the call and tells whether it is to fail, with the code to return.
bool injected(Call call, VkResult& result) {
  counts[call].fetch_add(1);
  if (fault.call.load() != call) return false;
  if (fault.skip.fetch_sub(1) > 0) return false;
  fault.skip.store(0);
  result = static_cast<VkResult>(fault.result.load());
  return true;
}

void* dispatchKey(const void* handle) { return *static_cast<void* const*>(handle); }

struct InstanceTable {
  VkInstance instance = VK_NULL_HANDLE;
  PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
  PFN_vkDestroyInstance destroyInstance = nullptr;
};

struct DeviceTable {
  PFN_vkGetDeviceProcAddr getDeviceProcAddr = nullptr;
  PFN_vkDestroyDevice destroyDevice = nullptr;
  PFN_vkAllocateMemory allocateMemory = nullptr;
  PFN_vkBeginCommandBuffer beginCommandBuffer = nullptr;
  PFN_vkEndCommandBuffer endCommandBuffer = nullptr;
  PFN_vkQueueSubmit queueSubmit = nullptr;
  PFN_vkWaitForFences waitForFences = nullptr;
  PFN_vkGetFenceStatus getFenceStatus = nullptr;
};

std::mutex tablesMutex;
std::unordered_map<void*, InstanceTable> instances;
std::unordered_map<void*, DeviceTable> devices;
VkInstance lastInstance = VK_NULL_HANDLE;

InstanceTable instanceTable(const void* handle) {
  std::lock_guard lock(tablesMutex);
  auto found = instances.find(dispatchKey(handle));
  return found == instances.end() ? InstanceTable{} : found->second;
}

// Queues and command buffers share their device's dispatch key.
DeviceTable deviceTable(const void* handle) {
  std::lock_guard lock(tablesMutex);
  return devices.at(dispatchKey(handle));
}

template <typename Info, typename Link>
Link* findLink(const Info* info, VkStructureType type) {
  auto* link = static_cast<Link*>(const_cast<void*>(info->pNext));
  while (link && !(link->sType == type && link->function == VK_LAYER_LINK_INFO)) {
    link = static_cast<Link*>(const_cast<void*>(link->pNext));
  }
  return link;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getInstanceProcAddr(VkInstance instance, const char* name);
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getDeviceProcAddr(VkDevice device, const char* name);

VKAPI_ATTR VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo* info, const VkAllocationCallbacks* allocator,
                                              VkInstance* out) {
  auto* link =
      findLink<VkInstanceCreateInfo, VkLayerInstanceCreateInfo>(info, VK_STRUCTURE_TYPE_LOADER_INSTANCE_CREATE_INFO);
  if (!link) return VK_ERROR_INITIALIZATION_FAILED;
  const PFN_vkGetInstanceProcAddr next = link->u.pLayerInfo->pfnNextGetInstanceProcAddr;
  link->u.pLayerInfo = link->u.pLayerInfo->pNext;
  auto create = reinterpret_cast<PFN_vkCreateInstance>(next(VK_NULL_HANDLE, "vkCreateInstance"));
  const VkResult result = create(info, allocator, out);
  if (result != VK_SUCCESS) return result;
  InstanceTable table;
  table.instance = *out;
  table.getInstanceProcAddr = next;
  table.destroyInstance = reinterpret_cast<PFN_vkDestroyInstance>(next(*out, "vkDestroyInstance"));
  std::lock_guard lock(tablesMutex);
  instances[dispatchKey(*out)] = table;
  lastInstance = *out;
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyInstance(VkInstance instance, const VkAllocationCallbacks* allocator) {
  const InstanceTable table = instanceTable(instance);
  {
    std::lock_guard lock(tablesMutex);
    instances.erase(dispatchKey(instance));
    if (lastInstance == instance) lastInstance = VK_NULL_HANDLE;
  }
  if (table.destroyInstance) table.destroyInstance(instance, allocator);
}

VKAPI_ATTR VkResult VKAPI_CALL createDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* info,
                                            const VkAllocationCallbacks* allocator, VkDevice* out) {
  VkResult failure;
  if (injected(kCreateDevice, failure)) return failure;
  auto* link = findLink<VkDeviceCreateInfo, VkLayerDeviceCreateInfo>(info, VK_STRUCTURE_TYPE_LOADER_DEVICE_CREATE_INFO);
  if (!link) return VK_ERROR_INITIALIZATION_FAILED;
  const PFN_vkGetInstanceProcAddr nextInstance = link->u.pLayerInfo->pfnNextGetInstanceProcAddr;
  const PFN_vkGetDeviceProcAddr next = link->u.pLayerInfo->pfnNextGetDeviceProcAddr;
  link->u.pLayerInfo = link->u.pLayerInfo->pNext;
  VkInstance instance;
  {
    std::lock_guard lock(tablesMutex);
    instance = lastInstance;
  }
  auto create = reinterpret_cast<PFN_vkCreateDevice>(nextInstance(instance, "vkCreateDevice"));
  const VkResult result = create(physical, info, allocator, out);
  if (result != VK_SUCCESS) return result;
  DeviceTable table;
  table.getDeviceProcAddr = next;
  table.destroyDevice = reinterpret_cast<PFN_vkDestroyDevice>(next(*out, "vkDestroyDevice"));
  table.allocateMemory = reinterpret_cast<PFN_vkAllocateMemory>(next(*out, "vkAllocateMemory"));
  table.beginCommandBuffer = reinterpret_cast<PFN_vkBeginCommandBuffer>(next(*out, "vkBeginCommandBuffer"));
  table.endCommandBuffer = reinterpret_cast<PFN_vkEndCommandBuffer>(next(*out, "vkEndCommandBuffer"));
  table.queueSubmit = reinterpret_cast<PFN_vkQueueSubmit>(next(*out, "vkQueueSubmit"));
  table.waitForFences = reinterpret_cast<PFN_vkWaitForFences>(next(*out, "vkWaitForFences"));
  table.getFenceStatus = reinterpret_cast<PFN_vkGetFenceStatus>(next(*out, "vkGetFenceStatus"));
  std::lock_guard lock(tablesMutex);
  devices[dispatchKey(*out)] = table;
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyDevice(VkDevice device, const VkAllocationCallbacks* allocator) {
  const DeviceTable table = deviceTable(device);
  {
    std::lock_guard lock(tablesMutex);
    devices.erase(dispatchKey(device));
  }
  table.destroyDevice(device, allocator);
}

VKAPI_ATTR VkResult VKAPI_CALL allocateMemory(VkDevice device, const VkMemoryAllocateInfo* info,
                                              const VkAllocationCallbacks* allocator, VkDeviceMemory* out) {
  VkResult failure;
  if (injected(kAllocateMemory, failure)) return failure;
  return deviceTable(device).allocateMemory(device, info, allocator, out);
}

VKAPI_ATTR VkResult VKAPI_CALL beginCommandBuffer(VkCommandBuffer commands, const VkCommandBufferBeginInfo* info) {
  VkResult failure;
  if (injected(kBeginCommandBuffer, failure)) return failure;
  return deviceTable(commands).beginCommandBuffer(commands, info);
}

VKAPI_ATTR VkResult VKAPI_CALL endCommandBuffer(VkCommandBuffer commands) {
  VkResult failure;
  if (injected(kEndCommandBuffer, failure)) return failure;
  return deviceTable(commands).endCommandBuffer(commands);
}

VKAPI_ATTR VkResult VKAPI_CALL queueSubmit(VkQueue queue, uint32_t count, const VkSubmitInfo* submits, VkFence fence) {
  VkResult failure;
  if (injected(kQueueSubmit, failure)) return failure;
  return deviceTable(queue).queueSubmit(queue, count, submits, fence);
}

VKAPI_ATTR VkResult VKAPI_CALL waitForFences(VkDevice device, uint32_t count, const VkFence* fences, VkBool32 all,
                                             uint64_t timeout) {
  VkResult failure;
  if (injected(kWaitForFences, failure)) return failure;
  return deviceTable(device).waitForFences(device, count, fences, all, timeout);
}

VKAPI_ATTR VkResult VKAPI_CALL getFenceStatus(VkDevice device, VkFence fence) {
  if (fault.call.load() == kWaitForFences) return VK_NOT_READY;
  return deviceTable(device).getFenceStatus(device, fence);
}

// The device-level calls this layer answers itself; null for the others.
PFN_vkVoidFunction deviceFunction(const char* name) {
  struct Entry {
    const char* name;
    PFN_vkVoidFunction function;
  };
  static const Entry entries[] = {
      {"vkGetDeviceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(getDeviceProcAddr)},
      {"vkDestroyDevice", reinterpret_cast<PFN_vkVoidFunction>(destroyDevice)},
      {"vkAllocateMemory", reinterpret_cast<PFN_vkVoidFunction>(allocateMemory)},
      {"vkBeginCommandBuffer", reinterpret_cast<PFN_vkVoidFunction>(beginCommandBuffer)},
      {"vkEndCommandBuffer", reinterpret_cast<PFN_vkVoidFunction>(endCommandBuffer)},
      {"vkQueueSubmit", reinterpret_cast<PFN_vkVoidFunction>(queueSubmit)},
      {"vkWaitForFences", reinterpret_cast<PFN_vkVoidFunction>(waitForFences)},
      {"vkGetFenceStatus", reinterpret_cast<PFN_vkVoidFunction>(getFenceStatus)},
  };
  for (const Entry& entry : entries) {
    if (std::strcmp(name, entry.name) == 0) return entry.function;
  }
  return nullptr;
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getDeviceProcAddr(VkDevice device, const char* name) {
  if (PFN_vkVoidFunction own = deviceFunction(name)) return own;
  return deviceTable(device).getDeviceProcAddr(device, name);
}

VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL getInstanceProcAddr(VkInstance instance, const char* name) {
  if (std::strcmp(name, "vkGetInstanceProcAddr") == 0) return reinterpret_cast<PFN_vkVoidFunction>(getInstanceProcAddr);
  if (std::strcmp(name, "vkCreateInstance") == 0) return reinterpret_cast<PFN_vkVoidFunction>(createInstance);
  if (std::strcmp(name, "vkDestroyInstance") == 0) return reinterpret_cast<PFN_vkVoidFunction>(destroyInstance);
  if (std::strcmp(name, "vkCreateDevice") == 0) return reinterpret_cast<PFN_vkVoidFunction>(createDevice);
  if (PFN_vkVoidFunction own = deviceFunction(name)) return own;
  if (!instance) return nullptr;
  const InstanceTable table = instanceTable(instance);
  return table.getInstanceProcAddr ? table.getInstanceProcAddr(instance, name) : nullptr;
}

}  // namespace

FAULT_EXPORT VKAPI_ATTR VkResult VKAPI_CALL vkNegotiateLoaderLayerInterfaceVersion(VkNegotiateLayerInterface* version) {
  if (version->sType != LAYER_NEGOTIATE_INTERFACE_STRUCT || version->loaderLayerInterfaceVersion < 2) {
    return VK_ERROR_INITIALIZATION_FAILED;
  }
  version->loaderLayerInterfaceVersion = 2;
  version->pfnGetInstanceProcAddr = getInstanceProcAddr;
  version->pfnGetDeviceProcAddr = getDeviceProcAddr;
  version->pfnGetPhysicalDeviceProcAddr = nullptr;
  return VK_SUCCESS;
}

// Arms the fault: `call` (a name of kCalls; null disarms) passes `skip` more times, then fails
// with `result` every time. Clears the call counts. Returns false for a call the layer does not know.
FAULT_EXPORT bool kineloFaultArm(const char* call, int skip, int result) {
  for (auto& count : counts) count.store(0);
  if (!call) {
    fault.call.store(-1);
    return true;
  }
  const int index = callIndex(call);
  if (index < 0) return false;
  fault.skip.store(skip);
  fault.result.store(result);
  fault.call.store(index);
  return true;
}

// How often `call` reached the layer since the last arming.
FAULT_EXPORT unsigned kineloFaultCount(const char* call) {
  const int index = callIndex(call);
  return index < 0 ? 0 : counts[index].load();
}
