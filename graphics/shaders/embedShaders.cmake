# kinelo_embed_shaders(TARGET <library> SOURCE_DIR <dir> TABLE <C++ namespace> [INCLUDE_DIRS <dir>...])
# Every <name>.<vs|ps|cs>.hlsl of the folder is compiled with glslc at build time and embedded in the
# library as the table TABLE::kEntries of Media::EmbeddedShaders::Entry records (graphics/shaders for
# the layer's own shaders, effects/filters/shaders for the filters'). The flags match the run-time
# compiler of platform/gpu/ShaderCompiler.cpp: keep the two in step.
find_program(KINELO_GLSLC glslc REQUIRED)
function(kinelo_embed_shaders)
  cmake_parse_arguments(S "" "TARGET;SOURCE_DIR;TABLE" "INCLUDE_DIRS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${S_SOURCE_DIR}/*.hlsl)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed.cmake)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  file(MAKE_DIRECTORY ${out})
  set(flags
    -x hlsl --target-env=vulkan1.1 --target-spv=spv1.3 -fhlsl-iomap -fhlsl-functionality1 -fauto-bind-uniforms
    -fcbuffer-binding-base 0 -ftexture-binding-base 16 -fsampler-binding-base 48 -fuav-binding-base 64
    -g -Werror)
  foreach(dir IN LISTS S_INCLUDE_DIRS)
    list(APPEND flags -I ${dir})
  endforeach()
  set(binaries)
  foreach(source IN LISTS sources)
    get_filename_component(file ${source} NAME)
    if(NOT file MATCHES "^(.+)\\.(vs|ps|cs)\\.hlsl$")
      message(FATAL_ERROR "shader ${file}: name it <name>.vs.hlsl, <name>.ps.hlsl or <name>.cs.hlsl")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(stage_vs vert)
    set(stage_ps frag)
    set(stage_cs comp)
    set(stage ${stage_${CMAKE_MATCH_2}})
    set(binary ${out}/${name}.spv)
    add_custom_command(
      OUTPUT ${binary}
      COMMAND ${KINELO_GLSLC} ${flags} -fshader-stage=${stage} -MD -MF ${binary}.d -o ${binary} ${source}
      DEPENDS ${source}
      DEPFILE ${binary}.d
      COMMENT "Compiling shader ${file}"
      VERBATIM)
    list(APPEND binaries ${binary})
  endforeach()
  set(table ${out}/EmbeddedShaderTable.cpp)
  add_custom_command(
    OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${table} "-DINPUTS=${binaries}" -DTABLE=${S_TABLE}
            -P ${script}
    DEPENDS ${binaries} ${script}
    COMMENT "Embedding the shaders of ${S_TARGET}"
    VERBATIM)
  target_sources(${S_TARGET} PRIVATE ${table})
endfunction()
