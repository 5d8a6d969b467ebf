#pragma once
// Planar triangle mesh refinement: checks that a mesh is a consistently oriented triangulation of a region bounded by
// closed curves, then improves it by an ordered list of steps. Bad input throws Engine::CException with the
// refinement's own message; non-fatal diagnostics go to the standard output.

#include <cstddef>

#include "sdk/place/modifiers/PlaceMeshGeometry.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

enum class EMeshRefineStep {
    refineBary,  // splits every triangle at its barycentre
    refineRd,    // Delaunay refinement with encroached-edge splitting and off-centre insertion
    swapPass,    // up to four sweeps of Delaunay edge swaps
    smoothMesh,  // moves free vertices to the centroid of their star or the midpoint of their boundary neighbours
};

struct CMeshRefineResult {
    std::vector<CPlaceMeshVertex> vertices;
    std::vector<uint16_t> indices;
    // Counts found while checking the input (0 when nothing was checked).
    int nBoundaryEdges = 0;
    int nCurves = 0;
    int nEdges = 0;
};

// A refinement pass splits every triangle in three at a new vertex: from a single triangle, eleven passes make more
// vertices than 16-bit indices reach.
constexpr int32_t kMaxMeshRefinements = 10;
// An optimisation pass swaps edges and smooths every free vertex once; further passes are not run.
constexpr int32_t kMaxMeshOptimizations = 100;

// The steps of nRefinements passes (refineBary, refineRd), then of nOptimizations passes (swapPass, smoothMesh),
// the latter at most kMaxMeshOptimizations. More than kMaxMeshRefinements passes throw the refinement's message for
// too many vertices.
std::vector<EMeshRefineStep> MeshRefineSteps(int32_t nRefinements, int32_t nOptimizations);

// Refines the mesh of `indexCount` indices over `vertexCount` vertices. An index count of 0 gives empty output and
// runs no step.
CMeshRefineResult glmesh2(int indexCount, const std::vector<EMeshRefineStep>& steps, const CPlaceMeshVertex* vertices,
                          int vertexCount, const uint16_t* indices);

}  // namespace PlaceSDK
