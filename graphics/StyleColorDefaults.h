#pragma once

namespace Resource {

// The installed colour of a "Color" key of the style settings ("rrggbb[aa]", or a ","-separated
// list): what a brush falls back to when the user's value is missing or not a colour. Null for a
// key the program does not install.
const char* defaultStyleColor(const char* key);

}  // namespace Resource
