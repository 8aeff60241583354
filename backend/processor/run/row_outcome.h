/*
 * Keeps the outcome texts in one place, so that code writing a status and code comparing it use
 * the same bytes.
 */
#pragma once
// Texts that mark a row's outcome.
namespace tessaly {

inline constexpr const char* kRegionUnknown = "未识别";
inline constexpr const char* kRegionInvalid = "无效";
inline constexpr const char* kStatusMatched = "识别成功";
inline constexpr const char* kStatusUnknown = "未识别";
inline constexpr const char* kStatusInvalid = "无效号码";
inline constexpr const char* kUnknownCity = "未知城市";
inline constexpr const char* kUnknownCarrier = "未知运营商";

}  // namespace tessaly
