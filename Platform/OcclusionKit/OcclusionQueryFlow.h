#pragma once

// The one call a camera makes: which static objects of the data may be visible, and a buffer for the
// rest. Whatever fails, the list falls back to every object (within the frustum when the data stores
// object bounds), so a failed query never hides anything.

#include "Platform/OcclusionKit/OcclusionBuffer.h"
#include "Platform/OcclusionKit/OcclusionVisibilityRows.h"

// The stages a query runs (the scene settings' m_QueryMode).
enum OcclusionQueryMode
{
    kOcclusionViewCellStage = 1,
    kOcclusionPortalRasterStage = 2,
    kOcclusionPortalRayStage = 4
};

// What RunOcclusionQuery answers.
enum OcclusionQueryStatus
{
    kOcclusionQuerySucceeded = 0,
    kOcclusionQueryOutOfMemoryOrUndecodable = 1,
    kOcclusionQueryNothingToDo = 3,
    kOcclusionQueryNoTile = 4,
    kOcclusionQueryNoCell = 5,
    kOcclusionQueryUnmappedLeaf = 6,
    kOcclusionQueryNoCellTable = 7
};

// The second list is accepted for the interface's sake; nothing is ever put into it.
int RunOcclusionQuery(OcclusionQuery* query, uint32_t mode, OcclusionIndexList* objects,
                      OcclusionIndexList* second, const OcclusionCamera* camera);
