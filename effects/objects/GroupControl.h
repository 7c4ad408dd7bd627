#pragma once

#include <cstdint>
#include <memory>

#include "effect/EffectItemInteger.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemNumberGroup.h"
#include "effect/EffectItemReference.h"
#include "effects/anchor/AnchorEffects.h"
#include "foundation/Matrix4.h"
#include "render/ControlSources.h"

namespace Effect {

// What a group control computed for the frame, kept in the walk's store (never in the effect) so
// that a nested render of the group at another time leaves the outer frame's group as it was.
struct GroupState {
  System::Matrix4 world = System::Matrix4::identity();       // the group's transform, enclosing ones included
  System::Matrix4 projection = System::Matrix4::identity();  // the perspective of the group's objects
  bool flat = true;                                          // this group and every enclosing one only move in X and Y
};

// "グループ制御": moves, turns and scales the objects on the layers below it (within
// "対象レイヤー数") as one, inside the groups enclosing it, with a perspective of its own centred on
// its X and Y. Its object draws nothing.
// Threads: the walk records the enclosing group's layer on its thread before it queues the
// control; controlVideo and the matrix answers run on the object worker in queue order.
class GroupControl final : public MoveEffect, public Render::GroupControlSource {
 public:
  GroupControl();
  std::shared_ptr<EffectBase> create() const override;

  OutputView getOutputView(EffectContext& context) override;
  void controlVideo(EffectContext& context) override;
  EffectItemInteger& getLayerRange() override { return layers; }

  System::Matrix4 getWorldMatrix(const Render::RenderObject& context) const override;
  System::Matrix4 getViewMatrix(const Render::RenderObject& context) const override;
  int32_t getParentLayer() const override { return parentLayer_; }
  void setParentLayer(int32_t layer) override { parentLayer_ = layer; }
  bool isFlatGroup(const Render::RenderObject& context) const override;

  // Z, Y and X rotation, then the zoom, then the move, at the context's time.
  System::Matrix4 makeGroupMatrix(const EffectContext& context) const;
  // Only X and Y differ from the defaults (exact comparisons).
  bool isFlat(const EffectContext& context) const;

  EffectItemNumber x{items, L"X", 0, -100000, 100000, 0.01};
  EffectItemNumber y{items, L"Y", 0, -100000, 100000, 0.01};
  EffectItemNumber z{items, L"Z", 0, -100000, 100000, 0.01};
  EffectItemNumberGroup position{items, L"Group", {&x, &y, &z}};
  EffectItemNumber rotationX{items, L"X軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationY{items, L"Y軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber rotationZ{items, L"Z軸回転", 0, -3600, 3600, 0.01};
  EffectItemNumber zoom{items, L"拡大率", 100, 0, 10000, 0.001};
  EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000};

 private:
  const GroupState* findState(const Render::RenderObject& context) const;

  int32_t parentLayer_ = -1;
};

// "グループ制御(音声)": one volume and one balance for the sound of the objects on the layers below
// it, inside the audio groups enclosing it.
// Threads: controlAudio runs on the audio object worker before the tasks of the objects it covers,
// which read the gains.
class GroupAudioControl final : public EffectBase, public Render::GroupAudioControlSource {
 public:
  GroupAudioControl();
  std::shared_ptr<EffectBase> create() const override;

  void controlAudio(EffectContext& context) override;
  EffectItemInteger& getLayerRange() override { return layers; }

  float gainLeft() const override { return left_; }
  float gainRight() const override { return right_; }
  int32_t getParentLayer() const override { return parentLayer_; }
  void setParentLayer(int32_t layer) override { parentLayer_ = layer; }

  EffectItemNumber volume{items, L"音量", 100, 0, 1000, 0.01};
  EffectItemNumber balance{items, L"左右", 0, -100, 100, 0.01};
  EffectItemLayerRange layers{items, L"対象レイヤー数", 0, 0, 1000};

 private:
  float left_ = 1.0f;
  float right_ = 1.0f;
  int32_t parentLayer_ = -1;
};

}  // namespace Effect
