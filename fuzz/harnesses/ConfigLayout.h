#pragma once
// The file id and version the configuration harness and its seed writer agree on; any pair works the same.

#include <cstdint>

namespace Fuzz {

inline constexpr uint32_t kConfigFileId = 0x47464351;  // "QCFG"
inline constexpr uint32_t kConfigVersion = 3;

}  // namespace Fuzz
