#pragma once
// A textured rectangle bent along a grid of control points, each with four tangent handles: every cell of the grid is
// a bicubic patch whose boundary comes from its corner points and their handles, sampled on a finer vertex grid.
// Animating the points makes the picture wrap, sway or stretch. Chunk 0x2193.

#include "engine/scene/PointListController.h"
#include "sdk/place/PlaceMeshModifier.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceMeshWrapModifier : public CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CPlaceMeshWrapModifier, CPlaceBaseMeshModifier)
public:
    static constexpr uint32_t kChunkId = 0x2193;
    static constexpr uint32_t kChunkVersion = 256;
    // The handles of a control point, after its position: towards the previous column, the previous row, the next
    // column and the next row; each an offset from the position.
    enum EHandle { POSITION, HANDLE_A, HANDLE_B, HANDLE_C, HANDLE_D };

    explicit CPlaceMeshWrapModifier(CPlaceMeshObject* pMeshObject) : CPlaceBaseMeshModifier(pMeshObject) {}

    // Reading throws CPlaceException "Can't read modifier chunk" for another chunk id, negative counts or splits, or a
    // point count that is neither 0 nor the full grid of both (non-zero) patch counts; the modifier keeps what it had.
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    // One part over the unit square, SegmentSplit vertex steps per patch; the patches bend it when the grid and the
    // point list are whole, otherwise it stays flat.
    void Apply(double dTime, double dDelta) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject() override;
    // Only once the patch grid exists.
    void SetAnimObject() override;

    void SetSprite(CPlaceSpriteRef* pSprite) { m_pSprite = pSprite; }
    CPlaceSpriteRef* GetSprite() const { return m_pSprite; }
    void SetSegmentSplitX(int32_t nSplit) { m_nSegmentSplitX = nSplit; }
    int32_t GetSegmentSplitX() const { return m_nSegmentSplitX; }
    void SetSegmentSplitY(int32_t nSplit) { m_nSegmentSplitY = nSplit; }
    int32_t GetSegmentSplitY() const { return m_nSegmentSplitY; }
    // The patch counts are set once: a value of 0 or less, or any value once the count is set, is ignored. When both
    // are set the control grid is reset to the flat rectangle.
    void SetSegmentsX(int32_t nSegments);
    int32_t GetSegmentsX() const { return m_nSegmentsX; }
    void SetSegmentsY(int32_t nSegments);
    int32_t GetSegmentsY() const { return m_nSegmentsY; }

    // (SegmentsX + 1) x (SegmentsY + 1) points row-major from the top-left, or none; the wrapper animates them.
    const Engine::Scene::CPointList& GetPoints() const { return m_points; }
    Engine::Scene::CPointList& GetPoints() { return m_points; }

private:
    void ResetGrid();
    // Writes the patches' samples into a grid of the full size.
    void BendGrid(CPlaceMeshGeometry& geometry) const;

    CPlaceSpriteRef* m_pSprite = nullptr;
    int32_t m_nSegmentsX = 0;
    int32_t m_nSegmentsY = 0;
    int32_t m_nSegmentSplitX = 4;
    int32_t m_nSegmentSplitY = 4;
    Engine::Scene::CPointList m_points;
};

}  // namespace PlaceSDK
