#include "project/EditSettings.h"

namespace Edit {

EditSettings::EditSettings() : binding_(config_, *userSettingFile_) {}

EditSettings::~EditSettings() = default;

}  // namespace Edit
