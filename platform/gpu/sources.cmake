# The GPU layer: Vulkan for the device, shaderc for run-time HLSL compiling (linked statically:
# the shared library of the distribution is underlinked), SPIRV-Cross for reflection.
file(GLOB KINELO_PLATFORM_GPU_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources(kinelo_platform PRIVATE ${KINELO_PLATFORM_GPU_SOURCES})

pkg_check_modules(KINELO_VULKAN REQUIRED IMPORTED_TARGET vulkan)
pkg_check_modules(KINELO_SPIRV_CROSS REQUIRED IMPORTED_TARGET spirv-cross-c-shared)
target_link_libraries(kinelo_platform PRIVATE PkgConfig::KINELO_VULKAN PkgConfig::KINELO_SPIRV_CROSS)
target_link_libraries(kinelo_platform_internal INTERFACE PkgConfig::KINELO_VULKAN PkgConfig::KINELO_SPIRV_CROSS)
# The compiling itself, and the compiler program that runs it for the layer's compileHlsl. Every
# program that links the layer finds the compiler program beside itself, so it is built first.
add_library(kinelo_hlsl STATIC ${CMAKE_CURRENT_LIST_DIR}/compiler/HlslCompile.cpp)
target_link_libraries(kinelo_hlsl PRIVATE
  -Wl,--start-group shaderc_combined glslang MachineIndependent OSDependent OGLCompiler GenericCodeGen SPIRV
  SPIRV-Tools-opt SPIRV-Tools -Wl,--end-group Threads::Threads)
add_executable(kinelo2-shader-compiler ${CMAKE_CURRENT_LIST_DIR}/compiler/main.cpp)
target_link_libraries(kinelo2-shader-compiler PRIVATE kinelo_hlsl)
target_link_libraries(kinelo_platform PRIVATE kinelo_hlsl)
add_dependencies(kinelo_platform kinelo2-shader-compiler)
# shaderc's headers are kept from the folders above like those of the layer's own libraries.
kinelo_guard_linked_library_headers(kinelo_hlsl)
# Vulkan structures are value-initialised from their type field ({VK_STRUCTURE_TYPE_...}).
set_source_files_properties(${KINELO_PLATFORM_GPU_SOURCES} PROPERTIES COMPILE_OPTIONS -Wno-missing-field-initializers)
