#pragma once
// The SetShaders body the programmable devices share: for each bound program, the parameter set of the
// fog mode is made ready and its values prepared from the property sheet, then the device binds the
// programs with those values (SetShadersThreadable).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxThreadableDevice;
class ShaderProgram;
class ShaderPropertySheet;

// fogIndex: the device's current fog mode on OpenGL, 0 elsewhere (a negative index counts as 0).
void SetShadersWithPreparedValues(GfxThreadableDevice& device, ShaderProgram* const programs[kShaderTypeCount],
                                  const ShaderPropertySheet* properties, int fogIndex);
