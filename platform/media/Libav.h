#pragma once

// Shared set-up of the codec libraries for the media layer.
namespace Platform::Media {

// Keeps libav's own warnings (damaged packets and the like, which the callers see in their
// results) off the terminal; errors still show. Once per process, any thread.
void quietenLibav();

}  // namespace Platform::Media
