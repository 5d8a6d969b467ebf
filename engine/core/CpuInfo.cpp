/*
 * Fills one process-wide record with processor features and the processor count, and writes it to
 * the log. Measure must run before the record is read, LogCpuInfo included, or the defaults of no
 * features and one processor are what is seen.
 */
#include "engine/core/CpuInfo.h"

#include "engine/core/Logger.h"

#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace Engine {

CCpuInfo& CCpuInfo::Get() {
    static CCpuInfo info;
    return info;
}

void CCpuInfo::Measure() {
    CCpuInfo& info = Get();
    uint32_t flags = 0;
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the processor lacks the leaf, and its flags then stay clear.
    // CPUID bit positions are translated to the record's own values: edx bit 25 becomes
    // FEATURE_SSE, 0x40.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        if (edx & (1u << 4))
            flags |= FEATURE_RDTSC;
        if (edx & (1u << 23))
            flags |= FEATURE_MMX;
        if (edx & (1u << 22))
            flags |= FEATURE_ACPI;
        if (edx & (1u << 29))
            flags |= FEATURE_TM;
        if (edx & (1u << 25))
            flags |= FEATURE_SSE;
        if (edx & (1u << 26))
            flags |= FEATURE_SSE2;
    }
    // The registers now hold another leaf, so bit 22 means MMXEXT here, not ACPI as above.
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx)) {
        if (edx & (1u << 22))
            flags |= FEATURE_MMXEXT;
        if (edx & (1u << 31))
            flags |= FEATURE_3DNOW;
        if (edx & (1u << 30))
            flags |= FEATURE_3DNOWEXT;
    }
#endif
    info.m_nFlags = flags;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, so the count never drops below 1.
    info.m_nProcessors = online > 0 ? static_cast<int32_t>(online) : 1;
}

void LogCpuInfo() {
    static const struct {
        CCpuInfo::EFeature feature;
        const char* name;
    } kNames[] = {
        {CCpuInfo::FEATURE_RDTSC, " RDTSC"},     {CCpuInfo::FEATURE_MMX, " MMX"},   {CCpuInfo::FEATURE_MMXEXT, " MMXExt"},
        {CCpuInfo::FEATURE_3DNOW, " 3DNow"},     {CCpuInfo::FEATURE_3DNOWEXT, " 3DNowExt"},
        {CCpuInfo::FEATURE_SSE, " SSE"},         {CCpuInfo::FEATURE_SSE2, " SSE2"},
        {CCpuInfo::FEATURE_ACPI, " ACPI"},       {CCpuInfo::FEATURE_TM, " TM"},
    };
    const CCpuInfo& info = CCpuInfo::Get();
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("CPU Info");
    log.Printf("Number of Processors : %d", info.m_nProcessors);
    log.Printf("Endian : %s", "Little");
    log.PrintfPartial("Features :");
    // Each name brings its own leading space; flags 0xC0 add " SSE SSE2".
    for (const auto& entry : kNames)
        if (info.Has(entry.feature))
            log.PrintfContinue("%s", entry.name);
    log.PrintfAppend("%s", "");
    log.EndBlock();
}

}  // namespace Engine
