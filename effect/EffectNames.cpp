/*
 * Defines each name exactly once; the header's extern declarations give these const arrays
 * external linkage, so every user sees the same address for a name.
 */
#include "effect/EffectNames.h"

namespace Effect::EffectName {

const wchar_t GroupControl[] = L"グループ制御";
const wchar_t GroupAudioControl[] = L"グループ制御(音声)";
const wchar_t CameraControl[] = L"カメラ制御";
const wchar_t TimeControl[] = L"時間制御(オブジェクト)";
const wchar_t ObjectComposite[] = L"画像合成(オブジェクト)";
const wchar_t PartFilter[] = L"部分フィルタ";
const wchar_t ExtendedColor[] = L"拡張色設定";
const wchar_t SimpleOutput[] = L"基本出力";
const wchar_t VideoOutput[] = L"標準描画";
const wchar_t MovieOutput[] = L"映像再生";

}  // namespace Effect::EffectName
