#pragma once
// The loading step that makes the device objects of the particle files the manager has read with their preparation
// deferred.

#include "engine/app/LoadingRunner.h"

#include <cstdint>

namespace Engine {

class CGlimFileManager;
class CGlimParticleFile;

// A loading step that makes the device objects of the cached files of one group that are not ready: mode 1 the
// files with the group mark, mode 2 those without, mode 0 all.
class CGlimPrepareStep : public CLoadingWork {
public:
    CGlimPrepareStep(CGlimFileManager* pManager, int32_t nMode) : m_pManager(pManager), m_nMode(nMode) {}
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // Counts the files of the group that are not ready and keeps it as the step's size.
    int32_t CountSteps();
    // Walks the cache in path order up to the first file outside the group, preparing every file not ready.
    void Run();
    int32_t GetSize() const { return m_nSize; }

    int32_t GetUnitCount() override { return m_nSize; }
    // Each unit prepares the next file of the walk.
    void RunUnit(int32_t nIndex) override;

private:
    bool InGroup(const CGlimParticleFile& file) const;
    // Prepares the first file of the walk not ready; false when none is left.
    bool PrepareNext();

    CGlimFileManager* m_pManager;
    int32_t m_nMode;
    int32_t m_nSize = 0;
};

}  // namespace Engine
