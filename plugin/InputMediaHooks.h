#pragma once

namespace Cache {
struct MediaFileHooks;
}

namespace Plugin {

// Points the caches' and media objects' file slots at the input service (its open-file cache and
// readers) and the scene slot at the edit service's project. UI thread, at start-up; both services
// must outlive the slots (the caller empties them first).
void fillMediaFileHooks(Cache::MediaFileHooks& hooks);

}  // namespace Plugin
