#pragma once
// ChoiceTile lives in the control kit; the cheque row delete dialog still includes it from here.
#include "_zv_shared/widgets/choice_tile.h"
