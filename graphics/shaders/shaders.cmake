# Built-in shaders: every <name>.<vs|ps|cs>.hlsl here is compiled with glslc at build time and
# embedded in kinelo_graphics under <name> (Media::EmbeddedShaders::find). The flags match the
# run-time compiler of platform/gpu/ShaderCompiler.cpp: keep the two in step.
find_program(KINELO_GLSLC glslc REQUIRED)
file(GLOB KINELO_SHADER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.hlsl)
set(KINELO_SHADER_OUT ${CMAKE_CURRENT_BINARY_DIR}/shaders)
file(MAKE_DIRECTORY ${KINELO_SHADER_OUT})
set(KINELO_GLSLC_FLAGS
  -x hlsl --target-env=vulkan1.1 --target-spv=spv1.3 -fhlsl-iomap -fhlsl-functionality1 -fauto-bind-uniforms
  -fcbuffer-binding-base 0 -ftexture-binding-base 16 -fsampler-binding-base 48 -fuav-binding-base 64
  -g -Werror)
set(KINELO_SHADER_BINARIES)
foreach(source IN LISTS KINELO_SHADER_SOURCES)
  get_filename_component(file ${source} NAME)
  if(NOT file MATCHES "^(.+)\\.(vs|ps|cs)\\.hlsl$")
    message(FATAL_ERROR "shader ${file}: name it <name>.vs.hlsl, <name>.ps.hlsl or <name>.cs.hlsl")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(stage_vs vert)
  set(stage_ps frag)
  set(stage_cs comp)
  set(stage ${stage_${CMAKE_MATCH_2}})
  set(binary ${KINELO_SHADER_OUT}/${name}.spv)
  add_custom_command(
    OUTPUT ${binary}
    COMMAND ${KINELO_GLSLC} ${KINELO_GLSLC_FLAGS} -fshader-stage=${stage} -MD -MF ${binary}.d -o ${binary} ${source}
    DEPENDS ${source}
    DEPFILE ${binary}.d
    COMMENT "Compiling shader ${file}"
    VERBATIM)
  list(APPEND KINELO_SHADER_BINARIES ${binary})
endforeach()
set(KINELO_SHADER_TABLE ${KINELO_SHADER_OUT}/EmbeddedShaderTable.cpp)
add_custom_command(
  OUTPUT ${KINELO_SHADER_TABLE}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${KINELO_SHADER_TABLE} "-DINPUTS=${KINELO_SHADER_BINARIES}"
          -P ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  DEPENDS ${KINELO_SHADER_BINARIES} ${CMAKE_CURRENT_LIST_DIR}/embed.cmake
  COMMENT "Embedding the built-in shaders"
  VERBATIM)
target_sources(kinelo_graphics PRIVATE ${KINELO_SHADER_TABLE})
