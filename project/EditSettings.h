#pragma once

#include <cstdint>
#include <string>

#include "foundation/Config.h"
#include "foundation/SettingService.h"
#include "foundation/Singleton.h"

namespace Edit {

// The editing options of section "Edit" of the user settings file, read when the edit service is
// built and written back when it goes. Registered in this order.
// Threads: UI thread only.
class EditSettings {
 public:
  EditSettings();
  ~EditSettings();
  EditSettings(const EditSettings&) = delete;
  EditSettings& operator=(const EditSettings&) = delete;

  // The user settings file the options are bound to (kept alive while they are).
  Setting::UserSettingFile& userSettingFile() { return *userSettingFile_; }

  int32_t EditResume = 0;
  int32_t AutoBackup = 1;
  int32_t AutoBackupInterval = 5;
  int32_t AutoBackupFileMax = 20;
  int32_t HistoryFileMax = 10;
  int32_t CursorFrameMoveSnap = 0;
  int32_t LayerObjectMoveSnap = 1;
  int32_t AnchorObjectMoveSnap = 1;
  int32_t SingleClickFocusLayerObject = 1;
  int32_t SingleClickFocusAnchorObject = 0;
  int32_t ClickLayerObjectSelectGroup = 1;
  int32_t ClickAnchorObjectSelectGroup = 0;
  int32_t DisplayObjectMovePoint = 1;
  int32_t DisplayObjectCenterAnchor = 0;
  int32_t PrioritizeFocusObjectAnchor = 0;
  int32_t MouseHoverHideOtherAnchor = 0;
  int32_t MoveStartEndWithRelatedObject = 1;
  int32_t AddSectionSplitByCursorFrame = 0;
  int32_t CorrectMediaLengthFixedStart = 0;
  int32_t FixedMovieTimeRange = 0;
  int32_t MoveFrameSelectRangeMode = 1;
  int32_t MoveFrameFollowFocusObject = 1;
  std::wstring CustomMoveFrameA = L"5f";
  std::wstring CustomMoveFrameB = L"1";
  std::wstring CustomMoveFrameC = L"30";
  std::wstring CustomMoveFrameD = L"60";
  std::wstring OutputCompleteSoundFile = L"";
  int32_t AltLeftClickToRightClick = 0;
  int32_t AdjustSceneByDropFile = 0;
  int32_t MediaMoveDelta = 1;
  int32_t MediaZoomDelta = 1;
  int32_t MediaRotateDelta = 1;

 private:
  System::Singleton<Setting::UserSettingFile> userSettingFile_;
  System::Config config_{"Edit"};
  System::Config::Int editResume_{config_, "EditResume", &EditResume, 0};
  System::Config::Int autoBackup_{config_, "AutoBackup", &AutoBackup, 1};
  System::Config::Int autoBackupInterval_{config_, "AutoBackupInterval", &AutoBackupInterval, 5};
  System::Config::Int autoBackupFileMax_{config_, "AutoBackupFileMax", &AutoBackupFileMax, 20};
  System::Config::Int historyFileMax_{config_, "HistoryFileMax", &HistoryFileMax, 10};
  System::Config::Int cursorFrameMoveSnap_{config_, "CursorFrameMoveSnap", &CursorFrameMoveSnap, 0};
  System::Config::Int layerObjectMoveSnap_{config_, "LayerObjectMoveSnap", &LayerObjectMoveSnap, 1};
  System::Config::Int anchorObjectMoveSnap_{config_, "AnchorObjectMoveSnap", &AnchorObjectMoveSnap, 1};
  System::Config::Int singleClickFocusLayerObject_{config_, "SingleClickFocusLayerObject", &SingleClickFocusLayerObject,
                                                   1};
  System::Config::Int singleClickFocusAnchorObject_{config_, "SingleClickFocusAnchorObject",
                                                    &SingleClickFocusAnchorObject, 0};
  System::Config::Int clickLayerObjectSelectGroup_{config_, "ClickLayerObjectSelectGroup", &ClickLayerObjectSelectGroup,
                                                   1};
  System::Config::Int clickAnchorObjectSelectGroup_{config_, "ClickAnchorObjectSelectGroup",
                                                    &ClickAnchorObjectSelectGroup, 0};
  System::Config::Int displayObjectMovePoint_{config_, "DisplayObjectMovePoint", &DisplayObjectMovePoint, 1};
  System::Config::Int displayObjectCenterAnchor_{config_, "DisplayObjectCenterAnchor", &DisplayObjectCenterAnchor, 0};
  System::Config::Int prioritizeFocusObjectAnchor_{config_, "PrioritizeFocusObjectAnchor", &PrioritizeFocusObjectAnchor,
                                                   0};
  System::Config::Int mouseHoverHideOtherAnchor_{config_, "MouseHoverHideOtherAnchor", &MouseHoverHideOtherAnchor, 0};
  System::Config::Int moveStartEndWithRelatedObject_{config_, "MoveStartEndWithRelatedObject",
                                                     &MoveStartEndWithRelatedObject, 1};
  System::Config::Int addSectionSplitByCursorFrame_{config_, "AddSectionSplitByCursorFrame",
                                                    &AddSectionSplitByCursorFrame, 0};
  System::Config::Int correctMediaLengthFixedStart_{config_, "CorrectMediaLengthFixedStart",
                                                    &CorrectMediaLengthFixedStart, 0};
  System::Config::Int fixedMovieTimeRange_{config_, "FixedMovieTimeRange", &FixedMovieTimeRange, 0};
  System::Config::Int moveFrameSelectRangeMode_{config_, "MoveFrameSelectRangeMode", &MoveFrameSelectRangeMode, 1};
  System::Config::Int moveFrameFollowFocusObject_{config_, "MoveFrameFollowFocusObject", &MoveFrameFollowFocusObject,
                                                  1};
  System::Config::String customMoveFrameA_{config_, "CustomMoveFrameA", &CustomMoveFrameA, L"5f"};
  System::Config::String customMoveFrameB_{config_, "CustomMoveFrameB", &CustomMoveFrameB, L"1"};
  System::Config::String customMoveFrameC_{config_, "CustomMoveFrameC", &CustomMoveFrameC, L"30"};
  System::Config::String customMoveFrameD_{config_, "CustomMoveFrameD", &CustomMoveFrameD, L"60"};
  System::Config::String outputCompleteSoundFile_{config_, "OutputCompleteSoundFile", &OutputCompleteSoundFile, L""};
  System::Config::Int altLeftClickToRightClick_{config_, "AltLeftClickToRightClick", &AltLeftClickToRightClick, 0};
  System::Config::Int adjustSceneByDropFile_{config_, "AdjustSceneByDropFile", &AdjustSceneByDropFile, 0};
  System::Config::Int mediaMoveDelta_{config_, "MediaMoveDelta", &MediaMoveDelta, 1};
  System::Config::Int mediaZoomDelta_{config_, "MediaZoomDelta", &MediaZoomDelta, 1};
  System::Config::Int mediaRotateDelta_{config_, "MediaRotateDelta", &MediaRotateDelta, 1};
  System::Config::Binding binding_;
};

}  // namespace Edit
