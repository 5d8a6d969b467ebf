#pragma once
// Facts about the process and the machine, and handing addresses to the desktop.

#include <cstdint>
#include <string>

namespace Platform {

// Resident memory of this process in bytes; 0 when it cannot be read.
uint64_t ProcessResidentBytes();
// Physical memory the system could give out now, in bytes, the reclaimable page cache included; 0 when it cannot
// be read.
uint64_t AvailableMemoryBytes();
// The "MemAvailable" figure of a /proc/meminfo text, in bytes; 0 when the text has none (kernels before 3.14).
uint64_t MemAvailableBytes(const std::string& meminfo);
// The folder of the running executable, without a trailing slash; "" when it cannot be found.
std::string ExecutableFolder();
// Opens an address with the desktop's handler (no shell involved); false when that fails.
bool OpenUrl(const std::string& url);

}  // namespace Platform
