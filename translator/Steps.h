#pragma once

// The recorded steps whole: their rows, the stacks replayed from them, their
// texts and the recorder that fills them.
#include "StackReplay.h"
#include "StepRecorder.h"
#include "StepRows.h"
#include "StepTexts.h"
