#pragma once

// The display names of the effects that the scene walks and the render context recognise. They
// compare an effect's name pointer with these (never the text), so the registry's key table and
// the effect classes take their names from here.
namespace Effect::EffectName {

extern const wchar_t GroupControl[];       // "グループ制御"
extern const wchar_t GroupAudioControl[];  // "グループ制御(音声)"
extern const wchar_t CameraControl[];      // "カメラ制御"
extern const wchar_t TimeControl[];        // "時間制御(オブジェクト)"
extern const wchar_t ObjectComposite[];    // "画像合成(オブジェクト)"
extern const wchar_t PartFilter[];         // "部分フィルタ"
extern const wchar_t ExtendedColor[];      // "拡張色設定"
extern const wchar_t SimpleOutput[];       // "基本出力"
extern const wchar_t VideoOutput[];        // "標準描画"
extern const wchar_t MovieOutput[];        // "映像再生"

}  // namespace Effect::EffectName
