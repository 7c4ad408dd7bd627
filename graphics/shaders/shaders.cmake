# The layer's built-in shaders, found by name through Media::EmbeddedShaders::find.
include(${CMAKE_CURRENT_LIST_DIR}/embedShaders.cmake)
kinelo_embed_shaders(TARGET kinelo_graphics SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} TABLE Media::EmbeddedShaders)
