#pragma once
// Tests build their binary fixtures, broken and edge-case files among them, with the content writer's byte writer.

#include "tools/content/ByteWriter.h"

namespace TestSupport {

using Content::CByteWriter;

}  // namespace TestSupport
