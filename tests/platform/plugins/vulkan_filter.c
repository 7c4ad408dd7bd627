/* A filter plug-in of the plug-in tests that drives the host's Vulkan device itself: it clears the
 * image it is handed to (0.25, 0.5, 0.75, 1) with vkCmdClearColorImage on the handed queue and waits
 * for that before it returns. Built here because it includes the Vulkan header, which only the
 * platform folders may. */
#include <vulkan/vulkan.h>

#include "kinelo2_plugin.h"

static bool clear_image(const GPU_IMAGE_INFO* info) {
  VkDevice device = (VkDevice)info->device;
  VkCommandPoolCreateInfo pool_info = {VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  pool_info.queueFamilyIndex = info->queue_family;
  VkCommandPool pool = VK_NULL_HANDLE;
  if (vkCreateCommandPool(device, &pool_info, NULL, &pool) != VK_SUCCESS) return false;
  VkCommandBufferAllocateInfo allocate = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  allocate.commandPool = pool;
  allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocate.commandBufferCount = 1;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  bool done = false;
  if (vkAllocateCommandBuffers(device, &allocate, &commands) == VK_SUCCESS) {
    VkCommandBufferBeginInfo begin = {VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    VkClearColorValue color = {{0.25f, 0.5f, 0.75f, 1.0f}};
    VkImageSubresourceRange range = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdClearColorImage(commands, (VkImage)info->image, (VkImageLayout)info->layout, &color, 1, &range);
    vkEndCommandBuffer(commands);
    VkFenceCreateInfo fence_info = {VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (vkCreateFence(device, &fence_info, NULL, &fence) == VK_SUCCESS) {
      VkSubmitInfo submit = {VK_STRUCTURE_TYPE_SUBMIT_INFO};
      submit.commandBufferCount = 1;
      submit.pCommandBuffers = &commands;
      if (vkQueueSubmit((VkQueue)info->queue, 1, &submit, fence) == VK_SUCCESS) {
        done = vkWaitForFences(device, 1, &fence, VK_TRUE, UINT64_MAX) == VK_SUCCESS;
      }
      vkDestroyFence(device, fence, NULL);
    }
  }
  vkDestroyCommandPool(device, pool, NULL);
  return done;
}

static bool proc_video(FILTER_PROC_VIDEO* video) {
  GPU_IMAGE_INFO* info = video->get_image_texture2d();
  return info && clear_image(info);
}

static void* g_items[] = {NULL};

static FILTER_PLUGIN_TABLE g_table = {
    1, u"Test Vulkan", NULL, u"test Vulkan filter", g_items, proc_video, NULL,
};

KINELO2_EXPORT FILTER_PLUGIN_TABLE* GetFilterPluginTable(void) { return &g_table; }
